/*
 * Turns a ChoiceGeometry into the choice window's skin and cursor rectangles, in game pixels. From
 * data version 230 both follow the box and the two margins, with the cursor padding shrinking as
 * the screen scale grows. Below that version, the tile size picks one of four classes, whose fixed
 * offsets come from the cases and tables.
 */
#include "media/choice_layout.h"

#include <algorithm>

namespace {

constexpr int32_t kMarginLayoutVersion = 230;

// A scale of 0 or less counts as 1, so the cursor padding never divides by zero.
int32_t usableScale(int32_t scale) { return scale > 0 ? scale : 1; }

}  // namespace

int32_t choiceTileClass(int32_t tileSize) {
  switch (tileSize) {
    case 48: return 3;
    case 40: return 2;
    case 32: return 1;
    default: return 0;
  }
}

int32_t choiceOldOffsetA(int32_t tileSize) { return (4 * tileSize) / 10; }

ChoiceRect choiceWindowRect(const ChoiceGeometry& g) {
  if (g.version >= kMarginLayoutVersion)
    return {g.boxX - g.marginX, g.boxY, g.boxX + g.marginX + g.boxWidth, g.boxY + 2 * g.marginY + g.boxHeight};
  switch (choiceTileClass(g.tileSize)) {
    case 0: return {g.boxX - 1, g.boxY, g.boxX + g.boxWidth - 8, g.boxY + g.boxHeight - 10};
    case 1: return {g.boxX, g.boxY, g.boxX + g.boxWidth + 3, g.boxY + g.boxHeight + 2};
    case 2: return {g.boxX, g.boxY, g.boxX + g.boxWidth + 13, g.boxY + g.boxHeight + (g.version < 228 ? 2 : 8)};
    default: return {g.boxX, g.boxY, g.boxX + g.boxWidth + 16, g.boxY + g.boxHeight + 12};
  }
}

ChoiceRect choiceCursorRect(const ChoiceGeometry& g, int32_t lineTop, int32_t lineHeight) {
  if (g.version >= kMarginLayoutVersion) {
    // The cursor reaches at most 4 pixels beyond the box sides, divided by the scale: margin 10 at
    // scale 2 gives 2. The vertical extension is 3 at scale 1, 1 at scales 2 and 3, and 0 from 4
    // up.
    const int32_t p = std::min(g.marginX, 4) / usableScale(g.scale);
    const int32_t e = 3 / usableScale(g.scale);
    const int32_t top = g.boxY + g.marginY + lineTop;
    return {g.boxX - p, top - e, g.boxX + p + g.boxWidth, top + lineHeight + e};
  }
  static constexpr int32_t kLeft[] = {6, 1, 1, -4};
  static constexpr int32_t kRight[] = {-9, 3, 13, 21};
  const int32_t t = choiceTileClass(g.tileSize);
  const int32_t a = choiceOldOffsetA(g.tileSize);
  // At tile size 32, a is 12 and b is 6; at 40 they are 16 and 8.
  const int32_t b = (2 * g.tileSize) / 10;
  const int32_t top = g.boxY + a + lineTop;
  return {g.boxX + a + b - 9 + kLeft[t], top + (t == 0 ? 1 : 0), g.boxX + g.boxWidth - a + kRight[t],
          top + lineHeight + 3};
}
