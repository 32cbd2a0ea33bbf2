#include "world/map_renderer.h"

#include <utility>

#include "world/map_state.h"
#include "world/tileset_graphics.h"

const MapRenderer* liveMapRenderer = nullptr;

MapRenderer::MapRenderer() : MapRenderer(std::vector<int32_t>{}, std::vector<uint32_t>{}) {}

MapRenderer::MapRenderer(std::vector<int32_t>&& oldLayerProgress, std::vector<uint32_t>&& oldLayerProgressStamps)
    : layerProgress(std::move(oldLayerProgress)), layerProgressStamps(std::move(oldLayerProgressStamps)) {
  const size_t cells = static_cast<size_t>(kTileCacheSide) * kTileCacheSide;
  layerProgress.assign(cells, -1);
  layerProgressStamps.assign(cells, 0);
  autotileGraphics.fill(-1);
  drawPriority.assign(mapState.tileAttributes.size(), 0);
  refreshTileset(*this);
}

void refreshTileset(MapRenderer& renderer) {
  loadTilesetGraphics(renderer);
  const std::vector<int32_t>& attributes = mapState.tileAttributes;
  if (renderer.drawPriority.size() < attributes.size()) renderer.drawPriority.resize(attributes.size(), 0);
  for (size_t i = 0; i < attributes.size(); ++i) renderer.drawPriority[i] = drawPriorityOf(attributes[i]);
}

bool drawPriorityAt(const MapRenderer& renderer, int64_t attributeIndex, uint8_t& priority) {
  if (attributeIndex < 0 || static_cast<uint64_t>(attributeIndex) >= renderer.drawPriority.size()) return false;
  priority = renderer.drawPriority[static_cast<size_t>(attributeIndex)];
  return true;
}
