// The variable operation plus: character fields, map positions, other
// information and pictures, with the assignment operators and the
// destination rules.

#include <gtest/gtest.h>

#include "core/globals.h"
#include "data/game_basic_data.h"
#include "state/input_state.h"
#include "world/map_renderer.h"
#include "world/position_warning.h"
#include "world/variable_plus.h"
#include "world_fixture.h"

namespace {

using script::kVariablePlus;
using script::var;

constexpr int32_t kHeroCharacter = -2;

// Packs a command option word: the flag bits fill the low byte, the operator sits from bit 8, the
// category from bit 12 and the code from bit 16. For example, optionWord(2, 0, 11, 0x20) is 0x20 +
// 0x2000 + 0xB0000 = 0xB2020.
constexpr int32_t optionWord(int32_t category, int32_t operatorCode = 0, int32_t code = 0, int32_t bits = 0) {
  return bits | (operatorCode << 8) | (category << 12) | (code << 16);
}

// Each test starts on a 20 x 10 map of '.' tiles with the hero placed at (4, 6).
class VariablePlusTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    makeMap(std::vector<std::string>(10, std::string(20, '.')));
    placeHero(4, 6);
  }
  // Variable 1 is zeroed first so that a command which stores nothing reads back as 0 rather than
  // as an earlier result. mapEvent is handed to runScript as the event the script runs for.
  int32_t plus(int32_t option, int32_t a, int32_t b = 0, int32_t mapEvent = -1) {
    variable(1) = 0;
    runScript(ScriptBuilder().add(kVariablePlus, {var(1), option, a, b}), -1, 1, mapEvent);
    return variable(1);
  }
  int32_t character(int32_t who, int32_t field) { return plus(optionWord(1), who, field); }
  // Category 2 with the code in the high bits. half sets bit 0x20, which makes x and y half-tile
  // units: (10, 10) finds the event at tile (5, 5).
  int32_t position(int32_t code, int32_t x, int32_t y, bool half = false) {
    return plus(optionWord(2, 0, code, half ? 0x20 : 0), x, y);
  }
  // Category 3 puts the item number in the first operand; the item 14 cases show mapEvent is what
  // that item reads.
  int32_t other(int32_t item, int32_t mapEvent = -1) { return plus(optionWord(3), item, 0, mapEvent); }
};

TEST_F(VariablePlusTest, CharacterPositionsWrapIntoTheMap) {
  addEvent({.id = 2, .x = 3, .y = 4});
  struct Case {
    int32_t x, field, value;
  };
  // On the 20-wide map, field 2 maps -1 to 39 and 41 to 1, while field 0 gives 0 for both and 3
  // for x = 7.
  for (const Case& c : {Case{-1, 0, 0}, Case{41, 0, 0}, Case{7, 0, 3}, Case{-1, 2, 39}, Case{41, 2, 1}}) {
    mapState.events[0].x = c.x;
    EXPECT_EQ(character(2, c.field), c.value) << c.x << " field " << c.field;
  }
  mapState.events[0].x = 7;
  EXPECT_EQ(character(2, 1), 4);
  EXPECT_EQ(character(2, 3), 8);
  EXPECT_EQ(character(2, 10), 2);
  EXPECT_EQ(character(kHeroCharacter, 2), 4);
  EXPECT_EQ(character(kHeroCharacter, 3), 6);
  // An id with no event reads as -1 rather than 0.
  EXPECT_EQ(character(9, 0), -1) << "no such event";
  EXPECT_EQ(character(2, 12), 1) << "page 0 + 1";
  EXPECT_EQ(character(kHeroCharacter, 12), 0);
  EXPECT_EQ(character(2, 40), 0);
}

// With width and height 0, every wrapped field falls back to 0 and item 13 to -1, so nothing
// divides by the map size.
TEST_F(VariablePlusTest, AMapWithoutCellsNeverDividesByItsSize) {
  addEvent({.id = 1, .x = 1, .y = 1});
  mapState.mapData.header.width = 0;
  mapState.mapData.header.height = 0;
  for (int32_t field : {0, 1, 2, 3, 11}) EXPECT_EQ(character(1, field), 0) << field;
  EXPECT_EQ(other(13), -1);
}

