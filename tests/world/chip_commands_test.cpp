// Map chips: the chip-number rules, the chip change with its autotile
// corner codes, and the chip attribute and tileset settings.

#include <gtest/gtest.h>

#include <array>

#include "data/game_basic_data.h"
#include "state/screen_state.h"
#include "world/chip_numbers.h"
#include "world/world_commands.h"
#include "world_fixture.h"

namespace {

using script::var;

// Command codes passed to ScriptBuilder::add: kChange fills a rectangle of map cells, kChipSetting
// writes one chip attribute and kTileSet switches the tileset.
constexpr int32_t kChange = 242;
constexpr int32_t kChipSetting = 240;
constexpr int32_t kTileSet = 241;
// makeMap stores each '.' character as-is, so any cell that no command touched still equals this
// value.
constexpr int32_t kFloorCell = '.';

// chipNumberFromVariable reads both settings: the data version and whether the file is UTF-8
// decide whether a variable's chip number is moved up.
void setDataVersion(int32_t version, bool utf8) {
  gameBasicData.shortSettings[gameSetting::dataVersion] = static_cast<int16_t>(version);
  gameBasicData.fileIsUtf8 = utf8 ? 1 : 0;
}

class ChipCommandTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    makeMap(std::vector<std::string>(5, std::string(5, '.')));
  }
  // The layers are indexed layer, then x, then y, so cell(2, 1) is column 2 of row 1.
  static int32_t cell(int x, int y, int layer = 0) {
    return mapState.mapData.layers[static_cast<size_t>(layer)][static_cast<size_t>(x)][static_cast<size_t>(y)];
  }
  // The arguments are layer, x, y, width, height and chip, in that order; script layer 1 is stored
  // in layers[0].
  void change(std::vector<int32_t> args) { runScript(ScriptBuilder().add(kChange, std::move(args))); }
};

TEST_F(ChipCommandTest, LiteralChipNumbersFollowTheConversionTable) {
  struct Case {
    int32_t n, c;
    bool reported;
  };
  // Literals 0 to 7 keep their value, 8 becomes 32, and -11 and -34 become 8 and 31. The values
  // -5, -1 and -35 each produce exactly one report and fall back to chip 0.
  for (const Case& c : {Case{7, 7, false}, Case{0, 0, false}, Case{8, 32, false}, Case{-11, 8, false},
                        Case{-34, 31, false}, Case{-5, 0, true}, Case{-1, 0, true}, Case{-35, 0, true}}) {
    reports().clear();
    EXPECT_EQ(convertChipNumber(c.n), c.c) << c.n;
    EXPECT_EQ(reports().size(), c.reported ? 1u : 0u) << c.n;
  }
}

TEST_F(ChipCommandTest, ChipNumbersFromVariablesMoveUpUnlessTheGameIsNewAndUtf8) {
  struct Case {
    int32_t version;
    bool utf8;
    int32_t value, c;
  };
  // With version 229, or without UTF-8, 20 becomes 36 and 16 becomes 32 while 15 stays 15. Only
  // version 230 with UTF-8 keeps 20 unchanged.
  for (const Case& c : {Case{229, true, 20, 36}, Case{230, false, 20, 36}, Case{230, true, 20, 20},
                        Case{229, false, 15, 15}, Case{229, false, 16, 32}}) {
    setDataVersion(c.version, c.utf8);
    EXPECT_EQ(chipNumberFromVariable(c.value), c.c) << c.version << " " << c.value;
  }
}

TEST_F(ChipCommandTest, CornerCodesFoldTheNeighbourMatches) {
  struct Case {
    uint8_t flags[9];
    int32_t code;
  };
  const Case cases[] = {
      {{0, 0, 0, 0, 1, 0, 0, 0, 0}, 0},    {{1, 1, 1, 1, 1, 1, 1, 1, 1}, 4444},
      {{0, 1, 0, 1, 1, 1, 0, 1, 0}, 3333}, {{0, 0, 0, 0, 1, 1, 0, 1, 1}, 214},
      {{0, 1, 0, 0, 1, 0, 0, 0, 0}, 1100},
  };
  // Each case folds nine match flags into a code of up to four digits. The single flag at index 4
  // gives 0, all nine give 4444, and flags 4, 5, 7 and 8 give 214.
  for (const Case& c : cases) EXPECT_EQ(chipOptionsToCode(c.flags), c.code);
}

