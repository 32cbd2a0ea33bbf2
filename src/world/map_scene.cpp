#include "world/map_scene.h"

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

void scrollPanorama(MapScene&) {}
void scrollFog(MapScene&) {}
void refreshTileset(MapScene&) {}
void loadTilesetGraphics(MapScene&) {}
void reloadChangedCharacterSprites(MapScene&) {}
void drawMapScene(MapScene&) {}
