/*
 * Starts the running map's background music and background sound from the map's entry in the
 * System Database and sets their volumes. For each kind the entry holds a sound item, the by-name
 * value -3 with a file name in a text field, or a value that leaves the sound as it is.
 * playMapSound does the music first, then the sound, and after each scales the configured volume
 * by that kind's sound value and ends any fade.
 */
#include <string>

#include "data/database_access.h"
#include "data/database_model.h"
#include "media/sound_by_name.h"
#include "media/sound_manager.h"
#include "media/sound_play.h"
#include "state/screen_state.h"
#include "state/system_state.h"
#include "world/map_state.h"
#include "world/world_units.h"

namespace {

constexpr int32_t kByFileName = -3;
constexpr int32_t kMapSoundFade = 5;

// Fields the map's own entry holds (numbers and texts); 0 without one.
int mapSettingFields() {
  if (systemDatabase.typeCount() <= kMapSettingsType) return 0;
  const DatabaseType& type = systemDatabase.types[kMapSettingsType];
  return type.numberCount() + type.textCount();
}

bool hasMapEntry(int32_t mapId) {
  if (mapId < 0 || systemDatabase.typeCount() <= kMapSettingsType) return false;
  return static_cast<size_t>(mapId) < systemDatabase.types[kMapSettingsType].entryCount();
}

// Starts the kind's sound of the map (item field, file-name field); false
// when the map's settings leave it as it is.
void startMapSound(int kind, int32_t mapId, int itemField, int nameField) {
  if (!hasMapEntry(mapId) || mapSettingFields() <= itemField) return;
  const int32_t item = getDatabaseInt(systemDatabase, kMapSettingsType, mapId, itemField);
  // The by-name value runs the sound command on the entry's file name, which returns a slot or the
  // done value.
  if (item == kByFileName) {
    if (mapSettingFields() <= nameField) return;
    const std::string name = getDatabaseString(systemDatabase, kMapSettingsType, mapId, nameField);
    const int32_t slot = runSoundCommand(kind, kMapSoundFade, 0, 100, 100, 0, name);
    // Music skips playing when the command reports done; the sound skips only when it also finds
    // the current sound item already by name.
    const bool skip = kind == 0 ? slot == kSoundNameDone : slot == kSoundNameDone && systemState.bgsItem == kByFileName;
    if (!skip) playSound(kind, slot, kMapSoundFade, 0, -1);
    // Only the by-name path copies the map sound value into this kind's volume value.
    screenState.soundValues[static_cast<size_t>(kind)] = screenState.mapSoundValue;
  } else if (item >= -1) {
    playSound(kind, item, kMapSoundFade, 0, -1);
  }
}

}  // namespace

void MapState::playMapSound() {
  startMapSound(0, mapId, 1, 5);
  systemState.bgmVolumePlayed = screenState.soundValues[0];
  // The configured volume times the percent, taken in 64 bits and wrapped to 32: volume 80 at 50
  // gives 40. A fade total of 1 with none left means no fade.
  soundManager.bgmVolume = wrap32(int64_t{systemState.bgmVolume} * screenState.soundValues[0] / 100);
  soundManager.bgmFadeTotal = 1;
  soundManager.bgmFadeLeft = 0;
  startMapSound(1, mapId, 2, 6);
  systemState.bgsVolumePlayed = screenState.soundValues[1];
  soundManager.bgsVolume = wrap32(int64_t{systemState.bgsVolume} * screenState.soundValues[1] / 100);
  soundManager.bgsFadeTotal = 1;
  soundManager.bgsFadeLeft = 0;
}
