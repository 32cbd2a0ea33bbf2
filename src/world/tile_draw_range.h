#pragma once
// The screen cells the tile passes visit this frame, shared with the draw
// order of the scene: kept in the screen state, marked "not computed" at
// the start of each drawn frame and filled by the first tile pass.

#include <array>
#include <cstdint>

inline constexpr int32_t kDrawRangeNotComputed = -99999;

struct TileDrawRange {
  int32_t firstColumn = kDrawRangeNotComputed;
  int32_t firstRow = 0;
  int32_t columnEnd = 0;  // exclusive
  int32_t rowEnd = 0;
  // Added to a screen column or row to give its place in the per-cell
  // tables of the renderer.
  int32_t columnCacheOffset = 0;
  int32_t rowCacheOffset = 0;
};

TileDrawRange loadTileDrawRange();
void storeTileDrawRange(const TileDrawRange& range);
// Marks the range as not computed for the next frame.
void invalidateTileDrawRange();

// The range of the standard mode: the screen in whole tiles with a margin.
TileDrawRange standardTileDrawRange(int32_t tileSize);
// The range of the whole-chip mode: the cells a zoom of `zoom` percent
// about (centreX, centreY) brings onto the screen, at most 149 across.
// zoom must be above 0.
TileDrawRange wholeChipTileDrawRange(int32_t tileSize, int32_t zoom, int32_t centreX, int32_t centreY);
