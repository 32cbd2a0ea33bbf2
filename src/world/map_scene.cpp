#include "world/map_scene.h"

#include <string>

#include "data/database_access.h"
#include "data/database_model.h"
#include "data/map_data.h"
#include "state/screen_state.h"
#include "world/world_stand_in.h"

std::vector<ParallelCommonEntry> parallelCommonEntries;
std::vector<TileSet> mapTileSets;
int32_t mapDisplayOriginX = 0;
int32_t mapDisplayOriginY = 0;

MapScene::~MapScene() {
  releaseChoiceSkins(choiceWindow);
  if (activeChoiceWindow == &choiceWindow) activeChoiceWindow = nullptr;
  if (activeMessageWindow == &messageWindow) activeMessageWindow = nullptr;
}

void prepareSceneWindows(MapScene& scene) {
  resetMessage(scene.messageWindow);
  closeChoice(scene.choiceWindow);
}

void resetSceneSprites(MapScene&) {}

void transferMap(MapScene&) {
  const int32_t mapId = screenState.transferMapId;
  // System Database type 0 lists the maps; field 0 names the map file.
  const std::string file = getDatabaseString(systemDatabase, 0, mapId, 0);
  MapData map;
  if (!loadMap(map, file)) {
    screenState.sceneState = -1;
    return;
  }
  mapState.mapData = std::move(map);
  mapState.mapId = mapId;
  mapState.events.assign(mapState.mapData.events.size(), Game_Event{});
  addParallelCommonEntries(parallelCommonEntries);
  player.preciseX = screenState.transferX;
  player.preciseY = screenState.transferY;
  mapDisplayOriginX = mapDisplayOriginY = 0;
  screenState.transferRequested = 0;
}

void resetMapState() {
  mapState.mapId = -1;
  mapState.events.clear();
  parallelCommonEntries.clear();
  mapDisplayOriginX = mapDisplayOriginY = 0;
}

// The frame's interpreters start with a fresh step budget.
void updateMap() {
  screenState.frameCommandSteps = 0;
  if (mapState.pageRefreshPending) refreshAllEvents();
}

void refreshAllEvents() {
  for (ParallelCommonEntry& entry : parallelCommonEntries) refreshParallelCommon(entry);
  mapState.pageRefreshPending = 0;
}
void updatePlayer(int, int) {}
void scrollPanorama(MapScene&) {}
void scrollFog(MapScene&) {}
void refreshTileset(MapScene&) {}
void loadTilesetGraphics(MapScene&) {}
void reloadMapTiles(int32_t) {}
void reloadChangedCharacterSprites(MapScene&) {}
void drawMapScene(MapScene&) {}
