/*
 * Defines the global sound manager and the two file-name caches, with the lookups, counts and
 * releases built on them. Each kind keeps item-to-handle maps in itemHandles. Sounds named by file
 * live in musicFileHandles (BGM and BGS) or seFileHandles (SE). baseFrequency holds each handle's
 * own rate and is zeroed on release. Releasing stops and frees the kit handle, writes 0 into the
 * item's entry rather than erasing it, and drops cache entries holding that handle.
 * resetSoundManager frees everything and returns the fields to their defaults, keeping only
 * volumeFactor.
 */
#include "media/sound_manager.h"

#include <algorithm>

#include "core/game_ini_settings.h"
#include "core/globals.h"
#include "data/database_access.h"
#include "data/database_model.h"
#include "platform/handles.h"
#include "platform/sound.h"
#include "state/screen_state.h"
#include "state/system_state.h"

// The caches come first: the manager's constructor empties them.
std::map<std::string, int32_t> musicFileHandles;
std::map<std::string, int32_t> seFileHandles;
SoundManager soundManager;

namespace {

// Removes only the first name mapped to the handle and returns at once, since the erased iterator
// can no longer advance.
void forgetCachedHandle(int kind, int32_t handle) {
  auto& cache = fileSoundHandles(kind);
  for (auto it = cache.begin(); it != cache.end(); ++it) {
    if (it->second == handle) {
      cache.erase(it);
      return;
    }
  }
}

// Unlike forgetCachedHandle, drops every name that maps to the handle.
void forgetEveryCachedHandle(int kind, int32_t handle) {
  std::erase_if(fileSoundHandles(kind), [&](const auto& entry) { return entry.second == handle; });
}

bool inPlayingSe(int32_t handle) {
  const auto& handles = soundManager.playingSe.seHandles;
  return std::find(handles.begin(), handles.end(), handle) != handles.end();
}

}  // namespace

// The three lists grow together, so index i describes the same SE in each.
void PlayingSe::add(int32_t handle, int32_t delay, int32_t group) {
  seHandles.push_back(handle);
  seDelays.push_back(delay);
  seGroups.push_back(group);
}

// Erases the same index from all three lists to keep them aligned; i must be below size().
void PlayingSe::erase(size_t i) {
  seHandles.erase(seHandles.begin() + static_cast<std::ptrdiff_t>(i));
  seDelays.erase(seDelays.begin() + static_cast<std::ptrdiff_t>(i));
  seGroups.erase(seGroups.begin() + static_cast<std::ptrdiff_t>(i));
}

void PlayingSe::clear() {
  seHandles.clear();
  seDelays.clear();
  seGroups.clear();
}

SoundManager::SoundManager() {
  musicFileHandles.clear();
  seFileHandles.clear();
}

SoundManager::~SoundManager() {
  kitDeleteAllSounds(0);
  musicFileHandles.clear();
  seFileHandles.clear();
}

// Integer division sends kinds 0 and 1 to the music cache and kind 2 to the SE cache.
std::map<std::string, int32_t>& fileSoundHandles(int kind) { return kind / 2 == 0 ? musicFileHandles : seFileHandles; }

// Uses find, so a lookup adds no entry; a released item stored as 0 also reads as none.
int32_t itemSoundHandle(int kind, int32_t item) {
  if (kind < 0 || kind > 2) return 0;
  const auto& handles = soundManager.itemHandles[static_cast<size_t>(kind)];
  const auto it = handles.find(item);
  return it == handles.end() ? 0 : it->second;
}

int32_t listedSoundCount(int kind) {
  return kind >= 0 && kind <= 2 ? screenState.tempSoundSlotBase[static_cast<size_t>(kind)] : 0;
}

int32_t soundTypeEntryCount(int kind) { return getDatabaseDataCount(systemDatabase, kind + 1); }

// The seAndBgm switch: 1 lets only SE sound, 2 only BGM and BGS, 3 all of them; any other value
// silences every kind.
bool soundKindEnabled(int kind) {
  const int output = gameIniSettings.seAndBgm;
  if (kind == kSoundSe) return output == 1 || output == 3;
  return output == 2 || output == 3;
}