TEST_F(ChipCommandTest, AnAutotileFillJoinsItsEdges) {
  change({1, 1, 1, 3, 3, 3});  // autotile 3: kind 4
  // Each autotile cell stores its kind times 100000 plus its corner code. The top-left corner,
  // which matches only right, below and below-right, gets 214. The centre, surrounded on all
  // sides, gets 4444.
  EXPECT_EQ(cell(1, 1), 400214);
  EXPECT_EQ(cell(2, 1), 402244);
  EXPECT_EQ(cell(2, 2), 404444);
  EXPECT_EQ(cell(3, 3), 404120);
  EXPECT_EQ(cell(0, 0), kFloorCell);
  EXPECT_EQ(cell(4, 4), kFloorCell);
}

TEST_F(ChipCommandTest, RectanglesAreClippedAndPlacedByTheirTopLeftCell) {
  struct Case {
    std::vector<int32_t> args;  // layer x y w h chip
    std::vector<std::array<int, 3>> changed;  // x y layer now holding ordinary chip 1
    const char* what;
  };
  const Case cases[] = {
      {{1, 3, 0, 5, 1, 9}, {{3, 0, 0}, {4, 0, 0}}, "clipped at the right edge"},
      {{2, 0, 4, 1, 9, 9}, {{0, 4, 1}}, "clipped at the bottom on layer 2"},
      {{1, 5, 0, 1, 1, 9}, {}, "starting right of the map"},
      {{1, -1, 0, 3, 1, 9}, {}, "starting left of the map"},
      {{4, 0, 0, 1, 1, 9}, {}, "layer 4"},
      {{1, 0, 0, -3, 2, 9}, {}, "negative width"},
  };
  // The map is rebuilt for every case so that changes from earlier cases are not counted again.
  for (const Case& c : cases) {
    makeMap(std::vector<std::string>(5, std::string(5, '.')));
    const auto before = mapState.mapData.layers;
    change(c.args);
    int changedCells = 0;
    // All three layers are compared with the snapshot, so a write to the wrong layer shows up as
    // an extra changed cell.
    for (int layer = 0; layer < 3; ++layer)
      for (int x = 0; x < 5; ++x)
        for (int y = 0; y < 5; ++y)
          if (cell(x, y, layer) != before[static_cast<size_t>(layer)][static_cast<size_t>(x)][static_cast<size_t>(y)])
            ++changedCells;
    EXPECT_EQ(changedCells, static_cast<int>(c.changed.size())) << c.what;
    for (auto [x, y, layer] : c.changed) EXPECT_EQ(cell(x, y, layer), 1) << c.what;
  }
}

TEST_F(ChipCommandTest, LiteralChipEightFillsTheFirstOrdinaryChip) {
  // A width of 2 from x = 1 covers x = 1 and 2; literal 8 is stored as 0.
  change({1, 1, 1, 2, 1, 8});
  EXPECT_EQ(cell(1, 1), 0);
  EXPECT_EQ(cell(2, 1), 0);
  EXPECT_EQ(cell(3, 1), kFloorCell);
}

TEST_F(ChipCommandTest, AnEmptyRectangleStillJoinsTheAutotilesAroundIt) {
  mapState.mapData.layers[0][2][2] = 404444;
  mapState.mapData.layers[0][3][2] = 404444;
  // With width and height 0, nothing is filled, yet (2, 2) gets its corners recomputed against its
  // neighbours. Its kind 4 is kept rather than taking chip 3.
  change({1, 2, 2, 0, 0, 3});
  EXPECT_EQ(cell(2, 2), 400202);
  EXPECT_EQ(cell(3, 2), 404444) << "outside the grown area";
}

TEST_F(ChipCommandTest, TheMapEdgeCountsAsTheSameAutotile) {
  makeMap({"."});
  // On a one-cell map every neighbour lies off the map and counts as a match, giving code 4444.
  change({1, 0, 0, 1, 1, 5});
  EXPECT_EQ(cell(0, 0), 604444);
}