TEST_F(VariablePlusTest, MapPositions) {
  putTile(1, 2, 3, 'W');
  // Sets attribute bit 0x80 on tile 'W'; code 18 then reads 16 and code 17 reads 0.
  mapState.tileAttributes[32 + 'W'] = 0x80 | 0x0F;
  mapState.tileTags[32 + 'W'] = 5;
  addEvent({.id = 7, .x = 5, .y = 5});
  addEvent({.id = 3, .x = 5, .y = 5});
  // Data version 230 together with the UTF-8 flag selects the newer code numbering; version 229 at
  // the end shifts tile indexes down by 16.
  gameBasicData.shortSettings[gameSetting::dataVersion] = 230;
  gameBasicData.fileIsUtf8 = 1;
  EXPECT_EQ(position(1, 5, 5), 7) << "the first in the list";
  // Once event 7 has a non-zero erase duration, the search skips it and finds event 3 on the same
  // cell.
  mapState.events[0].eraseDuration = 4;
  EXPECT_EQ(position(1, 5, 5), 3) << "an erased event does not count";
  EXPECT_EQ(position(1, 10, 10, true), 3);
  EXPECT_EQ(position(1, 0, 0), -1);
  EXPECT_EQ(position(18, 2, 3), 16) << "attribute 0x80";
  EXPECT_EQ(position(17, 2, 3), 0);
  // Tile indexes count the 32 autotile slots first.
  EXPECT_EQ(position(6, 2, 3), 32 + 'W');
  EXPECT_EQ(position(4, 2, 3), 32 + 'W') << "the topmost non-empty layer";
  EXPECT_EQ(position(4, 1, 1), 32 + '.');
  EXPECT_EQ(position(9, 2, 3), 5);
  // putTile placed 'W' on layer 1, so code 2 reads 1 there, and 0 where only layer 0 holds a tile.
  EXPECT_EQ(position(2, 2, 3), 1);
  EXPECT_EQ(position(2, 1, 1), 0);
  EXPECT_EQ(position(20, 1, 1), 0);
  gameBasicData.shortSettings[gameSetting::dataVersion] = 229;
  EXPECT_EQ(position(6, 2, 3), 32 + 'W' - 16) << "old numbering";
}

TEST_F(VariablePlusTest, APositionOutsideTheMapIsReportedOnceInTestPlay) {
  struct Case {
    uint8_t testPlay;
    int32_t version, x, y;
    bool half;
    size_t reports;
  };
  // Only test play with version 230 and a point off the map reports. The half-unit (39, 19) is
  // tile (19, 9), still inside the map.
  const Case cases[] = {{1, 230, 20, 0, false, 1}, {1, 230, -1, 3, false, 1}, {1, 230, 39, 19, true, 0},
                        {1, 230, 5, 5, false, 0},  {0, 230, 20, 0, false, 0}, {1, 229, 20, 0, false, 0}};
  // testPlay is a global and is restored after the loop.
  const uint8_t savedTestPlay = testPlay;
  gameBasicData.shortSettings[gameSetting::dataVersion] = 230;
  for (const Case& c : cases) {
    // The warning keeps its state between calls, so it is reset per case. Each case then calls
    // twice to show the second call adds no report.
    resetPositionWarning();
    testPlay = c.testPlay;
    gameBasicData.shortSettings[gameSetting::dataVersion] = static_cast<int16_t>(c.version);
    reports().clear();
    position(2, c.x, c.y, c.half);
    position(2, c.x, c.y, c.half);
    EXPECT_EQ(reports().size(), c.reports) << c.x << " " << c.y;
  }
  testPlay = savedTestPlay;
  resetPositionWarning();
}

