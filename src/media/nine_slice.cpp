/*
 * Draws a 3 x 3 window skin over a rectangle. The inner edges come from the cell size, and nine
 * scaled pieces are built in the skin's draw order. When kept pieces are given and they draw the
 * pieces, that draw is used; otherwise each piece is drawn stretched on its own.
 */
#include "media/nine_slice.h"

#include <array>

#include "platform/draw_graph.h"

void drawNineSlice(const std::vector<int32_t>& cells, size_t first, int32_t cellWidth, int32_t cellHeight,
                   const ChoiceRect& rect, int32_t scale, KitKeptPieces* kept) {
  // Nine cells must follow first: with first 9 and 17 cells, 18 are needed and nothing is drawn.
  if (first + 9 > cells.size()) return;
  const int32_t left = rect.x1, right = rect.x2, top = rect.y1, bottom = rect.y2;
  // Corners keep the cell size: with x1 0, x2 100 and cellWidth 16 the inner columns are 16 and
  // 84. A rectangle narrower than two cells makes the inner edges cross, and the pieces overlap.
  const int32_t innerLeft = left + cellWidth, innerRight = right - cellWidth;
  const int32_t innerTop = top + cellHeight, innerBottom = bottom - cellHeight;
  // The skin's own order: top corners, top edge, sides, centre, bottom
  // corners, bottom edge; where a small rectangle makes them overlap, the
  // later cell shows.
  std::array<KitKeptPiece, 9> pieces;
  size_t n = 0;
  auto place = [&](size_t cell, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // Scaled only here, so the rectangle and cell sizes stay in game pixels.
    pieces[n++] = KitKeptPiece{cells[first + cell], x1 * scale, y1 * scale, x2 * scale, y2 * scale};
  };
  place(0, left, top, innerLeft, innerTop);
  place(2, innerRight, top, right, innerTop);
  place(1, innerLeft, top, innerRight, innerTop);
  place(3, left, innerTop, innerLeft, innerBottom);
  place(5, innerRight, innerTop, right, innerBottom);
  place(4, innerLeft, innerTop, innerRight, innerBottom);
  place(6, left, innerBottom, innerLeft, bottom);
  place(8, innerRight, innerBottom, right, bottom);
  place(7, innerLeft, innerBottom, innerRight, bottom);
  if (kept && kitDrawKeptPieces(*kept, pieces.data(), static_cast<int>(n))) return;
  for (const KitKeptPiece& p : pieces) kitDrawGraphStretched(p.x1, p.y1, p.x2, p.y2, p.graph, 1);
}
