/*
 * Runs a sound command given by file name. Extra lines after the name can set volume, tempo and
 * loop start. A BGM or BGS already playing from the same file is changed in place with a fade.
 * Otherwise the file goes into one of ten temporary database slots after the listed sounds of its
 * kind, used in turn, and the slot used before it has its name cleared.
 */
#include "media/sound_by_name.h"

#include <algorithm>
#include <cstdlib>

#include "core/number_helpers.h"
#include "core/globals.h"
#include "data/database_access.h"
#include "data/database_model.h"
#include "media/midi_player.h"
#include "media/sound_loading.h"
#include "media/sound_manager.h"
#include "media/sound_play.h"
#include "platform/handles.h"
#include "platform/sound.h"
#include "state/screen_state.h"
#include "state/system_state.h"

namespace {

// As C's atoi: blanks, a sign, digits; anything else ends it. Saturates.
int32_t leadingInt(const std::string& text) {
  size_t at = text.find_first_not_of(" \t\n\v\f\r");
  if (at == std::string::npos) return 0;
  const bool negative = text[at] == '-';
  if (text[at] == '-' || text[at] == '+') ++at;
  int64_t value = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
    value = std::min<int64_t>(value * 10 + (text[at] - '0'), int64_t{INT32_MAX} + 1);
  return static_cast<int32_t>(std::clamp<int64_t>(negative ? -value : value, INT32_MIN, INT32_MAX));
}

// One frame more than fade, at least 1: fade 30 gives 31, and -1 or less gives 1. The clamp keeps
// INT32_MAX from overflowing when 1 is added.
int32_t inPlaceFadeFrames(int32_t fade) { return std::max(1, std::clamp(fade, -1, INT32_MAX - 1) + 1); }

bool updatePlayingBgm(int32_t fade, int32_t volume, int32_t tempo, int32_t startMs, const std::string& name,
                      int32_t h) {
  SoundManager& m = soundManager;
  SystemState& s = systemState;
  // A MIDI BGM matches by file name, a sampled one only by a nonzero handle equal to the playing
  // one; anything else returns false and is played afresh by the caller.
  if (!((m.bgmIsMidi && s.bgmFile == name) || (!m.bgmIsMidi && h != 0 && h == m.bgmHandle))) return false;
  // Both fade ends start from the level now heard, so the change glides from there to the new
  // volume.
  m.bgmFadeInFrom = m.bgmFadeOutFrom = m.bgmVolume;
  m.bgmFadeLeft = m.bgmFadeTotal = inPlaceFadeFrames(fade);
  m.bgmVolume = wrappingPercentOf(volume, s.bgmVolume);
  m.bgmTempo = tempo;
  screenState.soundValues[0] = volume;
  if (m.bgmIsMidi) {
    // The tempo is a percentage: 100 becomes a rate of 1.0.
    callMidi(getMidiPlayer().setMasterTempo, static_cast<float>(tempo * 0.01));
    // A start position restarts the song there; without one the song keeps its place.
    if (startMs != 0) {
      callMidi(getMidiPlayer().stop, 0);
      callMidi(getMidiPlayer().play, 1, m.midiListNumber, startMs, 0, 0);
    }
  } else {
    if (startMs != 0) {
      kitStopSound(h, 0);
      kitSeekSound(startMs, h);
      kitPlaySound(h, 3, 0);
    }
    kitSetSoundFrequency(soundFrequency(h, tempo), h);
  }
  s.bgmVolumePlayed = volume;
  s.bgmTempoPlayed = m.bgmTempo;
  return true;
}

bool updatePlayingBgs(int32_t fade, int32_t volume, int32_t tempo, int32_t h) {
  SoundManager& m = soundManager;
  SystemState& s = systemState;
  // The handle is compared even when zero; the frequency is set only for a nonzero handle.
  if (h != m.bgsHandle) return false;
  m.bgsFadeInFrom = m.bgsFadeOutFrom = m.bgsVolume;
  m.bgsFadeLeft = m.bgsFadeTotal = inPlaceFadeFrames(fade);
  m.bgsVolume = wrappingPercentOf(volume, s.bgsVolume);
  m.bgsTempo = tempo;
  screenState.soundValues[1] = volume;
  if (h != 0) kitSetSoundFrequency(soundFrequency(h, tempo), h);
  s.bgsVolumePlayed = volume;
  s.bgsTempoPlayed = m.bgsTempo;
  return true;
}

}  // namespace