TEST_F(VariablePlusTest, OtherInformation) {
  addEvent({.id = 4, .x = 1, .y = 1});
  mapState.mapId = 12;
  mapState.mapData.header.tileSetNumber = 3;
  EXPECT_EQ(other(0), 12);
  screenState.transferMapId = 5;
  screenState.transferRequested = 1;
  // Called directly while a transfer is pending, item 0 gives the destination map 5 instead of the
  // current 12.
  EXPECT_EQ(readOtherInformationPlus(interpreter_, 0), 5) << "the pending transfer's map";
  screenState.transferRequested = 0;
  EXPECT_EQ(other(14, 4), 4);
  EXPECT_EQ(other(14), -1);
  // Items 15 and 16 read the map width 20 and height 10; item 25 reads the header's tileset
  // number.
  EXPECT_EQ(other(15), 20);
  EXPECT_EQ(other(16), 10);
  EXPECT_EQ(other(17), -1);
  EXPECT_EQ(other(25), 3);
  EXPECT_EQ(other(26), 1);
  EXPECT_EQ(other(40), 0);
  // The test program itself holds at least a mebibyte; the machine has
  // some left.
  EXPECT_GT(other(22), 0);
  EXPECT_GT(other(23), 0);
  // Item 7 reads 2 with only the left button pushed; item 8 reads 1 with only the right held.
  inputState.mouseLeftPushed = 1;
  inputState.mouseRightHeld = 1;
  EXPECT_EQ(other(7), 2);
  EXPECT_EQ(other(8), 1);
  EXPECT_EQ(other(9), 0);
  // Event 4 stands on tile (1, 1): its cell spans pixels 32..63, the lower half counts.
  inputState.mouseX = 40;
  inputState.mouseY = 50;
  EXPECT_EQ(other(13), 4);
  inputState.mouseY = 40;
  EXPECT_EQ(other(13), -1) << "the upper half of a one-row character";
}

TEST_F(VariablePlusTest, TheTextLanguageComesFromTheCodePageSetting) {
  struct Case {
    int8_t setting;
    int32_t language;
  };
  // Settings outside the listed ones, including 9, 10 and negatives, give language 0.
  for (const Case& c : {Case{0, 1}, Case{2, 6}, Case{5, 2}, Case{106, 3}, Case{9, 0}, Case{10, 0}, Case{-3, 0}}) {
    gameBasicData.byteSettings[gameSetting::codePageSetting] = c.setting;
    EXPECT_EQ(other(24), c.language) << int{c.setting};
  }
}

