#include "world/map_scene.h"

#include <string>

#include "data/database_access.h"
#include "data/database_model.h"
#include "data/map_data.h"
#include "state/screen_state.h"
#include "world/tile_set_use.h"

namespace {

void makeEvents(MapState& map) {
  destroyGameEvents(map.events);
  map.eventIdByName.clear();
  map.events.reserve(map.mapData.events.size());
  for (const MapEventData& definition : map.mapData.events) {
    map.events.emplace_back(map.mapId, definition);
    map.eventIdByName[definition.name] = definition.id;
  }
}

}  // namespace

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
  useTileSet(mapState, mapState.mapData.header.tileSetNumber);
  makeEvents(mapState);
  addParallelCommonEntries(mapState.parallelCommons);
  mapState.scrollLeftX = mapState.scrollLeftY = 0;
  mapState.scrollDirX = mapState.scrollDirY = 0;
  mapState.scrollSpeedX = mapState.scrollSpeedY = 4;
  mapState.displayX = mapState.displayY = 0;
  player.setCharacterPosition(screenState.transferX, screenState.transferY, 1);
  player.gatherFollowers();
  screenState.transferRequested = 0;
}

void scrollPanorama(MapScene&) {}
void scrollFog(MapScene&) {}
void refreshTileset(MapScene&) {}
void loadTilesetGraphics(MapScene&) {}
void reloadMapTiles(int32_t) {}
void reloadChangedCharacterSprites(MapScene&) {}
void drawMapScene(MapScene&) {}
