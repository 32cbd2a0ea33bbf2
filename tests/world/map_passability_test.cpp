// Passability of the map's tiles: each attribute bit, both step units, the
// column parity of half-tile positions, the map edges and looping maps.

#include <gtest/gtest.h>

#include "world_fixture.h"

namespace {

struct PassCase {
  const char* what;
  int32_t bits;  // of the tile at tile (1, 1)
  int32_t x, y, direction, unit;
  bool loop;
  bool expected;
};

class MapPassabilityTest : public WorldTest {};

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
  for (const PassCase& c : cases) {
    makeMap({"....", ".X..", "...."}, {{'X', c.bits}}, c.loop, c.loop);
    EXPECT_EQ(mapState.isTilePassableToward(c.x, c.y, c.direction, c.unit), c.expected) << c.what;
  }
}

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
  mapState.mapData.layers[1][1][1] = kEmptyTileId;
  EXPECT_TRUE(mapState.isTilePassableToward(2, 1, 0, 1));
  EXPECT_FALSE(mapState.isPositionPassable(2, 2));
  // A tile beyond the attribute table blocks.
  mapState.mapData.layers[2][1][1] = 500;
  EXPECT_FALSE(mapState.isTilePassableToward(2, 1, 0, 1));
}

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
  mapState.tileTags[32 + 'C'] = 7;
  mapState.tileTags[32 + 'D'] = 3;
  putTile(2, 1, 1, 'D');
  mapState.tileTags[32 + 'D'] = 0;
  EXPECT_EQ(mapState.getTileTagAt(2, 1), 7) << "layer 2 has tag 0 on both cells";
  mapState.tileTags[32 + 'D'] = 3;
  EXPECT_EQ(mapState.getTileTagAt(2, 1), 3);
}

}  // namespace