TEST_F(VariablePlusTest, TheRunningEventFollowsTheMainCallChain) {
  EXPECT_EQ(other(18), -1) << "idle";
  EXPECT_EQ(other(19), -1);
  startScript(mainInterpreter, ScriptBuilder().add(script::kComment).shared(), 0, 3, -1);
  EventInterpreter& child = mainInterpreter.children.emplace_back();
  startScript(child, ScriptBuilder().add(script::kComment).shared(), 0, 3, 5);
  child.line = 6;
  EXPECT_EQ(other(18), 500'005);
  EXPECT_EQ(other(19), 6);
}

TEST_F(VariablePlusTest, OperatorsAndDestinations) {
  struct Case {
    int32_t operatorCode, old, limitBit, expected;
  };
  // The value read is the map width, 20.
  const Case cases[] = {{0, 5, 0, 20},  {1, 5, 0, 25},          {2, 5, 0, -15},         {3, 5, 0, 100},
                        {4, 45, 0, 2},  {5, 45, 0, 5},          {6, 30, 0, 30},         {7, 30, 0, 20},
                        {8, -4, 0, 20}, {9, 5, 0, 5},           {1, 1'999'999'990, 0, 2'000'000'000},
                        {3, 60'000, 1, 999'999}};
  // Item 15 reads 20. Operator 1 on 1,999,999,990 reaches 2,000,000,010 and is held at
  // 2,000,000,000. With limit bit 1, 60,000 times 20 = 1,200,000 is held at 999,999. Operator 4
  // gives 45 / 20 = 2 and operator 5 gives 45 % 20 = 5.
  for (const Case& c : cases) {
    variable(1) = c.old;
    runScript(ScriptBuilder().add(kVariablePlus, {var(1), optionWord(3, c.operatorCode, 0, c.limitBit), 15}));
    EXPECT_EQ(variable(1), c.expected) << "operator " << c.operatorCode;
  }
  variable(1) = 45;
  // Width 0 makes the divisor 0, which the command replaces with 1, so 45 stays 45.
  mapState.mapData.header.width = 0;
  runScript(ScriptBuilder().add(kVariablePlus, {var(1), optionWord(3, 4), 15}));
  EXPECT_EQ(variable(1), 45) << "divided by 0 counts as 1";
  // With bit 0x10, variable 2's value 12 names the target, so item 16 (height 10) lands in
  // variable 12. The command also sets the page refresh flag.
  variable(2) = 12;
  runScript(ScriptBuilder().add(kVariablePlus, {var(2), optionWord(3, 0, 0, 0x10), 16}));
  EXPECT_EQ(variable(12), 10) << "bit 4 writes the variable the destination names";
  EXPECT_EQ(mapState.pageRefreshPending, 1);
}

TEST_F(VariablePlusTest, PicturesAndUnknownCategoriesStoreNothingUnexpected) {
  variable(1) = 9;
  runScript(ScriptBuilder().add(kVariablePlus, {var(1), optionWord(5), 15}));
  EXPECT_EQ(variable(1), 9) << "category 5 does nothing";
}

// Stand-ins for the renderer, the sprites and the pictures, recording what
// they were asked.
struct AskedAutotile {
  // Fields start at -9 so a test can tell whether the stub was called at all.
  int32_t kind = -9, fallback = -9, x = -9, y = -9, layer = -9;
  bool quarter = false;
};
AskedAutotile askedAutotile;
// Records every argument for the test to inspect, and answers 100 + kind, or 20 for kind 5.
int32_t answerAutotile(int32_t kind, int32_t fallback, int32_t x, int32_t y, int32_t layer, bool quarter) {
  askedAutotile = {kind, fallback, x, y, layer, quarter};
  return kind == 5 ? 20 : 100 + kind;  // kind 5 of code 16 maps for old data
}
// Refuses characters without a graphic name; otherwise answers 6 columns and element 9.
bool answerSprite(Game_Character& character, int32_t& columns, int32_t& element) {
  if (character.graphicName.empty()) return false;
  columns = 6;
  element = 9;
  return true;
}
// Only picture 7 exists, and its property p is worth p * 10.
bool answerPicture(int32_t picture, int32_t property, int32_t& value) {
  if (picture != 7) return false;
  value = property * 10;
  return true;
}

class VariablePlusSourcesTest : public VariablePlusTest {
 protected:
  // variablePlusSources is global, so the stubs installed by a test are cleared before the next
  // test runs.
  void TearDown() override {
    variablePlusSources = VariablePlusSources();
    VariablePlusTest::TearDown();
  }
};

TEST_F(VariablePlusSourcesTest, PicturesAnswerThroughThePictureList) {
  struct Case {
    int32_t picture, property, value;
  };
  // With no picture source, property 9 reads 0 and properties 0 and 22 read -1. The same holds
  // afterwards for the unknown picture 3.
  const Case missing[] = {{7, 9, 0}, {7, 0, -1}, {7, 22, -1}, {3, 9, 0}};
  for (const Case& c : missing) EXPECT_EQ(plus(optionWord(4), c.picture, c.property), c.value) << c.property;
  variablePlusSources.pictureProperty = answerPicture;
  const Case present[] = {{7, 9, 90}, {7, 0, 0}, {7, 2, 20}, {3, 9, 0}, {3, 0, -1}};
  for (const Case& c : present)
    EXPECT_EQ(plus(optionWord(4), c.picture, c.property), c.value) << c.picture << " " << c.property;
  variable(2) = 7;
  EXPECT_EQ(plus(optionWord(4), var(2), 2), 20) << "the picture number is resolved";
}

TEST_F(VariablePlusSourcesTest, AutotileInformationComesFromTheTopAutotileLayer) {
  // Layer 0 holds autotile 3 everywhere, layer 1 autotile 5 at (2, 1),
  // layer 2 a chip there.
  for (auto& column : mapState.mapData.layers[0]) std::fill(column.begin(), column.end(), 400000);
  mapState.mapData.layers[1][2][1] = 600000;
  mapState.mapData.layers[2][2][1] = 7;
  gameBasicData.shortSettings[gameSetting::dataVersion] = 230;
  gameBasicData.fileIsUtf8 = 1;
  // Without an autotile source the answer is -1. Codes 11, 14 and 16 then reach kinds 0, 3 and 5.
  EXPECT_EQ(position(11, 2, 1), -1) << "no renderer: nothing known";
  variablePlusSources.autotileInfo = answerAutotile;
  EXPECT_EQ(position(11, 2, 1), 100);
  EXPECT_EQ(askedAutotile.layer, 1);
  EXPECT_EQ(askedAutotile.fallback, 5);
  // Tile (2, 1) is asked for as (4, 2), in half units, from layer 1, the topmost layer holding an
  // autotile there.
  EXPECT_EQ(askedAutotile.x, 4);
  EXPECT_EQ(askedAutotile.y, 2);
  EXPECT_FALSE(askedAutotile.quarter);
  // The half-unit x of 1 is passed unchanged with quarter set. Layer 0 is used because layer 1
  // holds no autotile at that cell.
  EXPECT_EQ(position(14, 1, 3, true), 103);
  EXPECT_EQ(askedAutotile.layer, 0);
  EXPECT_EQ(askedAutotile.x, 1);
  EXPECT_TRUE(askedAutotile.quarter);
  EXPECT_EQ(position(16, 0, 0), 20);
  gameBasicData.shortSettings[gameSetting::dataVersion] = 229;
  EXPECT_EQ(position(16, 0, 0), -1) << "16-31 are not numbers of older data";
  for (auto& column : mapState.mapData.layers[0]) std::fill(column.begin(), column.end(), 5);
  askedAutotile = {};
  // A chip on every cell gives -1 without calling the source, as the untouched -9 kind confirms.
  EXPECT_EQ(position(12, 0, 0), -1) << "a chip is no autotile";
  EXPECT_EQ(askedAutotile.kind, -9);
}

TEST_F(VariablePlusSourcesTest, SpriteColumnsRowsAndCell) {
  addEvent({.id = 2, .x = 3, .y = 4});
  // Field 18 reads columns, field 19 reads rows and field 20 reads the cell. A tile graphic gives
  // 1 x 1, and a character without a sprite name gives 0.
  variablePlusSources.spriteCells = nullptr;
  EXPECT_EQ(character(2, 18), 0) << "no sprite";
  variablePlusSources.spriteCells = answerSprite;
  EXPECT_EQ(character(2, 18), 6);
  EXPECT_EQ(character(2, 19), 4);
  EXPECT_EQ(character(2, 20), 9);
  mapState.events[0].tileGraphic = 40;
  EXPECT_EQ(character(2, 18), 1);
  EXPECT_EQ(character(2, 19), 1);
  mapState.events[0].graphicName.clear();
  EXPECT_EQ(character(2, 19), 0) << "a character without a sprite";
}

TEST_F(VariablePlusTest, AutotileCodesAskTheScenesRenderer) {
  gameBasicData.shortSettings[gameSetting::dataVersion] = 230;
  gameBasicData.fileIsUtf8 = 1;
  mapState.mapData.layers[1][2][3] = 200000 + 1324;  // autotile index 1
  EXPECT_EQ(position(11, 2, 3), -1) << "no scene";
  MapRenderer renderer;
  renderer.autotileFrameCounts[0] = 3;
  renderer.animationFrame = 4;
  // liveMapRenderer is a global pointer, so it is restored after the cases.
  const MapRenderer* saved = liveMapRenderer;
  liveMapRenderer = &renderer;
  struct Case {
    int32_t code, x, y;
    bool half;
    int32_t value;
  };
  // Half units (5, 6) are tile (2, 3) in its top-right quarter, pattern row 3, giving 3 + 1. x =
  // 22 wraps to 2 on the 20-wide map. Code 15 gives 3 frames times 20.
  for (const Case& c : {Case{11, 2, 3, false, 1324 + 1111}, Case{11, 5, 6, true, 3 + 1}, Case{12, 2, 3, false, 2},
                        Case{13, 2, 3, false, 3}, Case{15, 2, 3, false, 60}, Case{16, 2, 3, false, 1},
                        Case{11, 1, 3, false, -1}, Case{11, 22, 3, false, 1324 + 1111}}) {
    EXPECT_EQ(position(c.code, c.x, c.y, c.half), c.value) << c.code << " at " << c.x << "," << c.y;
  }
  liveMapRenderer = saved;
}

}  // namespace
