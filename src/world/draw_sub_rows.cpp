/*
 * Picks the pixel height of one draw-order bucket from the tile size setting.
 */
#include "world/draw_sub_rows.h"

#include <algorithm>

int32_t drawSubRowHeight(int32_t tileSizeSetting, int32_t tileSize) {
  switch (tileSizeSetting) {
    case 16: case 32: case 40: return tileSizeSetting / 8;
    case 48: return 4;
    default: return std::max(1, tileSize / 8);
  }
}
