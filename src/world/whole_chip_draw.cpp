/*
 * Draws map layers in which each chip or autotile has its own image, placed at that image's offset
 * and size and animated from the frame counter. On pass 0, drawWholeChipLayers takes the shake off
 * the display origin, advances the per-cell layer progress and rebuilds the empty-run table when
 * the range, the scrolled cell or the invalid flag changes. Every pass then walks its rows,
 * jumping from one cell with content to the next through that table. Each cell draws its layers in
 * order until one needs a later pass, and the shared progress records the layers already drawn so
 * a later pass resumes after them.
 */
#include "world/whole_chip_draw.h"

#include <algorithm>

#include "platform/draw_state.h"
#include "state/screen_state.h"
#include "state/whole_chip_tables.h"
#include "world/map_layer_cells.h"
#include "world/map_renderer.h"
#include "world/map_state.h"
#include "world/tile_placement.h"
#include "world/world_units.h"

namespace {

// Bounds-checked read: a negative or past-the-end index gives `missing` and never touches the
// vector.
int32_t tableValue(const std::vector<int32_t>& table, int64_t index, int32_t missing) {
  return index >= 0 && static_cast<uint64_t>(index) < table.size() ? table[static_cast<size_t>(index)] : missing;
}

// Columns a row of the range covers, held inside the per-row table.
int32_t columnCount(const TileDrawRange& range) {
  // An inverted range gives 0 and a wide one stops at kTileCacheSide - 1, so every offset j <
  // count stays inside the row's kTileCacheSide entries; e.g. firstColumn 3 and columnEnd 10 give
  // 7.
  return static_cast<int32_t>(
      std::clamp<int64_t>(int64_t{range.columnEnd} - range.firstColumn, 0, kTileCacheSide - 1));
}

// Tile ids 100000 to 199999 count as empty for the run table, so a cell holding only such tiles is
// jumped over.
bool isEmptyChip(TileId tile) { return tile >= 100000 && tile <= 199999; }

// A cell has content only when it maps to a map column and row and one of layers 0 to 2 holds a
// tile outside the empty range; cells off the map never do.
bool cellHasContent(const LayerPassView& view, int32_t c, int32_t r) {
  int32_t column = 0, row = 0;
  if (!mapColumnAt(view, c, column) || !mapRowAt(view, r, row)) return false;
  for (int32_t layer = 0; layer < 3; ++layer) {
    TileId tile = 0;
    if (tileAtCell(layer, column, row, tile) && !isEmptyChip(tile)) return true;
  }
  return false;
}

// Key that marks the run table stale: the range bounds plus the range's first cell in map cells,
// so scrolling by a whole tile changes the key while scrolling within a tile does not.
std::array<int64_t, 6> runsKeyOf(const LayerPassView& view, const TileDrawRange& range) {
  return {range.firstColumn, range.firstRow, range.columnEnd, range.rowEnd,
          int64_t{view.displayX / view.tileSize} + range.firstColumn,
          int64_t{view.displayY / view.tileSize} + range.firstRow};
}

// The image of a tile in the chip tables: chip + 33, autotile number n.
int64_t chipImageIndexOf(TileId tile) { return isAutotile(tile) ? autotileNumber(tile) : int64_t{tile} + 33; }

// The graph of the chip image's current frame, -1 when there is none.
int32_t chipFrameGraph(const MapRenderer& renderer, int64_t index) {
  // The index must lie inside both the graph and cell vectors, and the graph must be nonzero,
  // before any frame is picked.
  if (index < 0 || static_cast<uint64_t>(index) >= renderer.chipGraphics.size() ||
      static_cast<uint64_t>(index) >= renderer.chipCells.size() || renderer.chipGraphics[static_cast<size_t>(index)] == 0)
    return -1;
  // Interval and frame count are floored at 1, so neither the division nor the modulo is by zero;
  // e.g. interval 4, 3 frames and counter 22 give (22 / 4) % 3 = 2.
  const int64_t interval = std::max(1, tableValue(wholeChipFrameIntervals(), index, 1));
  const int64_t frames = std::max(1, tableValue(wholeChipFrameCounts(), index, 1));
  const int64_t frame = (mapState.frameCounter / interval) % frames;
  const std::vector<int32_t>& cells = renderer.chipCells[static_cast<size_t>(index)];
  return static_cast<uint64_t>(frame) < cells.size() ? cells[static_cast<size_t>(frame)] : -1;
}

// False when an invalid tile ended the program.
bool drawChipCell(MapRenderer& renderer, const TilePlacement& placement, int32_t pass, const MapCellPlace& at,
                  int32_t& progress) {
  // Layers start after `progress`, the last layer this cell drew in an earlier pass of the frame,
  // so no layer is drawn twice.
  for (int32_t layer = progress + 1; layer <= 2; ++layer) {
    TileId tile = 0;
    if (!tileAtCell(layer, at.column, at.row, tile)) continue;
    // A negative id goes to endForInvalidTile, and the false return stops the row walk at once.
    if (tile < 0) {
      endForInvalidTile(tile, layer, at.column, at.row);
      return false;
    }
    if (tile == 100000 || tile == 104444) continue;
    const int64_t index = chipImageIndexOf(tile);
    const int32_t graph = chipFrameGraph(renderer, index);
    uint8_t priority = 0;
    if (graph == -1 || !drawPriorityAt(renderer, attributeIndexOf(tile), priority)) continue;
    // A layer whose priority is above this pass stops the cell here without advancing progress, so
    // a later, higher pass starts again at this layer.
    if (pass < priority) return true;
    // Progress moves before the size check, so a layer with an empty size still counts as drawn.
    progress = layer;
    const int32_t size = tableValue(wholeChipFrameSizes(), index, 0);
    // Sizes pack width * 10000 + height; e.g. 320048 gives 32 by 48.
    const int32_t width = size / 10000, height = size % 10000;
    if (width <= 0 || height <= 0) continue;
    placeTileGraph(placement, graph, at.x + tableValue(wholeChipOffsetsX(), index, 0),
                   at.y + tableValue(wholeChipOffsetsY(), index, 0), width, height);
  }
  return true;
}

// The whole-chip tables are made at the first whole-chip draw: most maps
// never draw so, and a start should not fill them before its first frame.
void makeWholeChipTables(MapRenderer& renderer) {
  // A non-empty run table means the tables are already made, so later calls return at once.
  if (!renderer.emptyRuns.empty()) return;
  const size_t cells = static_cast<size_t>(kTileCacheSide) * kTileCacheSide;
  renderer.chipLayerProgress = LayerProgress::make();
  renderer.emptyRuns.assign(cells, 0);
}

}  // namespace

