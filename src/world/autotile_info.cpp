/*
 * Answers the information command's questions about the autotile at a half-tile position. It
 * checks the kind and the bounds, finds the tile of the cell on the layer, and works out the
 * quarter and pattern. Kinds 1 to 4 also read the renderer's frame count and current animation
 * frame for the tile's slot.
 */
#include "world/autotile_info.h"

#include <algorithm>

#include "media/graphic_registry.h"
#include "world/map_layer_cells.h"
#include "world/map_renderer.h"
#include "world/map_state.h"

namespace {

// The quarter columns the image of a slot was cut into; 2F when the image
// is not loaded, as the frame count alone gives it.
int32_t quarterColumnsOf(const MapRenderer& renderer, int32_t slot, int32_t frames) {
  const int32_t index = renderer.autotileGraphics[static_cast<size_t>(slot)];
  // The registry's column count is used only when the slot's image is loaded and its index lies
  // inside the registry's list.
  if (renderer.autotileLoaded[static_cast<size_t>(slot)] && index >= 0 &&
      static_cast<size_t>(index) < graphicRegistry.columnCounts.size())
    return graphicRegistry.columnCounts[static_cast<size_t>(index)];
  return 2 * frames;
}

}  // namespace

int32_t queryAutotileInfo(const MapRenderer& renderer, int32_t kind, int32_t fallback, int32_t x, int32_t y,
                          int32_t layer, int32_t quarterFlag) {
  if (kind == 5) return fallback;
  // Kind 5 is answered before this range test, so only negative kinds and kinds above 5 come back
  // as themselves.
  if (kind < 0 || kind > 5) return kind;
  if (layer < 0 || layer > 2 || x < 0 || y < 0) return fallback;
  const int32_t column = x / 2, row = y / 2;
  if (column >= mapState.getMapWidth() || row >= mapState.getMapHeight()) return fallback;
  TileId tile = 0;
  if (!tileAtCell(layer, column, row, tile) || !isAutotile(tile)) return fallback;
  // The quarter comes from the odd half of each axis. For x = 5, y = 2 this gives column 2, row 1
  // and quarter 1 + 0 = 1.
  const int32_t quarter = (x % 2) + 2 * (y % 2);
  const int32_t pattern = autotilePattern(tile);
  // Adding 1111 raises each of the four decimal pattern digits by one, so pattern 2310 gives 3421.
  if (kind == 0) return quarterFlag ? patternDigit(pattern, quarter) + 1 : pattern + 1111;

  const int32_t slot = autotileSlot(autotileNumber(tile));
  if (slot < 0) return fallback;
  const int32_t frames = renderer.autotileFrameCounts[static_cast<size_t>(slot)];
  // Clamping to at least 1 keeps a zero frame count from dividing by zero. With animationFrame 7
  // and 3 frames, shown is 1 and kind 1 answers 2.
  const int32_t shown = renderer.animationFrame % std::max(1, frames);
  switch (kind) {
    case 1: return shown + 1;
    case 2: return frames;
    case 3:
      if (!quarterFlag) return -1;
      return autotileQuarterElement(shown, quarterColumnsOf(renderer, slot, std::max(1, frames)),
                                    patternDigit(pattern, quarter), quarter);
    // The product is taken in 64 bits and capped, so 4 frames give 80 map frames.
    default: return static_cast<int32_t>(std::min<int64_t>(int64_t{frames} * 20, INT32_MAX));
  }
}
