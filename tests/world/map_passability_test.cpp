// Passability of the map's tiles: each attribute bit, both step units, the
// column parity of half-tile positions, the map edges and looping maps.

#include <gtest/gtest.h>

#include <random>

#include "world/world_units.h"
#include "world_fixture.h"

namespace {

// One row of the table below: a description, the attribute bits given to chip 'X', the arguments
// of the step test, whether the map loops, and the answer the step test must give.
struct PassCase {
  const char* what;
  int32_t bits;  // of the tile at tile (1, 1)
  int32_t x, y, direction, unit;
  bool loop;
  bool expected;
};

class MapPassabilityTest : public WorldTest {};

// The map is 4 x 3 tiles, so 8 x 6 half-tile positions. A position covers columns x and x + 1 of
// the foot row y + 1, and a column reads tile column / 2. For example, x = 3 covers columns 3 and
// 4, so X (tile 1) is the left column; x = 1 covers columns 1 and 2, so X is the right column. The
// far case 2'000'000'002 wraps to column 2, which is tile 1, where 0x0F blocks.
TEST_F(MapPassabilityTest, TileBitsUnitsParityAndEdges) {
  const PassCase cases[] = {
      {"right bit under the left column, even x", 0x04, 2, 1, 6, 1, false, false},
      {"right bit under the left column, odd x", 0x04, 3, 1, 6, 1, false, false},
      {"right bit under the right column, half steps", 0x04, 1, 1, 6, 1, false, true},
      {"right bit under the right column, whole steps", 0x04, 1, 1, 6, 2, false, false},
      {"left bit under the left column, even x", 0x02, 2, 1, 4, 1, false, false},
      {"left bit under the left column, odd x", 0x02, 3, 1, 4, 1, false, true},
      {"left bit under the right column, odd x", 0x02, 1, 1, 4, 1, false, false},
      {"down bit, odd row", 0x01, 2, 1, 2, 1, false, true},
      {"down bit, even row", 0x01, 2, 2, 2, 1, false, false},
      {"down bit, whole steps", 0x01, 2, 1, 2, 2, false, false},
      {"up bit, odd row", 0x08, 2, 1, 8, 1, false, false},
      {"up bit, even row", 0x08, 2, 2, 8, 1, false, true},
      {"a diagonal meets no side rule", 0x01, 2, 2, 3, 1, false, true},
      {"direction 1 tests no side", 0x01, 2, 2, 1, 1, false, true},
      {"direction 0 tests no side", 0x01, 2, 2, 0, 1, false, true},
      {"impassable in every direction", 0x0F, 2, 2, 0, 1, false, false},
      {"quarter: lower-right blocked, lower row", 0x21, 2, 2, 0, 1, false, false},
      {"quarter: lower-right blocked, upper row", 0x21, 2, 1, 0, 1, false, true},
      {"quarter: upper-left blocked, upper row", 0x28, 2, 1, 0, 1, false, false},
      {"quarter: any quarter with whole steps", 0x22, 2, 1, 0, 2, false, false},
      {"counter bit alone passes", 0x80, 2, 1, 0, 1, false, true},
      {"left edge", 0, -1, 1, 0, 1, false, false},
      {"right edge (the second column is outside)", 0, 7, 1, 0, 1, false, false},
      {"last column pair", 0, 6, 1, 0, 1, false, true},
      {"foot row below the map", 0, 2, 5, 0, 1, false, false},
      {"foot row above the map", 0, 2, -2, 0, 1, false, false},
      {"looping: left of the map wraps", 0, -1, 1, 0, 1, true, true},
      {"looping: far right wraps", 0, 7, 1, 0, 1, true, true},
      {"looping: a far coordinate takes one modulo", 0x0F, 2'000'000'002, 1, 0, 1, true, false},
  };
  // The map is rebuilt for every case, so one row's bits and looping never carry into the next.
  for (const PassCase& c : cases) {
    // c.loop is passed for both axes, so a looping case wraps horizontally and vertically alike.
    makeMap({"....", ".X..", "...."}, {{'X', c.bits}}, c.loop, c.loop);
    EXPECT_EQ(mapState.isTilePassableToward(c.x, c.y, c.direction, c.unit), c.expected) << c.what;
  }
}

// Chip X (0x0F) is the only chip on layer 0 at tile (1, 1). Chips F, T and B are stacked over it
// on layers 1 and 2 to show which layer's attributes answer.
TEST_F(MapPassabilityTest, LayersDecideFromTheTop) {
  makeMap({"....", ".X..", "...."}, {{'X', 0x0F}, {'T', 0x200}, {'B', 0x10}, {'F', 0}});
  // An empty cell of an upper layer lets the layer below decide.
  EXPECT_FALSE(mapState.isTilePassableToward(2, 1, 0, 1));
  putTile(2, 1, 1, 'F');
  EXPECT_TRUE(mapState.isTilePassableToward(2, 1, 0, 1));
  putTile(2, 1, 1, 'T');
  EXPECT_FALSE(mapState.isTilePassableToward(2, 1, 0, 1)) << "transparent: layer 0 decides";
  putTile(1, 1, 1, 'F');
  EXPECT_TRUE(mapState.isTilePassableToward(2, 1, 0, 1)) << "transparent: layer 1 decides";
  // Bit 0x10 hands the choice down for the position test only.
  putTile(2, 1, 1, 'B');
  putTile(1, 1, 1, static_cast<char>(0));
  // The cell is set straight to kEmptyTileId so that layer 1 holds no chip under B.
  mapState.mapData.layers[1][1][1] = kEmptyTileId;
  EXPECT_TRUE(mapState.isTilePassableToward(2, 1, 0, 1));
  EXPECT_FALSE(mapState.isPositionPassable(2, 2));
  // A tile beyond the attribute table blocks.
  mapState.mapData.layers[2][1][1] = 500;
  EXPECT_FALSE(mapState.isTilePassableToward(2, 1, 0, 1));
}

// The step test read the plain way, column by column and layer by layer,
// as a reference for the test the step code runs.
bool referencePassable(int32_t x, int32_t y, int32_t direction, int32_t unit) {
  const MapData& map = mapState.mapData;
  // Sizes are counted in half tiles, with a negative size taken as 0. The int64 arithmetic keeps x
  // + 1 and the doubling clear of int32 overflow.
  const int64_t halfW = 2 * int64_t{std::max(0, map.header.width)}, halfH = 2 * int64_t{std::max(0, map.header.height)};
  const int64_t footY = int64_t{y} + 1;
  // Without looping, the second column x + 1 must also lie inside, hence the halfW - 1 bound.
  if (!mapState.loopX && (x < 0 || x >= halfW - 1)) return false;
  if (!mapState.loopY && (footY < 0 || footY >= halfH)) return false;
  // This check runs after the edge checks, so an empty looping map also blocks, and wrapInto is
  // never given a size of 0.
  if (halfW <= 0 || halfH <= 0) return false;
  auto indexAt = [&](int layer, int64_t column, int64_t row) -> int32_t {
    // The wrapped column and row are halved into a tile cell. A missing layer, a column past the
    // layer, or a column with too few rows gives -1, and -1 blocks.
    const auto c = static_cast<size_t>(wrapInto(column, halfW) / 2), r = static_cast<size_t>(wrapInto(row, halfH) / 2);
    if (static_cast<size_t>(layer) >= map.layers.size() || c >= map.layers[layer].size() ||
        r >= map.layers[layer][c].size())
      return -1;
    const int32_t tile = map.layers[layer][c][r];
    // Codes of 100000 and up give tile / 100000 - 1, so 200000 reads index 1 and 300000 reads
    // index 2. Lower codes are shifted by 32. Index 0 is treated as an empty cell below.
    return tile >= 100000 ? tile / 100000 - 1 : tile + 32;
  };
  auto blocks = [&](int32_t a, int64_t column) {
    const int64_t px = column % 2, py = footY % 2;
    // On a quarter chip, whole steps block only when all four side bits are set. Half steps test
    // the one quarter the position falls in: px 0 with py 1 tests left, px 0 with py 0 tests up,
    // px 1 with py 0 tests right, and px 1 with py 1 tests down.
    if (a & kTileQuarter) {
      if (unit == 2) return (a & kTileImpassable) != 0;
      return (px == 0 && ((py == 1 && (a & kTileBlockLeft)) || (py == 0 && (a & kTileBlockUp)))) ||
             (px == 1 && ((py == 0 && (a & kTileBlockRight)) || (py == 1 && (a & kTileBlockDown))));
    }
    const bool left = column == x;
    const int64_t xp = x % 2;
    const int32_t side = direction == 2   ? kTileBlockDown
                         : direction == 4 ? kTileBlockLeft
                         : direction == 6 ? kTileBlockRight
                         : direction == 8 ? kTileBlockUp
                                          : 0;
    // With an odd x, the two columns lie on different tiles. A right bit under the left column, or
    // a left bit under the right column, blocks a move toward that side.
    if (direction == 6 && left && (a & kTileBlockRight) && xp == 1) return true;
    if (direction == 4 && !left && (a & kTileBlockLeft) && xp == 1) return true;
    // With half steps, a side bit blocks only in these parities: left or right on the left column
    // at an even x, down at an even y, up at an odd y.
    if (unit == 1 && (a & side) &&
        ((direction == 6 && left && xp == 0) || (direction == 4 && left && xp == 0) ||
         (direction == 2 && y % 2 == 0) || (direction == 8 && y % 2 == 1)))
      return true;
    // Whole steps block on the direction's side bit wherever it is. Directions other than 2, 4, 6
    // and 8 have side 0, so only the full impassable mask can block them.
    if (unit == 2 && (a & side)) return true;
    return (a & kTileImpassable) == kTileImpassable;
  };
  for (int64_t column : {int64_t{x}, int64_t{x} + 1}) {
    for (int layer = 2; layer >= 0; --layer) {
      int32_t index = indexAt(layer, column, footY);
      while (index == 0 && layer > 0) index = indexAt(--layer, column, footY);
      if (index < 0 || static_cast<size_t>(index) >= mapState.tileAttributes.size()) return false;
      const int32_t a = mapState.tileAttributes[static_cast<size_t>(index)];
      if (blocks(a, column)) return false;
      // A transparent chip lets the layer below be tested too, so both layers must pass. Any other
      // chip ends this column's test.
      if (!(a & kTileTransparent)) break;
    }
  }
  return true;
}

TEST_F(MapPassabilityTest, RandomLayersMatchTheLayerByLayerReading) {
  // Codes of every kind: empty, chips with attributes of each kind (sides,
  // quarters, transparent over either), the high codes, and indices past
  // the attribute table.
  const int32_t codes[] = {kEmptyTileId, kEmptyTileId, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h',
                           200000,       300000,       500, -40};
  const std::map<char, int32_t> attributes = {{'a', 0},     {'b', 0x01},  {'c', 0x06},  {'d', 0x0F}, {'e', 0x29},
                                              {'f', 0x200}, {'g', 0x208}, {'h', 0x224}, {'i', 0x80}};
  // The fixed seed makes every run draw the same maps, so a failure can be reproduced.
  std::mt19937 rng(57);
  int tested = 0, passed = 0;
  for (int map = 0; map < 60; ++map) {
    // Looping is set on x when map % 3 == 1 and on y when map % 4 == 2, so all four combinations
    // occur; map 10, for example, loops on both axes.
    makeMap({"iiii", "iiii", "iiii"}, attributes, map % 3 == 1, map % 4 == 2);
    // These are the attribute indices the high codes read, as the reference maps them.
    mapState.tileAttributes[1] = 0x0F;  // code 200000
    mapState.tileAttributes[2] = 0x200;  // code 300000
    for (auto& layer : mapState.mapData.layers)
      for (auto& column : layer)
        for (int32_t& cell : column) cell = codes[rng() % std::size(codes)];
    // A layer whose column holds fewer rows than the map.
    if (map % 5 == 0) mapState.mapData.layers[rng() % 3][rng() % 4].resize(rng() % 3);
    // The ranges reach past every edge of the 8 x 6 half-tile grid.
    for (int32_t x = -3; x <= 9; ++x)
      for (int32_t y = -3; y <= 6; ++y)
        for (int32_t direction : {0, 1, 2, 3, 4, 6, 7, 8, 9})
          for (int32_t unit : {1, 2}) {
            const bool expected = referencePassable(x, y, direction, unit);
            // ASSERT stops at the first mismatch, which keeps one broken map from flooding the
            // log.
            ASSERT_EQ(mapState.isTilePassableToward(x, y, direction, unit), expected)
                << "map " << map << " at " << x << "," << y << " toward " << direction << " unit " << unit;
            ++tested;
            passed += expected;
          }
  }
  // Both answers come up often enough to mean something.
  EXPECT_GT(passed, tested / 10);
  EXPECT_LT(passed, tested * 9 / 10);
}

// Both looping and non-looping maps with no cells are checked, including coordinates near the
// int32 limits.
TEST_F(MapPassabilityTest, AMapWithoutCellsGivesTheNoCellAnswers) {
  for (bool loop : {false, true}) {
    makeMap({}, {}, loop, loop);
    EXPECT_EQ(mapState.getTileIndexAt(0, 0, 0), -1);
    EXPECT_EQ(mapState.getTileIndexAt(-2'000'000'000, 2'000'000'000, 2), -1);
    EXPECT_FALSE(mapState.isTilePassableToward(0, 0, 2, 1));
    EXPECT_FALSE(mapState.isPositionPassable(5, 5));
    EXPECT_FALSE(mapState.isCounterAt(0, 0));
    EXPECT_EQ(mapState.getTileTagAt(0, 0), 0);
    EXPECT_FALSE(player.canPass(0, 0, 6));
  }
}

TEST_F(MapPassabilityTest, CountersAndTags) {
  makeMap({"....", ".C..", "...."}, {{'C', 0x80}});
  EXPECT_TRUE(mapState.isCounterAt(2, 1));
  EXPECT_TRUE(mapState.isCounterAt(4, 2));
  EXPECT_FALSE(mapState.isCounterAt(6, 0));
  mapState.mapId = -1;
  EXPECT_FALSE(mapState.isCounterAt(2, 1)) << "no map";
  mapState.mapId = 0;
  // Tags are indexed by chip code + 32, the same shift the step test applies to low codes.
  mapState.tileTags[32 + 'C'] = 7;
  mapState.tileTags[32 + 'D'] = 3;
  putTile(2, 1, 1, 'D');
  mapState.tileTags[32 + 'D'] = 0;
  // A tag of 0 on the top chip lets the tag of the chip below show. Once D has a tag of its own
  // (3), the top tag wins.
  EXPECT_EQ(mapState.getTileTagAt(2, 1), 7) << "layer 2 has tag 0 on both cells";
  mapState.tileTags[32 + 'D'] = 3;
  EXPECT_EQ(mapState.getTileTagAt(2, 1), 3);
}

}  // namespace
