// What a TileId means: chip or autotile, its attribute index, the pattern
// digits of the four quarters and the registry element of each quarter.

#include <gtest/gtest.h>

#include "world/draw_sub_rows.h"
#include "world/tile_id.h"

namespace {

TEST(TileId, ChipsAndAutotilesByValue) {
  struct Case {
    TileId tile;
    bool autotile;
    int32_t number, pattern, attributeIndex, slot;
  };
  const Case cases[] = {
      {0, false, 0, 0, 32, -1},
      {13, false, 0, 13, 45, -1},
      {99999, false, 0, 9999, 100031, -1},
      {100000, true, 1, 0, 0, -1}, // the empty slot
      {104444, true, 1, 4444, 0, -1},
      {200000 + 1324, true, 2, 1324, 1, 0},
      {3200000 + 4321, true, 32, 4321, 31, 30},
      {3300000, true, 33, 0, 32, -1},
      {-1, false, 0, -1, -1, -1},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(isAutotile(c.tile), c.autotile) << c.tile;
    if (c.autotile) {
      EXPECT_EQ(autotileNumber(c.tile), c.number) << c.tile;
    }
    if (c.tile >= 0) {
      EXPECT_EQ(autotilePattern(c.tile), c.pattern) << c.tile;
    }
    EXPECT_EQ(attributeIndexOf(c.tile), c.attributeIndex) << c.tile;
    if (c.autotile) {
      EXPECT_EQ(autotileSlot(c.number), c.slot) << c.tile;
    }
  }
}

TEST(TileId, DigitsPickThePatternRowOfEachQuarter) {
  // 1324: top-left row 1, top-right 3, bottom-left 2, bottom-right 4.
  EXPECT_EQ(patternDigit(1324, kQuarterTopLeft), 1);
  EXPECT_EQ(patternDigit(1324, kQuarterTopRight), 3);
  EXPECT_EQ(patternDigit(1324, kQuarterBottomLeft), 2);
  EXPECT_EQ(patternDigit(1324, kQuarterBottomRight), 4);
  EXPECT_EQ(patternDigit(7, kQuarterTopLeft), 0);
  EXPECT_EQ(patternDigit(1324, 4), 0);
  EXPECT_EQ(patternDigit(1324, -1), 0);
}

TEST(TileId, QuarterElementsFollowTheAutotileLayout) {
  // For an image F tiles across (2F quarter columns), the quarters of
  // frame f from pattern rows t, h, e, u are the elements
  // 2(f + 2Ft) + 1, 2(f + 2Fh) + 2, 2(f + F(2e + 1)) + 1, 2(f + F(2u + 1)) + 2.
  for (int32_t frames = 1; frames <= 4; ++frames)
    for (int32_t f = 0; f < frames; ++f)
      for (int32_t digit = 0; digit <= 4; ++digit) {
        const int32_t columns = 2 * frames;
        EXPECT_EQ(autotileQuarterElement(f, columns, digit, kQuarterTopLeft),
                  2 * (f + 2 * frames * digit) + 1);
        EXPECT_EQ(autotileQuarterElement(f, columns, digit, kQuarterTopRight),
                  2 * (f + 2 * frames * digit) + 2);
        EXPECT_EQ(autotileQuarterElement(f, columns, digit, kQuarterBottomLeft),
                  2 * (f + frames * (2 * digit + 1)) + 1);
        EXPECT_EQ(
            autotileQuarterElement(f, columns, digit, kQuarterBottomRight),
            2 * (f + frames * (2 * digit + 1)) + 2);
      }
}

TEST(TileId, SubRowHeightKeepsEightBucketsPerTileForOddSizes) {
  struct Case {
    int32_t setting, tileSize, height;
  };
  for (const Case c :
       {Case{16, 16, 2}, Case{32, 32, 4}, Case{40, 40, 5}, Case{48, 48, 4},
        Case{24, 32, 4}, Case{0, 32, 4}, Case{-3, 32, 4}, Case{99, 4, 1}}) {
    EXPECT_EQ(drawSubRowHeight(c.setting, c.tileSize), c.height) << c.setting;
  }
}

} // namespace