int32_t runSoundCommand(int kind, int32_t fade, int32_t loopStartMs, int32_t volume, int32_t tempo, int32_t startMs,
                        std::string name) {
  // INITIALIZE names no file: it stops BGM and BGS and resets the sound manager.
  if (name == "INITIALIZE") {
    playSound(kSoundBgm, -1, 0, 0, -1);
    playSound(kSoundBgs, -1, 0, 0, -1);
    resetSoundManager();
    return kSoundNameDone;
  }
  // Only kinds 0 to 2 are accepted; the database type is one more than the kind.
  if (kind < 0 || kind > 2) return kSoundNameUnusable;
  const size_t k = static_cast<size_t>(kind);
  const int type = kind + 1;
  screenState.mapSoundValue = volume;
  const int32_t used = screenState.tempSoundSlotsUsed[k];
  // With 5 listed sounds and used 3, the slot is 8; used runs from 0 to 9.
  const int32_t slot = listedSoundCount(kind) + used;
  // An index equal to the entry count is out of range, so the type grows to slot + 1 entries.
  if (soundTypeEntryCount(kind) <= slot) resizeDatabaseType(systemDatabase, type, slot + 1);

  std::erase(name, '\r');
  const size_t firstBreak = name.find('\n');
  // A break at 0 or 1 is refused, so a name needs at least two characters before its first line
  // break.
  if (name.empty() || firstBreak == 0 || firstBreak == 1) return kSoundNameUnusable;
  // Later lines replace the arguments: "a.ogg\n80\n120\n5000" gives volume 80, tempo 120 and loop
  // start 5000, while "a.ogg\n80" keeps the tempo and loop start passed in.
  if (firstBreak != std::string::npos) {
    std::string rest = name.substr(firstBreak + 1);
    name.resize(firstBreak);
    size_t next = rest.find('\n');
    volume = leadingInt(rest.substr(0, next));
    screenState.mapSoundValue = volume;
    if (next != std::string::npos) {
      rest = rest.substr(next + 1);
      next = rest.find('\n');
      tempo = leadingInt(rest.substr(0, next));
      if (next != std::string::npos) loopStartMs = leadingInt(rest.substr(next + 1));
    }
  }
  const std::string path = dataFolderName + name;

  // A start position always gets a fresh copy of the file.
  if (startMs != 0) {
    // The cached handles for this path are stopped, released and removed from both caches before
    // the load below.
    for (auto* cache : {&musicFileHandles, &seFileHandles}) {
      const auto it = cache->find(path);
      if (it == cache->end()) continue;
      kitStopSound(it->second, 0);
      kitReleaseHandle(it->second);
      cache->erase(it);
    }
  }

  loadSoundFile(kind, slot, name);
  const int32_t h = fileSoundHandle(kind, name);
  // A file already playing as BGM or BGS is changed in place and takes no slot.
  if (kind == kSoundBgm && updatePlayingBgm(fade, volume, tempo, startMs, name, h)) return kSoundNameDone;
  if (kind == kSoundBgs && updatePlayingBgs(fade, volume, tempo, h)) return kSoundNameDone;

  SoundManager& m = soundManager;
  if (kind == kSoundSe) {
    // The sound the slot held goes on; stopSe can still reach it.
    const int32_t previous = itemSoundHandle(kSoundSe, slot);
    auto& detached = m.detachedSeHandles;
    if (previous != 0 && kitIsSoundPlaying(previous) == 1 &&
        std::find(detached.begin(), detached.end(), previous) == detached.end())
      detached.push_back(previous);
  }
  m.itemHandles[k][slot] = h;
  setDatabaseString(systemDatabase, type, slot, 0, name);
  setDatabaseInt(systemDatabase, type, slot, 1, volume);
  setDatabaseInt(systemDatabase, type, slot, 2, tempo);
  // The loop start is stored for BGM and BGS only.
  if (kind != kSoundSe) setDatabaseInt(systemDatabase, type, slot, 3, loopStartMs);
  // The slot used just before this one: with used 0 it is listed + 9; its name is cleared.
  const int32_t previousSlot = (used + 9) % 10 + listedSoundCount(kind);
  setDatabaseString(systemDatabase, type, previousSlot, 0, "");
  // Advanced modulo 10, so slot 9 is followed by slot 0.
  screenState.tempSoundSlotsUsed[k] = (used + 1) % 10;
  return slot;
}
