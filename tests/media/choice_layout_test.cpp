// The rectangles of the choice window's skin and cursor for every layout:
// the margins of current games and the fixed offsets of older ones.

#include <gtest/gtest.h>

#include <array>

#include "media/choice_layout.h"

namespace {

struct RectCase {
  int32_t version, tileSize, scale, marginX, marginY;
  ChoiceRect window, cursor;  // cursor of a line at top 30, 24 high
};

TEST(ChoiceLayout, RectanglesForEachTileClassAndVersion) {
  // The rows' box at (100, 50), 200 x 80.
  const RectCase cases[] = {
      // Margins from version 230; the cursor's padding is limited to 4 and
      // divided by the scale.
      {230, 32, 1, 10, 6, {90, 50, 310, 142}, {96, 83, 304, 113}},
      {230, 16, 2, 10, 6, {90, 50, 310, 142}, {98, 85, 302, 111}},
      {250, 48, 1, 2, 0, {98, 50, 302, 130}, {98, 77, 302, 107}},
      // Older games, by tile class: t = 0 (16), 1 (32), 2 (40), 3 (48).
      {229, 16, 1, 0, 0, {99, 50, 292, 120}, {100 + 6 + 3 - 9 + 6, 50 + 6 + 30 + 1, 300 - 6 - 9, 50 + 6 + 30 + 24 + 3}},
      {229, 32, 1, 0, 0, {100, 50, 303, 132}, {100 + 12 + 6 - 9 + 1, 50 + 12 + 30, 300 - 12 + 3, 50 + 12 + 30 + 24 + 3}},
      {229, 40, 1, 0, 0, {100, 50, 313, 138}, {100 + 16 + 8 - 9 + 1, 50 + 16 + 30, 300 - 16 + 13, 50 + 16 + 30 + 24 + 3}},
      {227, 40, 1, 0, 0, {100, 50, 313, 132}, {100 + 16 + 8 - 9 + 1, 50 + 16 + 30, 300 - 16 + 13, 50 + 16 + 30 + 24 + 3}},
      {229, 48, 1, 0, 0, {100, 50, 316, 142}, {100 + 19 + 9 - 9 - 4, 50 + 19 + 30, 300 - 19 + 21, 50 + 19 + 30 + 24 + 3}},
  };
  for (const RectCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "version " << c.version << " tile " << c.tileSize << " scale " << c.scale);
    ChoiceGeometry g;
    g.boxX = 100, g.boxY = 50, g.boxWidth = 200, g.boxHeight = 80;
    g.version = c.version, g.tileSize = c.tileSize, g.scale = c.scale;
    g.marginX = c.marginX, g.marginY = c.marginY;
    const ChoiceRect w = choiceWindowRect(g);
    EXPECT_EQ((std::array{w.x1, w.y1, w.x2, w.y2}), (std::array{c.window.x1, c.window.y1, c.window.x2, c.window.y2}));
    const ChoiceRect k = choiceCursorRect(g, 30, 24);
    EXPECT_EQ((std::array{k.x1, k.y1, k.x2, k.y2}), (std::array{c.cursor.x1, c.cursor.y1, c.cursor.x2, c.cursor.y2}));
  }
}

TEST(ChoiceLayout, TileClasses) {
  EXPECT_EQ(choiceTileClass(48), 3);
  EXPECT_EQ(choiceTileClass(40), 2);
  EXPECT_EQ(choiceTileClass(32), 1);
  EXPECT_EQ(choiceTileClass(16), 0);
  EXPECT_EQ(choiceTileClass(24), 0);
}

}  // namespace
