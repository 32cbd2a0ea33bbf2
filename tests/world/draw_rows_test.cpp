#include "world/draw_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct Placement {
  int list;
  int bucket;
  int32_t item;
};

struct OrderCase {
  std::string name;
  int32_t tileSize;
  int32_t subRowHeight;
  int32_t mapHeight;
  bool loopY;
  int32_t scrollY;
  std::vector<Placement> placements;
  std::vector<int32_t> expected;  // up to and including the end item
};

std::vector<int32_t> drawOrder(const OrderCase& c) {
  DrawRows rows;
  rows.tileSize = c.tileSize;
  rows.subRowHeight = c.subRowHeight;
  rows.bucketsPerTile = c.tileSize / c.subRowHeight;
  rows.screenRows = 15;
  rows.mapHeight = c.mapHeight;
  rows.loopY = c.loopY;
  clearDrawRows(rows, rows.bucketsPerTile * (c.mapHeight + 1));
  for (const Placement& p : c.placements) rows.lists[p.list][p.bucket].push_back(p.item);
  std::vector<int32_t> order;
  for (int guard = 0; guard < 1000; ++guard) {
    order.push_back(nextDrawItem(rows, c.scrollY));
    if (order.back() == kEndOfDrawItems) break;
  }
  return order;
}

TEST(DrawRowsTest, ItemsComeInListBucketAndTileRowOrder) {
  const std::vector<OrderCase> cases = {
      // Passed-through characters come first, characters above all last;
      // a shared sub-row keeps the order characters were added in; with
      // 32-pixel tiles a tile row follows every 8th bucket of list 1.
      {"lists and same sub-row",
       32, 4, 3, false, 0,
       {{2, 0, 7}, {1, 3, 1}, {1, 3, -15}, {1, 3, -10}, {1, 12, 2}, {0, 20, 5}},
       {5, -998, 1, -15, -10, -1000, 2, -1001, -1002, -1003, 7, kEndOfDrawItems}},
      // Scrolled by two sub-rows: the tile rows move to buckets 6, 14, 22, 30.
      {"scrolled phase",
       32, 4, 3, false, 8,
       {{1, 3, 1}, {1, 12, 2}},
       {1, -1000, 2, -1001, -1002, -1003, kEndOfDrawItems}},
      // 48-pixel tiles are 12 buckets tall.
      {"48-pixel tiles",
       48, 4, 1, false, 0,
       {{1, 11, 3}, {1, 12, 4}},
       {-998, 3, 4, -1000, -1001, kEndOfDrawItems}},
      // A looping map wraps the row above the top to its last row.
      {"looping map",
       32, 4, 3, true, 0,
       {},
       {-1002, -1000, -1001, -1002, -1003, kEndOfDrawItems}},
      {"no characters", 16, 2, 0, false, 0, {}, {-998, -1000, kEndOfDrawItems}},
  };
  for (const OrderCase& c : cases) EXPECT_EQ(drawOrder(c), c.expected) << c.name;
}

TEST(DrawRowsTest, TheScrollYIsHeldWithinTheMap) {
  struct Case {
    int32_t displayY;  // quarter pixels
    int32_t mapHeight;
    bool wholeChip;
    int32_t expected;
  };
  // 16-pixel tiles, a 48-pixel screen.
  const Case cases[] = {
      {4 * 40, 20, false, 40},
      {4 * (320 + 40), 20, false, 40},   // one map height down
      {-4 * 40, 20, false, 280},         // above the top: from the bottom
      {4 * 280, 20, false, 280},
      {4 * 272, 20, true, 272},          // the last screenful starts at 272
      {4 * 280, 20, true, -40},          // past it: above the top
      {-4 * 40, 20, true, -40},          // above the top stays there
      {4 * 40, 2, true, -24},            // a map lower than the screen
      {4 * 40, 0, false, 40},            // no rows: nothing to hold it in
      {3, 20, false, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(drawScrollY(c.displayY, c.mapHeight, 16, 48, c.wholeChip), c.expected)
        << c.displayY << " " << c.mapHeight << " " << c.wholeChip;
}

TEST(DrawRowsTest, BucketsFarBelowTheScreenAreNotVisited) {
  DrawRows rows;
  rows.tileSize = 32;
  rows.subRowHeight = 4;
  rows.bucketsPerTile = 8;
  rows.screenRows = 15;
  rows.mapHeight = 500;
  clearDrawRows(rows, 8 * 501);
  const int32_t limit = (15 + 30) * 32 / 4;
  rows.lists[1][limit - 1].push_back(1);
  rows.lists[1][limit].push_back(2);
  std::vector<int32_t> characters;
  for (int32_t item = nextDrawItem(rows, 0); item != kEndOfDrawItems; item = nextDrawItem(rows, 0))
    if (item >= 0) characters.push_back(item);
  EXPECT_EQ(characters, std::vector<int32_t>{1});
}

}  // namespace

#include "world/game_player.h"
#include "world/map_state.h"
#include "world/world_fixture.h"

namespace {

class DrawRowsBuildTest : public WorldTest {
 protected:
  // The characters' items in the order the rows give them, tile rows and
  // followers left out.
  static std::vector<int32_t> characterOrder() {
    DrawRows rows;
    buildDrawRows(rows);
    std::vector<int32_t> order;
    for (int32_t item = nextDrawItem(rows, 0); item != kEndOfDrawItems; item = nextDrawItem(rows, 0))
      if (item >= 0 || item == kHeroDrawItem) order.push_back(item);
    return order;
  }
};

TEST_F(DrawRowsBuildTest, PassedThroughFirstThenByHeightThenAboveAll) {
  makeMap({".....", ".....", "....."});
  addEvent({.id = 1, .x = 1, .y = 2}).passThrough = 1;  // lowest on screen, still first
  addEvent({.id = 2, .x = 2, .y = 1});                   // the hero's row: added before the hero
  addEvent({.id = 3, .x = 3, .y = 0}).aboveAll = 1;      // highest on screen, still last
  addEvent({.id = 4, .x = 4, .y = 0});                   // above the hero's row
  placeHero(2, 2);
  EXPECT_EQ(characterOrder(), (std::vector<int32_t>{0, 3, 1, kHeroDrawItem, 2}));

  player.aboveAll = 1;
  EXPECT_EQ(characterOrder(), (std::vector<int32_t>{0, 3, 1, 2, kHeroDrawItem}))
      << "a hero above all comes after the ordinary characters, by height among the events above all";
}

}  // namespace

#include "state/system_state.h"
#include "world/tile_draw_range.h"

namespace {

// The whole-chip mode: the buckets start at the first row of the frame's
// tile draw range, which the lower tile pass has just computed.
class WholeChipDrawRowsTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    systemState.tileGraphicsMode = 1;
    tileSize = 16;
    gameBasicData.byteSettings[gameSetting::tileSizeSetting] = 16;  // 2-pixel sub-rows, 8 per tile
  }
  static void setFirstRow(int32_t firstRow) {
    TileDrawRange range = standardTileDrawRange(tileSize);
    range.firstRow = firstRow;
    storeTileDrawRange(range);
  }
  static std::vector<int32_t> order(DrawRows& rows, int32_t scrollY) {
    std::vector<int32_t> items;
    for (int32_t item = nextDrawItem(rows, scrollY); item != kEndOfDrawItems; item = nextDrawItem(rows, scrollY))
      items.push_back(item);
    return items;
  }
};

