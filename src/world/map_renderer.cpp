/*
 * Builds and refreshes the map renderer: its per-cell layer progress table, made zeroed and handed
 * from one renderer to the next, and the draw priority of each attribute index, derived from the
 * map's attribute table whenever the tileset is refreshed. Construction already runs
 * refreshTileset, so the map state's attributes must be in place before a renderer is made.
 */
#include "world/map_renderer.h"

#include <algorithm>
#include <utility>

#include "world/map_state.h"
#include "world/tileset_graphics.h"

const MapRenderer* liveMapRenderer = nullptr;

namespace {
constexpr size_t kCacheCells = static_cast<size_t>(kTileCacheSide) * kTileCacheSide;
}  // namespace

LayerProgress LayerProgress::make() {
  LayerProgress p;
  p.cells = KitZeroedArray<LayerProgressCell>(kCacheCells);
  return p;
}

void LayerProgress::nextFrame() {
  // The counter wraps to 0 only after 2^32 frames; stale stamps could then match again, so the
  // whole table is cleared and counting restarts at 1, a stamp no zeroed cell holds.
  if (++frame != 0) return;
  std::fill(cells.get(), cells.get() + kCacheCells, LayerProgressCell{});
  frame = 1;
}

MapRenderer::MapRenderer() : MapRenderer(LayerProgress::make()) {}

MapRenderer::MapRenderer(LayerProgress&& oldLayerProgress) : layerProgress(std::move(oldLayerProgress)) {
  // A moved-from or never-made progress has no cells, and a fresh zeroed table is made for it.
  if (!layerProgress.cells) layerProgress = LayerProgress::make();
  // Advancing the frame makes every cell the old renderer left count as -1 without writing it.
  layerProgress.nextFrame();
  autotileGraphics.fill(-1);
  drawPriority.assign(mapState.tileAttributes.size(), 0);
  refreshTileset(*this);
}

void refreshTileset(MapRenderer& renderer) {
  loadTilesetGraphics(renderer);
  const std::vector<int32_t>& attributes = mapState.tileAttributes;
  // The table only grows; entries past the attribute count keep whatever they held.
  if (renderer.drawPriority.size() < attributes.size()) renderer.drawPriority.resize(attributes.size(), 0);
  for (size_t i = 0; i < attributes.size(); ++i) renderer.drawPriority[i] = drawPriorityOf(attributes[i]);
}

bool drawPriorityAt(const MapRenderer& renderer, int64_t attributeIndex, uint8_t& priority) {
  // Negative and past-the-end indexes both fail; the unsigned compare is reached only with a
  // non-negative index.
  if (attributeIndex < 0 || static_cast<uint64_t>(attributeIndex) >= renderer.drawPriority.size()) return false;
  priority = renderer.drawPriority[static_cast<size_t>(attributeIndex)];
  return true;
}
