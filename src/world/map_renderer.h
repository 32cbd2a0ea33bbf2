#pragma once
// The map renderer: the running map's tileset made drawable (the base
// image cut into tile cells, the autotile images cut into quarter cells
// with their animation frame counts, the draw priority of every attribute
// index), the per-frame layer progress of the three drawing passes and,
// for the whole-chip mode, one image per chip with its empty-run table.
// Graphics belong to the registry; the renderer keeps registry indexes and
// releases nothing.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/large_memory.h"
#include "world/tile_id.h"

// Side of the square tables indexed by cache row and column.
inline constexpr int32_t kTileCacheSide = 200;

// Per visible cell (cache row x 200 + cache column): the last layer drawn
// this frame, and the frame (`frame` at the time) it was written in, side
// by side so a cell's check and write touch one place; a cell of another
// frame counts as -1, so a frame need not reset the whole table, most of
// which lies off the screen. The table comes zeroed from the system and
// only the cells drawn are ever written: fresh memory is paid for by the
// page, where it is touched.
struct LayerProgressCell {
  uint32_t stamp;
  int32_t layer;
};

struct LayerProgress {
  KitZeroedArray<LayerProgressCell> cells;
  uint32_t frame = 1;  // the zeroed stamps are of no frame

  static LayerProgress make();
  // The layer drawn in the cell this frame, -1 before any.
  int32_t& at(size_t cell) {
    LayerProgressCell& c = cells[cell];
    if (c.stamp != frame) c = {frame, -1};
    return c.layer;
  }
  // Every cell back to -1: the next frame, or a renderer made again.
  void nextFrame();
};

struct MapRenderer {
  std::string baseImageName;
  std::array<std::string, kAutotileImageCount> autotileImageNames{};
  int32_t baseGraphic = -1;  // registry index
  std::array<int32_t, kAutotileImageCount> autotileGraphics{};
  std::array<int32_t, kAutotileImageCount> autotileFrameCounts{};
  std::vector<uint8_t> drawPriority;  // by attribute index: 0, 1 or 2
  std::array<uint8_t, kAutotileImageCount> autotileLoaded{};
  int32_t animationFrame = 0;
  LayerProgress layerProgress;
  // Whole-chip mode, per visible cell; empty until the first whole-chip draw.
  LayerProgress chipLayerProgress;
  // Whole-chip mode, per cache row: offsets of the next cell with content
  // (made with chipLayerProgress).
  std::vector<int32_t> emptyRuns;
  // The range and corner cell the empty runs were built for.
  std::array<int64_t, 6> emptyRunsKey{};
  bool emptyRunsBuilt = false;
  // Whole-chip mode, by chip image index: the whole image (0 none) and its
  // frames from top to bottom.
  std::vector<int32_t> chipGraphics;
  std::vector<std::vector<int32_t>> chipCells;
  int32_t displayX = 0;  // pixels
  int32_t displayY = 0;

  // Loads the current map's tileset at once.
  MapRenderer();
  // The same, the per-cell tables those of an old renderer (taken from
  // it): a map scene resetting its renderer then touches no fresh pages.
  explicit MapRenderer(LayerProgress&& oldLayerProgress);
  MapRenderer(MapRenderer&&) = default;
  MapRenderer& operator=(MapRenderer&&) = default;
  MapRenderer(const MapRenderer&) = delete;
  MapRenderer& operator=(const MapRenderer&) = delete;
};

// The renderer of the running map scene, null while there is none; the
// information command asks it about the autotiles drawn.
extern const MapRenderer* liveMapRenderer;

// Loads the tileset's graphics again and rebuilds the draw priority from
// the map's attribute table.
void refreshTileset(MapRenderer& renderer);

// The draw priority of an attribute index; false when the table has no
// such entry (the tile then draws nothing).
bool drawPriorityAt(const MapRenderer& renderer, int64_t attributeIndex, uint8_t& priority);