int sizeSoundTables() {
  // A BGM type without entries counts as -1, which still leaves 19 flags.
  soundManager.midiFlags.assign(static_cast<size_t>(std::max(0, soundTypeEntryCount(kSoundBgm) + 20)), 0);
  // With 2.5, volume 100 maps to kit level 250 of 255.
  soundManager.volumeFactor = 2.5;
  return 1;
}

int resetSoundManager() {
  SoundManager& m = soundManager;
  // sizeSoundTables resets volumeFactor to 2.5, so the current factor is saved here and restored
  // afterwards.
  const double factor = m.volumeFactor;
  sizeSoundTables();
  m.volumeFactor = factor;
  releaseSounds(true);
  musicFileHandles.clear();
  seFileHandles.clear();
  // The handles are only zeroed, because releaseSounds(true) has already deleted every kit sound.
  m.bgmFadingHandle = m.bgmHandle = m.bgsFadingHandle = m.bgsHandle = 0;
  m.bgmFadeLeft = m.bgsFadeLeft = m.bgmFadeTotal = m.bgsFadeTotal = -1;
  m.bgmVolume = m.bgsVolume = m.bgmTempo = m.bgsTempo = 100;
  m.listsPrepared = false;
  m.bgmIsMidi = false;
  m.playingSe.clear();
  m.detachedSeHandles.clear();
  return 1;
}

// Refuses the current BGM or BGS handle. Otherwise it frees the first item holding the handle and
// drops its cached name even when no item matched.
void releaseSoundHandle(int kind, int32_t handle) {
  SoundManager& m = soundManager;
  if (handle == 0 || kind < 0 || kind > 2) return;
  if ((kind == kSoundBgm && handle == m.bgmHandle) || (kind == kSoundBgs && handle == m.bgsHandle)) return;
  for (auto& [item, h] : m.itemHandles[static_cast<size_t>(kind)]) {
    if (h != handle) continue;
    m.baseFrequency[handle] = 0;
    h = 0;
    kitStopSound(handle, 0);
    kitReleaseHandle(handle);
    break;
  }
  forgetCachedHandle(kind, handle);
}

// Returns false for a negative item, an unloaded one, or a handle that is the current BGM or BGS.
// For a temporary slot, such as item 52 with 50 listed, it also frees the cached sound found under
// the file name of database entry 52.
bool releaseListedSound(int kind, int32_t item) {
  SoundManager& m = soundManager;
  const int32_t handle = itemSoundHandle(kind, item);
  if (item < 0 || handle == 0 || handle == m.bgmHandle || handle == m.bgsHandle) return false;
  kitStopSound(handle, 0);
  kitReleaseHandle(handle);
  m.baseFrequency[handle] = 0;
  m.itemHandles[static_cast<size_t>(kind)][item] = 0;
  if (item >= listedSoundCount(kind)) {
    auto& cache = fileSoundHandles(kind);
    const auto it = cache.find(dataFolderName + getDatabaseString(systemDatabase, kind + 1, item, 0));
    if (it != cache.end()) {
      kitStopSound(it->second, 0);
      kitReleaseHandle(it->second);
      cache.erase(it);
    }
  }
  return true;
}

// With all false, only stopped sounds that are not in the SE list are freed. With all true, every
// kit sound is deleted and both caches are emptied afterwards.
int releaseSounds(bool all) {
  SoundManager& m = soundManager;
  for (int kind = 0; kind < 3; ++kind) {
    const int32_t count = soundTypeEntryCount(kind);
    auto& handles = m.itemHandles[static_cast<size_t>(kind)];
    for (auto& [item, h] : handles) {
      // Items past the type's entry count are skipped; a type without entries counts -1, which
      // skips all of them.
      if (item < 0 || item >= count || h == 0) continue;
      // Only a sound the kit calls stopped goes; one it no longer knows
      // stays listed.
      if (!all && (kitIsSoundPlaying(h) != 0 || (kind == kSoundSe && inPlayingSe(h)))) continue;
      const int32_t handle = h;
      kitStopSound(handle, 0);
      kitReleaseHandle(handle);
      m.baseFrequency[handle] = 0;
      // Writing through the reference keeps the map entry and sets it to 0.
      h = 0;
      forgetEveryCachedHandle(kind, handle);
    }
  }
  if (all) {
    kitDeleteAllSounds(0);
    musicFileHandles.clear();
    seFileHandles.clear();
  }
  return 1;
}
