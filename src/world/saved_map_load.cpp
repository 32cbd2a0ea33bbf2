// The saved map of a load: checked while the save is still only a staged
// copy, then brought into the running game by the map change.

#include <string>
#include <utility>

#include "core/error_report.h"
#include "core/processing_location.h"
#include "data/map_data.h"
#include "i18n/format_message.h"
#include "i18n/translate.h"
#include "state/screen_state.h"
#include "world/map_change.h"
#include "world/world_save_records.h"

namespace {

void reportSavedMapUnreadable(int32_t mapId) {
  reportError(true, translateUtf8(u"【セーブエラー】"),
              formatMessage(translateUtf8(u"セーブデータのマップ（ID %d）を読み込めないため、ロードを中止しました"), mapId),
              formatProcessingLocation());
}

// The map the check pass read, kept for the live read of the same load so
// the file is read once and the map brought in is the one that was checked.
// The load reads the databases again in between: the map is taken only
// while its settings still name the file it was read from.
struct CheckedMap {
  int32_t mapId = -1;
  std::string file;
  MapData data;
};

CheckedMap& checkedMap() {
  static CheckedMap checked;
  return checked;
}

}  // namespace

SavedMapLoader savedMapCheck = &checkSavedMap;
SavedMapLoader savedMapLoader = &loadSavedMap;

bool checkSavedMap(int32_t mapId) {
  CheckedMap& checked = checkedMap();
  checked = CheckedMap();
  // A save made while no map ran has none to load.
  if (mapId < 0) return true;
  // The whole file is read, not only looked for: a damaged map would fail
  // the map change just the same, after the running game was gone.
  MapData read;
  if (mapListed(mapId) && loadMap(read, mapFileName(mapId))) {
    checked.mapId = mapId;
    checked.file = mapFileName(mapId);
    checked.data = std::move(read);
    return true;
  }
  reportSavedMapUnreadable(mapId);
  return false;
}

bool loadSavedMap(int32_t mapId) {
  CheckedMap checked = std::move(checkedMap());
  checkedMap() = CheckedMap();
  if (checked.mapId == mapId && mapId >= 0 && mapListed(mapId) && checked.file == mapFileName(mapId)) {
    takeLoadedMap(mapState, mapId, std::move(checked.data));
    return true;
  }
  // No check pass read this map from this file: it is read now.
  const int32_t scene = screenState.sceneState;
  if (changeMap(mapState, mapId)) return true;
  // It fails (its file changed since it was last read): no map is left
  // running, so the next frame's transfer puts the hero on one again rather
  // than the game ending.
  screenState.sceneState = scene;
  clearMapFailure();
  return false;
}
