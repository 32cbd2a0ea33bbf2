#pragma once
// The pieces both tile drawers share: the map cell under a screen cell on
// plain and looping maps, the screen rows a pass draws, the mask setting of
// the tile passes and the end of the program on an invalid tile.

#include <cstdint>

#include "world/tile_draw_range.h"
#include "world/tile_id.h"

struct MapRenderer;

// The map as one pass sees it.
struct LayerPassView {
  int32_t tileSize = 32;
  int32_t mapWidth = 0;  // tiles
  int32_t mapHeight = 0;
  bool loopX = false;
  bool loopY = false;
  int32_t displayX = 0;  // pixels, after the pass's shake and wrap
  int32_t displayY = 0;
};

// The view of the running map with the renderer's display position; false
// when the map has no cells or there is no tile size (nothing to draw).
bool currentLayerPassView(const MapRenderer& renderer, LayerPassView& view);

// The map column and row under screen column c and row r; false when the
// cell lies off a map that does not loop that way.
bool mapColumnAt(const LayerPassView& view, int32_t c, int32_t& column);
bool mapRowAt(const LayerPassView& view, int32_t r, int32_t& row);

// Top-left corner of screen cell (c, r) in logical pixels.
int32_t cellScreenX(const LayerPassView& view, int32_t c);
int32_t cellScreenY(const LayerPassView& view, int32_t r);

// The TileId of a map cell; false when the layers do not hold the cell.
bool tileAtCell(int32_t layer, int32_t column, int32_t row, TileId& tile);

// Screen rows [first, end) of a pass: every row of the range in passes 0
// and 2, the one screen row showing map row `row` in pass 1.
struct PassRows {
  int32_t first = 0;
  int32_t end = 0;
};
PassRows passRows(const LayerPassView& view, const TileDrawRange& range, int32_t pass, int32_t row);
// The map row that pass 1 puts at screen row 0.
int64_t passOneRowBase(const LayerPassView& view);

// A map cell and the top-left corner it is drawn at (logical pixels).
struct MapCellPlace {
  int32_t column = 0, row = 0;
  int32_t x = 0, y = 0;
};

// Index of a screen cell in the renderer's per-cell tables, -1 outside them.
int32_t cacheIndexOf(const TileDrawRange& range, int32_t c, int32_t r);
bool cacheRowInside(const TileDrawRange& range, int32_t r);

// Tiles ignore the mask screen unless the map mask mode asks for it.
void applyMapMaskMode();

// Reports the invalid TileId and ends the program (exit code 1). Returns
// only when a test replaced the ending; the frame's tiles then stop.
void endForInvalidTile(TileId tile, int32_t layer, int32_t column, int32_t row);

// Calls drawRow(r, place) for each screen row r of the pass that shows a
// map row, top to bottom, with the place's row and y set; stops at the
// first row outside the per-cell tables or when drawRow returns false.
template <class DrawRow>
void forEachPassRow(const LayerPassView& view, const TileDrawRange& range, int32_t pass, int32_t row,
                    DrawRow drawRow) {
  const PassRows rows = passRows(view, range, pass, row);
  for (int32_t r = rows.first; r < rows.end; ++r) {
    if (!cacheRowInside(range, r)) return;
    MapCellPlace at;
    if (!mapRowAt(view, r, at.row)) continue;
    at.y = cellScreenY(view, r);
    if (!drawRow(r, at)) return;
  }
}

// The range stored for this frame, or the one `compute` gives, stored,
// when the frame has none yet.
template <class Compute>
TileDrawRange tileDrawRangeOfFrame(Compute compute) {
  TileDrawRange range = loadTileDrawRange();
  if (range.firstColumn == kDrawRangeNotComputed) {
    range = compute();
    storeTileDrawRange(range);
  }
  return range;
}
