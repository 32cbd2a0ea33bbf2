// Command 124 reading a character's sprite cells (fields 18-20) from real
// sheet files, with and without a sprite the scene draws.

#include <gtest/gtest.h>

#include "world/character_sprite.h"
#include "world/sprite_fixture.h"

namespace {

using script::kVariablePlus;
using script::var;

// The category bit and the event id together are the operands that make the query read event 2
// rather than a variable.
constexpr int32_t kCharacterCategory = 1 << 12;
constexpr int32_t kEventId = 2;
// These are the three queried fields: sheet columns, sheet rows and the cell drawn now.
constexpr int32_t kColumnsField = 18, kRowsField = 19, kElementField = 20;

class SpriteCellQueryTest : public SpriteTest {
 protected:
  // The ev.png sheet is 96 × 128, which splits into 6 columns of 16 pixels and 4 rows of 32.
  void SetUp() override {
    SpriteTest::SetUp();
    makeMap({"....", "...."});
    placeHero(0, 0);
    addEvent({.id = kEventId, .x = 1, .y = 1});
    folder_.png("ev.png", 6 * 16, 4 * 32, argb(200, 40, 40));  // 3 patterns, eight directions
    folder_.png("ev$.png", 24, 24, argb(40, 200, 40));
    folder_.png("tiles.png", 256, 64, argb(40, 40, 200));      // 8 x 2 chips
    mapState.baseImageName = "tiles.png";
  }
  Game_Event& event() { return mapState.events[0]; }
  int32_t field(int32_t number) {
    // The variable is seeded with -99 so that a query which writes nothing shows up.
    variable(1) = -99;
    runScript(ScriptBuilder().add(kVariablePlus, {var(1), kCharacterCategory, kEventId, number}), -1, 1);
    return variable(1);
  }
};

// Cells count from 1. Left with pattern 2 is row 1 of 6 columns plus the third column: 6 + 2 + 1 =
// 9. A fixed cell of 25 lies past the 24 cells, so the computed cell 2 is used. Tile graphic 11
// gives cell 12. A sheet in four directions has 3 columns, so left with pattern 1 gives 3 + 1 + 1
// = 5.
TEST_F(SpriteCellQueryTest, ColumnsRowsAndTheCellDrawnNowComeFromTheSheet) {
  struct Case {
    const char* what;
    const char* graphic;
    int32_t tileGraphic;
    int16_t direction, pattern;
    int32_t fixedCell;
    int32_t columns, rows, element;
    uint8_t eightDirections = 1;
  };
  const Case cases[] = {
      {"left, pattern 2", "ev.png", -1, 4, 2, 0, 6, 4, 9},
      {"down-right, pattern 0", "ev.png", -1, 3, 0, 0, 6, 4, 10},
      {"a fixed cell inside the sheet", "ev.png", -1, 2, 0, 24, 6, 4, 24},
      {"a fixed cell past the sheet", "ev.png", -1, 2, 1, 25, 6, 4, 2},
      {"a whole image: one column, rows as a sheet", "ev$.png", -1, 8, 2, 0, 1, 4, 1},
      {"a tile graphic", "", 11, 2, 0, 0, 1, 1, 12},
      // Without a graphic the columns are the full normal sheet's, also for
      // a character drawn in four directions.
      {"no graphic, four directions", "", -1, 4, 1, 0, 6, 4, 8, 0},
      {"a sheet in four directions: halved", "ev.png", -1, 4, 1, 0, 3, 4, 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setCharacterGraphic(event(), c.graphic);
    event().tileGraphic = c.tileGraphic;
    event().direction = c.direction;
    event().pattern = c.pattern;
    event().fixedCell = c.fixedCell;
    event().eightDirectionGraphics = c.eightDirections;
    EXPECT_EQ(field(kColumnsField), c.columns);
    EXPECT_EQ(field(kRowsField), c.rows);
    EXPECT_EQ(field(kElementField), c.element);
  }
  setCharacterGraphic(event(), "ev.png");
  event().tileGraphic = -1;
  event().eightDirectionGraphics = 1;
  field(kColumnsField);
  // The query's own sheet load also fills in the 16 × 32 cell size.
  EXPECT_EQ(event().cellWidth, 16) << "the load writes the cell size, as a draw's does";
  EXPECT_EQ(event().cellHeight, 32);
}

// With no drawn sprite, the query reads the sheet without clearing the pending overlay and shadow
// loads, and it attaches no sprite.
TEST_F(SpriteCellQueryTest, WithoutASceneTheCharacterKeepsWhatItsSpriteStillHasToLoad) {
  setCharacterGraphic(event(), "ev.png");
  event().overlaysDirty = 1;
  event().loadedShadowNumber = -1;
  EXPECT_EQ(field(kColumnsField), 6);
  EXPECT_EQ(event().overlaysDirty, 1);
  EXPECT_EQ(event().loadedShadowNumber, -1);
  EXPECT_EQ(event().sprite, nullptr);
}

// Once a drawn sprite is attached, the query loads the new sheet into that sprite and sets its
// cell to 9.
TEST_F(SpriteCellQueryTest, TheScenesSpriteIsLoadedAsItsNextDrawWouldLoadIt) {
  setCharacterGraphic(event(), "ev$.png");
  CharacterSprite drawn(eventSprite(0));
  drawCharacterSprite(drawn, view());
  ASSERT_EQ(event().sprite, &drawn);
  EXPECT_EQ(field(kColumnsField), 1);

  setCharacterGraphic(event(), "ev.png");
  event().direction = 4;
  event().pattern = 2;
  EXPECT_EQ(field(kColumnsField), 6);
  EXPECT_EQ(field(kElementField), 9);
  EXPECT_EQ(drawn.graphicName, "ev.png") << "the drawn sprite took the new sheet";
  EXPECT_EQ(drawn.cell, 9);
}

// A name outside the game folder loads nothing, so the cell reads 0 while the rows still read 4.
TEST_F(SpriteCellQueryTest, ASheetThatCannotLoadShowsNoCell) {
  setCharacterGraphic(event(), "../outside.png");
  EXPECT_EQ(field(kElementField), 0);
  EXPECT_EQ(field(kRowsField), 4);
}

}  // namespace
