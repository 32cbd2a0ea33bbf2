// The saved map of a load: checked while the save is still only a staged
// copy, then brought into the running game by the map change.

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

}  // namespace

SavedMapLoader savedMapCheck = &checkSavedMap;
SavedMapLoader savedMapLoader = &loadSavedMap;

bool checkSavedMap(int32_t mapId) {
  // A save made while no map ran has none to load.
  if (mapId < 0) return true;
  // The whole file is read, not only looked for: a damaged map would fail
  // the map change just the same, after the running game was gone.
  MapData scratch;
  if (mapListed(mapId) && loadMap(scratch, mapFileName(mapId))) return true;
  reportSavedMapUnreadable(mapId);
  return false;
}

bool loadSavedMap(int32_t mapId) {
  const int32_t scene = screenState.sceneState;
  if (changeMap(mapState, mapId)) return true;
  // The map read in the check pass and fails now (its file changed in
  // between): no map is left running, so the next frame's transfer puts the
  // hero on one again rather than the game ending.
  screenState.sceneState = scene;
  return false;
}
