#include "world/map_scene.h"

#include "platform/draw_state.h"
#include "state/system_state.h"
#include "world/map_layer_cells.h"
#include "world/map_layers_draw.h"
#include "world/tileset_graphics.h"

MapScene::MapScene() { liveMapRenderer = &renderer; }

MapScene::~MapScene() {
  if (liveMapRenderer == &renderer) liveMapRenderer = nullptr;
  releaseChoiceSkins(choiceWindow);
  if (activeChoiceWindow == &choiceWindow) activeChoiceWindow = nullptr;
  if (activeMessageWindow == &messageWindow) activeMessageWindow = nullptr;
}

void prepareSceneWindows(MapScene& scene) {
  resetMessage(scene.messageWindow);
  closeChoice(scene.choiceWindow);
}

// The tileset loads again for the new map or state.
void resetSceneSprites(MapScene& scene) { scene.renderer = MapRenderer(); }

void scrollPanorama(MapScene&) {}
void scrollFog(MapScene&) {}
void refreshTileset(MapScene& scene) { refreshTileset(scene.renderer); }
void loadTilesetGraphics(MapScene& scene) { loadTilesetGraphics(scene.renderer); }
void reloadChangedCharacterSprites(MapScene&) {}

namespace {

// With no characters between them yet, the middle rows are drawn one
// after another from the top of the screen.
void drawMiddleRows(MapRenderer& renderer) {
  LayerPassView view;
  if (!currentLayerPassView(renderer, view)) return;
  const TileDrawRange range = loadTileDrawRange();
  if (range.firstColumn == kDrawRangeNotComputed) return;
  const int64_t top = passOneRowBase(view);
  for (int32_t r = range.firstRow; r < range.rowEnd; ++r) drawMapLayers(renderer, 1, static_cast<int32_t>(top + r));
}

}  // namespace

void drawMapScene(MapScene& scene) {
  MapRenderer& renderer = scene.renderer;
  renderer.displayX = scene.drawOriginX;
  renderer.displayY = scene.drawOriginY;
  const bool smoothing = systemState.systemValue122 == 1;
  if (smoothing) kitSetDrawFilter(2);
  invalidateTileDrawRange();
  drawMapLayers(renderer, 0, -1);
  kitSetDrawFilter(smoothing ? 1 : 0);
  drawMiddleRows(renderer);
  drawMapLayers(renderer, 2, -1);
  kitSetDrawFilter(0);
}
