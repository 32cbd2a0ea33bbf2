// The arithmetic of character sprites: sheet columns and the cell of each
// direction and pattern per layout, opacity with fades, the kit blend of
// each blend mode, and the colour offsets of flash and tint.

#include <gtest/gtest.h>

#include <optional>

#include "world/game_character.h"
#include "world/sprite_cells.h"

namespace {

TEST(SpriteCells, SheetsHaveTheColumnsOfTheirLayout) {
  struct Case {
    int32_t layout, patterns;
    bool eight;
    int32_t columns;
  };
  for (const Case c : {Case{0, 3, true, 6}, Case{0, 3, false, 3}, Case{1, 3, true, 8}, Case{1, 3, false, 4},
                       Case{2, 3, true, 12}, Case{2, 3, false, 6}, Case{0, 5, true, 10}, Case{2, 5, false, 10},
                       Case{-1, 5, true, 1}, Case{7, 3, true, 6}, Case{0, 0, true, 2}, Case{0, -4, false, 1}}) {
    EXPECT_EQ(sheetColumns(c.layout, c.patterns, c.eight), c.columns) << c.layout << " " << c.patterns;
  }
  EXPECT_EQ(shadowColumns(3, true), 6);
  EXPECT_EQ(shadowColumns(5, false), 5);
}

TEST(SpriteCells, DirectionAndPatternPickTheCellOfEachLayout) {
  struct Case {
    int32_t layout;
    bool eight;
    int32_t direction, pattern;
    bool animating;
    int32_t cell, shadowCell;
  };
  // Three patterns; shadow sheets have 6 columns with and 3 without
  // eight-direction graphics.
  const Case cases[] = {
      {0, true, 4, 2, false, 9, 9},     // left, third column
      {0, true, 3, 0, false, 10, 10},   // down-right: right half, row 1
      {0, true, 2, 1, false, 2, 2},     // down, middle column
      {0, true, 9, 2, false, 24, 24},   // up-right: last cell
      {0, true, 7, 0, false, 16, 16},   // up-left
      {0, false, 3, 1, false, 2, 2},    // no diagonals: (3 - 2) / 2 is row 0
      {0, false, 8, 0, false, 10, 10},  // up, 3 columns
      {1, true, 6, 2, false, 17, 15},   // "T.png" at rest: column 0 of row 2
      {1, true, 6, 2, true, 20, 15},    // walking: column p + 1
      {1, true, 1, 0, true, 6, 4},      // down-left walking: the right half starts after 4
      {2, true, 2, 0, false, 1, 1},     // "TX.png" resting half
      {2, true, 2, 0, true, 4, 1},      // walking half starts at P
      {2, false, 4, 1, true, 11, 5},    // without diagonals A = C / 2
      {2, true, 3, 1, true, 6 + 3 + 12 + 1 + 1, 11},
      {0, true, 0, 0, false, -5, -5},   // a saved direction of 0: a cell before the sheet
  };
  for (const Case& c : cases) {
    const int32_t columns = sheetColumns(c.layout, 3, c.eight);
    const SpriteCells got =
        chooseSpriteCells(c.layout, columns, shadowColumns(3, c.eight), 3, c.eight, c.direction, c.pattern,
                          c.animating);
    EXPECT_EQ(got.cell, c.cell) << "layout " << c.layout << " direction " << c.direction << " pattern " << c.pattern;
    EXPECT_EQ(got.shadowCell, c.shadowCell) << "layout " << c.layout << " direction " << c.direction;
  }
  // Hostile saved values stay finite.
  const SpriteCells far = chooseSpriteCells(0, 6, 6, 3, false, INT32_MAX, INT32_MAX, false);
  EXPECT_EQ(far.cell, INT32_MAX);
}

TEST(SpriteCells, OpacityTakesTheFadeAndIsHeldToAByte) {
  struct Case {
    int16_t opacity;
    int32_t fadeTarget, fadeStart, fadeTimer, fadeDuration, soft, expected;
  };
  for (const Case c : {Case{200, 0, 0, 0, 0, 0, 200}, Case{255, 0, 0, 0, 0, 1, 254}, Case{100, 0, 0, 0, 0, 1, 100},
                       Case{255, 0, -255, 5, 10, 0, 255 - 128 + 1},  // 0 - (0 + 255) * 5 / 10 = -127
                       Case{255, 0, -255, 10, 0, 0, 0},              // duration 0 counts as 1
                       Case{-40, 0, 0, 0, 0, 0, 0}, Case{900, 0, 0, 0, 0, 0, 255},
                       Case{255, INT32_MAX, INT32_MIN, INT32_MAX, 1, 0, 0}}) {
    Game_Character ch;
    ch.opacity = c.opacity;
    ch.fadeTarget = c.fadeTarget;
    ch.fadeStart = c.fadeStart;
    ch.fadeTimer = c.fadeTimer;
    ch.fadeDuration = c.fadeDuration;
    EXPECT_EQ(spriteOpacity(ch, c.soft), c.expected) << c.opacity << " timer " << c.fadeTimer;
  }
}

TEST(SpriteCells, BlendModesMapToKitBlends) {
  struct Case {
    int32_t blend, opacity, divisor;
    std::optional<KitBlend> expected;
  };
  const Case cases[] = {
      {0, 255, 1, KitBlend{0, 255}},  {0, 200, 1, KitBlend{1, 200}}, {0, 255, 3, KitBlend{1, 85}},
      {0, 200, 3, KitBlend{1, 66}},   {1, 200, 1, KitBlend{2, 200}}, {1, 255, 3, KitBlend{2, 85}},
      {2, 90, 1, KitBlend{3, 90}},    {3, 255, 1, KitBlend{11, 255}}, {3, 120, 3, KitBlend{11, 40}},
      {4, 255, 1, std::nullopt},      {-1, 255, 1, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(spriteBlend(c.blend, c.opacity, c.divisor), c.expected) << c.blend << " " << c.opacity;
}

TEST(SpriteCells, FlashAndTintOffsetEachChannel) {
  struct Case {
    int32_t flashColor, flashTimer, flashDuration, tintColor, tintPeriod, tintPhase, tintMode;
    std::optional<ColourOffset> expected;
  };
  const int32_t neutral = 0x646464;  // 100 in every channel
  const Case cases[] = {
      {neutral, 0, 10, neutral, 0, 0, 0, std::nullopt},
      // Full flash: (200 - 100) * 2.55 falls just under 255 in doubles.
      {0xC86400, 10, 10, neutral, 0, 0, 0, ColourOffset{254, 0, -254}},
      {0xC86400, 5, 10, neutral, 0, 0, 0, ColourOffset{127, 0, -127}},
      {0xC86400, 5, 0, neutral, 0, 0, 0, ColourOffset{1275, 0, -1275}},  // duration 0 counts as 1
      // Tint mode 0: |phase - period| / period; 1: (period - phase) / period.
      {neutral, 0, 1, 0x966432, 10, 0, 0, ColourOffset{127, 0, -127}},
      {neutral, 0, 1, 0x966432, 10, 5, 0, ColourOffset{63, 0, -63}},
      {neutral, 0, 1, 0x966432, 10, 15, 1, ColourOffset{-63, 0, 63}},
      // Another mode takes the flash weight for the tint too.
      {0x6464C8, 10, 10, 0x966432, 10, 0, 7, ColourOffset{127, 0, 126}},
  };
  for (const Case& c : cases) {
    Game_Character ch;
    ch.flashColor = c.flashColor;
    ch.flashTimer = c.flashTimer;
    ch.flashDuration = c.flashDuration;
    ch.tintColor = c.tintColor;
    ch.tintPeriod = c.tintPeriod;
    ch.tintPhase = c.tintPhase;
    ch.tintMode = c.tintMode;
    EXPECT_EQ(flashTintOffset(ch), c.expected) << std::hex << c.flashColor << " " << c.tintColor;
  }
}

}  // namespace
