#include "media/nine_slice.h"

#include "platform/draw_graph.h"

void drawNineSlice(const std::vector<int32_t>& cells, size_t first, int32_t cellWidth, int32_t cellHeight,
                   const ChoiceRect& rect, int32_t scale) {
  if (first + 9 > cells.size()) return;
  const int32_t left = rect.x1, right = rect.x2, top = rect.y1, bottom = rect.y2;
  const int32_t innerLeft = left + cellWidth, innerRight = right - cellWidth;
  const int32_t innerTop = top + cellHeight, innerBottom = bottom - cellHeight;
  auto draw = [&](size_t cell, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    kitDrawGraphStretched(x1 * scale, y1 * scale, x2 * scale, y2 * scale, cells[first + cell], 1);
  };
  // The skin's own order: top corners, top edge, sides, centre, bottom
  // corners, bottom edge; where a small rectangle makes them overlap, the
  // later cell shows.
  draw(0, left, top, innerLeft, innerTop);
  draw(2, innerRight, top, right, innerTop);
  draw(1, innerLeft, top, innerRight, innerTop);
  draw(3, left, innerTop, innerLeft, innerBottom);
  draw(5, innerRight, innerTop, right, innerBottom);
  draw(4, innerLeft, innerTop, innerRight, innerBottom);
  draw(6, left, innerBottom, innerLeft, bottom);
  draw(8, innerRight, innerBottom, right, bottom);
  draw(7, innerLeft, innerBottom, innerRight, bottom);
}