TEST_F(WholeChipDrawRowsTest, CharactersAboveTheScreenKeepTheirPlaceAmongTheTileRows) {
  makeMap(std::vector<std::string>(20, "...."));
  addEvent({.id = 1, .x = 1, .y = 3});  // two rows above the screen's top
  placeHero(4, 14);
  player.followers.clear();
  mapState.displayY = 5 * 16 * 4;  // the screen starts at map row 5
  setFirstRow(-11);
  DrawRows rows;
  buildDrawRows(rows);
  EXPECT_EQ(rows.bucketOffset, 11 * 8);
  const std::vector<int32_t> items = order(rows, 5 * 16);
  // The event comes between the tile rows of the rows above it and of its
  // own row, as on the screen.
  const auto event = std::find(items.begin(), items.end(), 0);
  ASSERT_NE(event, items.end());
  ASSERT_NE(event, items.begin());
  EXPECT_EQ(*(event - 1), kTileRowDrawItemBase - 2);
  EXPECT_EQ(*(event + 1), kTileRowDrawItemBase - 3);
  EXPECT_NE(std::find(items.begin(), items.end(), kHeroDrawItem), items.end());

  // The standard mode leaves a character above the screen out.
  systemState.tileGraphicsMode = 0;
  buildDrawRows(rows);
  const std::vector<int32_t> standard = order(rows, 5 * 16);
  EXPECT_EQ(std::find(standard.begin(), standard.end(), 0), standard.end());
}

TEST_F(WholeChipDrawRowsTest, TheFirstRowIsAtLeastOneAboveTheScreenAndIsWrittenBack) {
  makeMap({"..", ".."});
  struct Case {
    int32_t stored, offset, written;
  };
  // A zoom centre far off the screen lifts the first row far up; the rows
  // kept above the screen are bounded.
  for (const Case c : {Case{3, 8, -1}, Case{-1, 8, -1}, Case{-40, 320, -40},
                       Case{-2000000000, kMostRowsAboveScreen * 8, -2000000000}}) {
    setFirstRow(c.stored);
    DrawRows rows;
    buildDrawRows(rows);
    EXPECT_EQ(rows.bucketOffset, c.offset) << c.stored;
    EXPECT_EQ(loadTileDrawRange().firstRow, c.written) << c.stored;
    EXPECT_LE(rows.lists[1].size(), size_t(c.offset) + 8 * 3 + 2 * 8 + 1) << c.stored;
  }
}

TEST_F(WholeChipDrawRowsTest, ZoomedOutTheRowsReachAsFarDownAsTheScreenShows) {
  // 640 x 480 with 32-pixel tiles at zoom 25 about (320, 240): the screen
  // shows map rows down to about 37, far past the 45 tile rows of buckets
  // that the standard limit visits from the range's first row.
  tileSize = 32;
  gameBasicData.byteSettings[gameSetting::tileSizeSetting] = 32;
  makeMap(std::vector<std::string>(60, "...................."));
  addEvent({.id = 1, .x = 5, .y = 30});
  placeHero(2, 2);
  player.followers.clear();
  mapState.zoomPercent = 25;
  mapState.zoomCenterX = 320;
  mapState.zoomCenterY = 240;
  storeTileDrawRange(wholeChipTileDrawRange(32, 25, 320, 240));
  ASSERT_LT(loadTileDrawRange().firstRow, -30);
  DrawRows rows;
  buildDrawRows(rows);
  const std::vector<int32_t> items = order(rows, 0);
  EXPECT_NE(std::find(items.begin(), items.end(), 0), items.end());
  EXPECT_NE(std::find(items.begin(), items.end(), kTileRowDrawItemBase - 30), items.end());
}

}  // namespace