TEST_F(ChipCommandTest, AChipPastTheAttributeTableChangesNothing) {
  // Version 230 with UTF-8 passes the variable's value through unchanged, so both the table size
  // and -1 fall outside the attribute table. Unlike a literal -1, neither of them is reported.
  setDataVersion(230, true);
  variable(1) = static_cast<int32_t>(mapState.tileAttributes.size());
  change({1, 0, 0, 2, 2, var(1)});
  variable(1) = -1;
  change({1, 0, 0, 2, 2, var(1)});
  EXPECT_EQ(cell(0, 0), kFloorCell);
  EXPECT_EQ(cell(1, 1), kFloorCell);
  EXPECT_TRUE(reports().empty());
}

TEST_F(ChipCommandTest, ChipSettingWritesAttributesAndRestoresThem) {
  const auto loaded = mapState.tileAttributes;
  // The copy made here is what the large negative chip number at the end puts back.
  mapState.loadedTileAttributes = loaded;
  setDataVersion(229, false);
  variable(1) = 20;
  runScript(ScriptBuilder()
                .add(kChipSetting, {8, 0x0F})           // literal 8: chip 32
                .add(kChipSetting, {var(1), 0x80})      // variable 20: chip 36
                .add(kChipSetting, {-1, 0x0F})          // literal -1: reported, chip 0
                .add(kChipSetting, {var(2), 0x0F}));    // variable 0: chip 0
  EXPECT_EQ(mapState.tileAttributes[32], 0x0F);
  EXPECT_EQ(mapState.tileAttributes[36], 0x80);
  EXPECT_EQ(mapState.tileAttributes[0], 0x0F);
  EXPECT_EQ(screenState.tilesetRefreshRequest, 1);
  variable(3) = 100'000;
  runScript(ScriptBuilder().add(kChipSetting, {var(3), 1}));  // past the table: nothing
  EXPECT_EQ(mapState.tileAttributes.size(), loaded.size());
  // A literal of -1000000 does not set any chip. Instead it restores the whole table from
  // loadedTileAttributes, undoing the writes above.
  runScript(ScriptBuilder().add(kChipSetting, {-1'000'000, 0}));
  EXPECT_EQ(mapState.tileAttributes, loaded);
}

TEST_F(ChipCommandTest, WholeChipDrawingShiftsTheChipSettingByOne) {
  // In mode 1 the same literal 8 writes chip 33 instead of 32.
  systemState.tileGraphicsMode = 1;
  runScript(ScriptBuilder().add(kChipSetting, {8, 0x0F}));
  EXPECT_EQ(mapState.tileAttributes[33], 0x0F);
  EXPECT_EQ(mapState.tileAttributes[32], 0);
}

TEST_F(ChipCommandTest, TheTilesetChangesOnlyToAnExistingOne) {
  TileSet other;
  other.imageNames[0] = "base.png";
  other.imageNames[31] = "auto31.png";
  other.tileAttributes.assign(40, 0x0F);
  // Only indices 0 and 1 exist, so 2 is refused and the 160-entry table stays. Index 1 selects
  // other.
  mapState.tileSets = {TileSet(), other};
  runScript(ScriptBuilder().add(kTileSet, {2}));
  EXPECT_EQ(mapState.tileAttributes.size(), 160u) << "no tileset 2";
  EXPECT_EQ(screenState.spriteReloadRequest, 0);
  runScript(ScriptBuilder().add(kTileSet, {1}));
  EXPECT_EQ(mapState.baseImageName, "base.png");
  // Image 0 becomes the base image, and image 31 lands at autotile index 30.
  EXPECT_EQ(mapState.autotileImageNames[30], "auto31.png");
  EXPECT_EQ(mapState.tileAttributes, other.tileAttributes);
  EXPECT_EQ(mapState.loadedTileAttributes, other.tileAttributes);
  EXPECT_EQ(screenState.spriteReloadRequest, 1);
  EXPECT_EQ(screenState.tilesetRefreshRequest, 1);
}

}  // namespace
