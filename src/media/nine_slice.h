#pragma once
// A window skin cut into 3 x 3 cells drawn over a rectangle: the corners at
// cell size, the edges stretched between them, the centre over the rest.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "media/choice_layout.h"
#include "platform/kept_pieces.h"

// Draws cells[first] .. cells[first + 8] (top-left to bottom-right, row by
// row) over `rect` (game pixels, multiplied by `scale`). Nothing is drawn
// when the list does not hold all nine cells. With `kept`, the cells'
// samples are kept there between frames while the cells and the rectangle
// stay the same (kept_pieces.h): the same pixels, blended in one draw.
void drawNineSlice(const std::vector<int32_t>& cells, size_t first, int32_t cellWidth, int32_t cellHeight,
                   const ChoiceRect& rect, int32_t scale, KitKeptPieces* kept = nullptr);