// Each row is scanned right to left carrying `next`, the nearest cell with content to the right,
// and each entry is written before its own cell is tested; e.g. count 5 with content at 1 and 3
// gives entries 1, 3, 3, 5, 5, so the walk visits 0, 1 and 3.
void buildEmptyRuns(MapRenderer& renderer, const LayerPassView& view, const TileDrawRange& range) {
  makeWholeChipTables(renderer);
  const int32_t count = columnCount(range);
  for (int32_t r = range.firstRow; r < range.rowEnd; ++r) {
    // Rows outside the cache keep their old entries.
    if (!cacheRowInside(range, r)) continue;
    int32_t* entries = &renderer.emptyRuns[static_cast<size_t>(int64_t{r} + range.rowCacheOffset) * kTileCacheSide];
    int32_t next = count;
    for (int32_t j = count - 1; j >= 0; --j) {
      entries[j] = next;
      if (cellHasContent(view, range.firstColumn + j, r)) next = j;
    }
    if (count == 0) entries[0] = 0;
  }
  renderer.emptyRunsKey = runsKeyOf(view, range);
  renderer.emptyRunsBuilt = true;
}

// Pass 0 does the work done once per frame; the other passes reuse its display origin, progress
// and run table.
void drawWholeChipLayers(MapRenderer& renderer, int32_t pass, int32_t row) {
  const int32_t zoom = mapState.zoomPercent;
  // A zoom of zero or less draws nothing, and the tables are not even made.
  if (zoom <= 0) return;
  makeWholeChipTables(renderer);
  if (pass == 0) {
    // The shake is subtracted in 64 bits and clamped, so the origin stays within int32.
    renderer.displayX = clampTo32(int64_t{renderer.displayX} - mapState.shakeOffsetX);
    renderer.displayY = clampTo32(int64_t{renderer.displayY} - mapState.shakeOffsetY);
    renderer.chipLayerProgress.nextFrame();
  }
  kitSetBlendMode(0, 255);
  renderer.animationFrame = mapState.frameCounter / 20;
  LayerPassView view;
  if (!currentLayerPassView(renderer, view)) return;

  const TileDrawRange range = tileDrawRangeOfFrame([&view, zoom] {
    return wholeChipTileDrawRange(view.tileSize, zoom, mapState.zoomCenterX, mapState.zoomCenterY);
  });
  // The table is rebuilt only on pass 0: when flagged invalid, never built, or keyed to another
  // range or scroll cell; the flag is cleared first.
  if (pass == 0 && (screenState.chipRunsInvalid || !renderer.emptyRunsBuilt ||
                    renderer.emptyRunsKey != runsKeyOf(view, range))) {
    screenState.chipRunsInvalid = 0;
    buildEmptyRuns(renderer, view, range);
  }
  const int32_t count = columnCount(range);
  const TilePlacement placement = currentTilePlacement(true);
  forEachPassRow(view, range, pass, row, [&](int32_t r, MapCellPlace at) {
    const int32_t* entries = &renderer.emptyRuns[static_cast<size_t>(int64_t{r} + range.rowCacheOffset) * kTileCacheSide];
    for (int32_t j = 0; j < count;) {
      const int32_t c = range.firstColumn + j;
      const int32_t cache = cacheIndexOf(range, c, r);
      // Cells outside the cache or the map's columns are not drawn, but the walk still moves on
      // through the table.
      if (cache >= 0 && mapColumnAt(view, c, at.column)) {
        at.x = cellScreenX(view, c);
        // The progress slot is chosen by cache index, so the same slot carries over between the
        // passes of one frame.
        if (!drawChipCell(renderer, placement, pass, at, renderer.chipLayerProgress.at(static_cast<size_t>(cache))))
          return false;
      }
      // The table only ever points forward; anything else ends the row.
      const int32_t next = entries[j];
      if (next <= j) break;
      j = next;
    }
    return true;
  });
}
