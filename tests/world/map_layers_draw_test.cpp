// The three tile passes on a tiny screen, pixel by pixel: which layer each
// pass draws, autotile quarters over two animation frames, the edge of a
// looping map, the zoom about a centre, tiles that draw nothing and the
// end of the program on an invalid tile.

#include "tile_draw_fixture.h"

#include <memory>
#include <span>
#include <vector>

#include "i18n/format_message.h"
#include "i18n/translate.h"
#include "state/system_state.h"
#include "world/map_layer_cells.h"
#include "page_faults.h"

namespace {

constexpr uint32_t kRed = 0xE01010, kGreen = 0x10E010, kBlue = 0x1010E0;

// Chip c = look + 3 x priority. Look 0 fills the tile red, look 1 only its
// top-right quarter green, look 2 only its bottom-right quarter blue.
uint32_t lookPixel(int chip, int x, int y) {
  switch (chip % 3) {
    case 0: return 0xFF000000u | kRed;
    case 1: return x >= 8 && y < 8 ? 0xFF000000u | kGreen : 0u;
    default: return x >= 8 && y >= 8 ? 0xFF000000u | kBlue : 0u;
  }
}
int32_t chip(int look, int priority) { return look + 3 * priority; }

class PassOrderTest : public TileDrawTest {
 protected:
  void SetUp() override {
    TileDrawTest::SetUp();
    emptyMap(3, 3);
    baseImage("looks.png", 2, lookPixel);
    for (int c = 0; c < 9; ++c) {
      const int priority = c / 3;
      mapState.tileAttributes[32 + static_cast<size_t>(c)] = priority == 2 ? 0x10 : priority == 1 ? 0x100 : 0;
    }
  }
  // The colours of the four quarters of cell (x, y): top-left, top-right,
  // bottom-left, bottom-right.
  std::array<uint32_t, 4> quarters(int x, int y) const {
    const int px = x * kTile, py = y * kTile;
    return {pixel(px + 4, py + 4), pixel(px + 12, py + 4), pixel(px + 4, py + 12), pixel(px + 12, py + 12)};
  }

  struct Cell {
    int x, y;
    std::array<int32_t, 3> layers;
    // Quarters after pass 0, after pass 1 for the cell's row, after pass 2.
    std::array<uint32_t, 4> after[3];
  };
  // Puts the cells' chips on the map, then draws the three passes (pass 1
  // row by row), checking every cell's quarters after each.
  void drawPassesAndCheck(std::span<const Cell> cells) {
    for (const Cell& c : cells)
      for (int layer = 0; layer < 3; ++layer) put(layer, c.x, c.y, c.layers[static_cast<size_t>(layer)]);
    MapRenderer renderer;
    invalidateTileDrawRange();
    drawMapLayers(renderer, 0, -1);
    for (const Cell& c : cells) EXPECT_EQ(quarters(c.x, c.y), c.after[0]) << "pass 0, cell " << c.x << "," << c.y;
    for (int row = 0; row < 3; ++row) {
      drawMapLayers(renderer, 1, row);
      for (const Cell& c : cells) {
        const size_t stage = c.y <= row ? 1 : 0;
        EXPECT_EQ(quarters(c.x, c.y), c.after[stage]) << "pass 1 row " << row << ", cell " << c.x << "," << c.y;
      }
    }
    drawMapLayers(renderer, 2, -1);
    for (const Cell& c : cells) EXPECT_EQ(quarters(c.x, c.y), c.after[2]) << "pass 2, cell " << c.x << "," << c.y;
  }
};

TEST_F(PassOrderTest, EachPassDrawsTheLayersItsPriorityAllows) {
  constexpr int32_t E = 100000;
  const std::array<uint32_t, 4> red{kRed, kRed, kRed, kRed}, black{kBlack, kBlack, kBlack, kBlack};
  const Cell cells[] = {
      // Priorities 0, 1, 2: one layer per pass.
      {0, 0, {chip(0, 0), chip(1, 1), chip(2, 2)}, {red, {kRed, kGreen, kRed, kRed}, {kRed, kGreen, kRed, kBlue}}},
      // 0, 1, 0: layers 1 and 2 both wait for the row's pass.
      {1, 0, {chip(0, 0), chip(1, 1), chip(2, 0)}, {red, {kRed, kGreen, kRed, kBlue}, {kRed, kGreen, kRed, kBlue}}},
      // 2 on layer 0 holds the whole cell until the last pass.
      {2, 0, {chip(0, 2), chip(1, 0), chip(2, 0)}, {black, black, {kRed, kGreen, kRed, kBlue}}},
      // An empty autotile draws nothing and holds nothing.
      {0, 1, {E, chip(1, 0), E}, {{kBlack, kGreen, kBlack, kBlack}, {kBlack, kGreen, kBlack, kBlack},
                                  {kBlack, kGreen, kBlack, kBlack}}},
      {1, 1, {chip(0, 1), E, E}, {black, red, red}},
      // 0, 2, 0: the upper layers wait for pass 2 together.
      {0, 2, {chip(0, 0), chip(1, 2), chip(2, 0)}, {red, red, {kRed, kGreen, kRed, kBlue}}},
  };
  drawPassesAndCheck(cells);
  EXPECT_TRUE(reports().empty());
}

// Layers with nothing to show (no autotile image, a chip past the tileset)
// are passed over once and stay passed over: the layers above them still
// wait for their own passes, and are drawn once each.
TEST_F(PassOrderTest, LayersWithNothingToShowLeaveTheLaterLayersToTheirPasses) {
  constexpr int32_t E = 100000, Past = 9999;
  const std::array<uint32_t, 4> red{kRed, kRed, kRed, kRed}, black{kBlack, kBlack, kBlack, kBlack};
  const Cell cells[] = {
      {0, 0, {E, chip(1, 1), chip(2, 2)}, {black, {kBlack, kGreen, kBlack, kBlack}, {kBlack, kGreen, kBlack, kBlue}}},
      {1, 0, {chip(0, 0), E, chip(1, 2)}, {red, red, {kRed, kGreen, kRed, kRed}}},
      {2, 1, {Past, E, chip(2, 1)}, {black, {kBlack, kBlack, kBlack, kBlue}, {kBlack, kBlack, kBlack, kBlue}}},
      {1, 2, {E, Past, E}, {black, black, black}},
  };
  drawPassesAndCheck(cells);
  EXPECT_TRUE(reports().empty());
}

TEST_F(PassOrderTest, AttributeFlagsGiveThePriority) {
  struct Case {
    int32_t flags;
    uint8_t priority;
  };
  for (const Case c : {Case{0, 0}, Case{0x100, 1}, Case{0x10, 2}, Case{0x110, 2}, Case{0x0F, 0}, Case{0x20F, 0}}) {
    EXPECT_EQ(drawPriorityOf(c.flags), c.priority) << c.flags;
    mapState.tileAttributes[32] = c.flags;
    MapRenderer renderer;
    uint8_t read = 9;
    ASSERT_TRUE(drawPriorityAt(renderer, 32, read));
    EXPECT_EQ(read, c.priority) << c.flags;
  }
}

// The per-cell tables cover 200 x 200 cells, of which a screen shows a few
// hundred: a new renderer must not write them all (a page fault per 4 KiB
// of fresh memory), only the cells a frame draws. Counted in a child
// process, where every page written faults whether it was fresh or not.
TEST_F(PassOrderTest, ANewRendererTouchesNoneOfItsCellTables) {
  if (!kPageFaultsCountable) GTEST_SKIP() << "the sanitizer's shadow pages fault too";
  mapState.baseImageName.clear();  // no tileset to load: the tables alone
  auto warm = std::make_unique<MapRenderer>();
  const long faults = pageFaultsInChild([] { auto renderer = std::make_unique<MapRenderer>(); });
  ASSERT_GE(faults, 0);
  EXPECT_LT(faults, 30) << "the two tables are 80 pages";
}

// A renderer made again over an old one's tables (a map scene reset) draws
// each pass as a new renderer would, whatever the old one drew, even a
// later pass before the first.
TEST_F(PassOrderTest, ARendererOverAnOldOnesTablesDrawsAsANewOne) {
  put(0, 0, 0, chip(0, 0));
  put(1, 0, 0, chip(1, 1));
  put(2, 1, 1, chip(2, 2));
  for (const int32_t firstPass : {0, 1, 2}) {
    SCOPED_TRACE(firstPass);
    auto drawFrom = [&](MapRenderer& renderer) {
      kitSetDrawTarget(screen_);
      kitClearDrawTarget();
      invalidateTileDrawRange();
      for (int32_t pass = firstPass; pass <= 2; ++pass)
        for (int32_t row = pass == 1 ? -1 : 0; row <= (pass == 1 ? mapState.getMapHeight() : 0); ++row)
          drawMapLayers(renderer, pass, pass == 1 ? row : -1);
      std::vector<uint32_t> seen;
      for (int y = 0; y < 3 * kTile; y += 4)
        for (int x = 0; x < 3 * kTile; x += 4) seen.push_back(pixel(x, y));
      return seen;
    };
    MapRenderer fresh;
    const std::vector<uint32_t> expected = drawFrom(fresh);
    MapRenderer old;
    drawFrame(old);
    drawFrame(old);
    MapRenderer again(std::move(old.layerProgress));
    EXPECT_EQ(drawFrom(again), expected);
  }
}

TEST_F(PassOrderTest, ShakeMovesTheTilesInEveryPass) {
  put(0, 1, 1, chip(0, 0));
  put(1, 1, 1, chip(1, 1));
  mapState.shakeOffsetX = 3;
  MapRenderer renderer;
  drawFrame(renderer);
  // Tile (1, 1) now starts at pixel 19: the red of layer 0 and the green
  // quarter of layer 1, drawn in the later pass, both moved.
  EXPECT_EQ(pixel(18, 20), kBlack);
  EXPECT_EQ(pixel(19, 20), kRed);
  EXPECT_EQ(pixel(26, 20), kRed);
  EXPECT_EQ(pixel(27, 20), kGreen);
  EXPECT_EQ(pixel(34, 20), kGreen);
  EXPECT_EQ(pixel(35, 20), kBlack);
}

// Quarter cell (u, v) of the autotile image in its own colour.
uint32_t quarterColour(int u, int v) {
  return 0xFF000000u | static_cast<uint32_t>(0x20 + u * 0x30) << 16 | static_cast<uint32_t>(0x10 + v * 0x18) << 8 | 0x40u;
}

class AutotileDrawTest : public TileDrawTest {
 protected:
  void SetUp() override {
    TileDrawTest::SetUp();
    emptyMap(3, 3);
    // Two frames, five pattern rows.
    folder_.png("auto.png", 2 * kTile, 5 * kTile, [](int x, int y) { return quarterColour(x / 8, y / 8); });
    mapState.autotileImageNames[0] = "auto.png";
  }
};

TEST_F(AutotileDrawTest, FourQuartersFromTheirPatternRowsAtBothFrames) {
  // Autotile 2 (image 1): top-left from pattern row 1, top-right 3,
  // bottom-left 2, bottom-right 4.
  put(0, 1, 1, 2 * 100000 + 1324);
  MapRenderer renderer;
  struct Case {
    int32_t frameCounter;
    int frame;
  };
  for (const Case c : {Case{0, 0}, Case{19, 0}, Case{20, 1}, Case{59, 0}, Case{60, 1}}) {
    mapState.frameCounter = c.frameCounter;
    kitClearDrawTarget();
    drawFrame(renderer);
    const int f = c.frame;
    // The upper quarter of pattern row k is quarter row 2k, the lower 2k + 1;
    // frame f's left quarter is quarter column 2f, its right 2f + 1.
    EXPECT_EQ(pixel(16 + 3, 16 + 3), quarterColour(2 * f, 2 * 1) & 0xFFFFFF) << c.frameCounter;
    EXPECT_EQ(pixel(16 + 12, 16 + 3), quarterColour(2 * f + 1, 2 * 3) & 0xFFFFFF) << c.frameCounter;
    EXPECT_EQ(pixel(16 + 3, 16 + 12), quarterColour(2 * f, 2 * 2 + 1) & 0xFFFFFF) << c.frameCounter;
    EXPECT_EQ(pixel(16 + 12, 16 + 12), quarterColour(2 * f + 1, 2 * 4 + 1) & 0xFFFFFF) << c.frameCounter;
    EXPECT_EQ(pixel(16 + 7, 16 + 8), quarterColour(2 * f, 2 * 2 + 1) & 0xFFFFFF) << c.frameCounter;
    EXPECT_EQ(pixel(15, 16), kBlack);
  }
  EXPECT_TRUE(reports().empty());
}

TEST_F(AutotileDrawTest, TilesWithoutAnImageDrawNothing) {
  struct Case {
    int32_t tile;
    std::array<bool, 4> drawn;  // quarters
  };
  const Case cases[] = {
      {100000, {}},                        // the empty autotile
      {104444, {}},
      {3 * 100000 + 1111, {}},             // autotile 3: image 2 has no name
      {3300001, {}},                       // past every autotile image
      {2 * 100000 + 9000, {false, true, true, true}},  // pattern row 9 does not exist
      {99999, {}},                         // a chip past the base image (none here)
      {2 * 100000 + 1111, {true, true, true, true}},
  };
  for (const Case& c : cases) {
    put(0, 0, 0, c.tile);
    MapRenderer renderer;
    kitClearDrawTarget();
    drawFrame(renderer);
    const std::array<uint32_t, 4> seen{pixel(4, 4), pixel(12, 4), pixel(4, 12), pixel(12, 12)};
    for (size_t q = 0; q < 4; ++q) EXPECT_EQ(seen[q] != kBlack, c.drawn[q]) << c.tile << " quarter " << q;
  }
  EXPECT_TRUE(reports().empty());
  EXPECT_TRUE(endings().empty());
}

TEST_F(AutotileDrawTest, AnImageNarrowerThanATileCountsAsOneFrame) {
  folder_.png("thin.png", kTile / 2, 5 * kTile, [](int x, int y) { return quarterColour(x / 8, y / 8); });
  mapState.autotileImageNames[1] = "thin.png";
  put(0, 0, 0, 3 * 100000 + 0);
  mapState.frameCounter = 7 * 20;
  MapRenderer renderer;
  ASSERT_EQ(reports().size(), 1u);  // smaller than a tile by five
  EXPECT_EQ(renderer.autotileFrameCounts[1], 0);
  drawFrame(renderer);
  // Only the left quarters exist.
  EXPECT_EQ(pixel(4, 4), quarterColour(0, 0) & 0xFFFFFF);
  EXPECT_EQ(pixel(4, 12), quarterColour(0, 1) & 0xFFFFFF);
  EXPECT_EQ(pixel(12, 4), kBlack);
}

class ChipGridTest : public TileDrawTest {
 protected:
  // A w x h map whose cell (x, y) holds chip y * w + x in palette colour.
  void gridMap(int w, int h, bool loopX = false, bool loopY = false) {
    emptyMap(w, h);
    baseImage("grid.png", 2, [](int c, int, int) { return paletteColour(c); });
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) put(0, x, y, y * w + x);
    mapState.loopX = loopX ? 1 : 0;
    mapState.loopY = loopY ? 1 : 0;
  }
  static uint32_t cellColour(int w, int x, int y) { return paletteColour(y * w + x) & 0xFFFFFF; }
};

TEST_F(ChipGridTest, ALoopingMapShowsItsLastColumnLeftOfItsFirst) {
  struct Case {
    bool loopX, loopY;
    int32_t displayX, displayY;
    int px, py;
    int cellX, cellY;  // -1: nothing
  };
  const Case cases[] = {
      {true, false, -16, 0, 8, 8, 3, 0},   {true, false, -16, 0, 24, 8, 0, 0},
      {true, false, -4, 0, 2, 20, 3, 1},   {true, false, -4, 0, 4, 20, 0, 1},
      {false, false, -16, 0, 8, 8, -1, -1}, {false, false, -4, 0, 2, 20, -1, -1},
      {false, true, 0, -16, 8, 8, 0, 2},   {true, true, -16, -16, 8, 8, 3, 2},
      {true, false, -16 - 4 * 16 * 50, 0, 8, 8, 3, 0},
  };
  for (const Case& c : cases) {
    gridMap(4, 3, c.loopX, c.loopY);
    MapRenderer renderer;
    kitClearDrawTarget();
    drawFrame(renderer, c.displayX, c.displayY);
    const uint32_t expected = c.cellX < 0 ? kBlack : cellColour(4, c.cellX, c.cellY);
    EXPECT_EQ(pixel(c.px, c.py), expected) << c.loopX << c.loopY << " " << c.displayX << "," << c.displayY;
  }
}

TEST_F(ChipGridTest, Zoom200MovesEveryCornerAwayFromTheCentre) {
  gridMap(4, 3);
  mapState.zoomPercent = 200;
  mapState.zoomCenterX = 32;
  mapState.zoomCenterY = 24;
  for (int smoothing : {0, 1}) {
    systemState.systemValue122 = smoothing;
    MapRenderer renderer;
    kitClearDrawTarget();
    drawFrame(renderer);
    // p' = p + (p - centre): logical x lands on 2x - 32, y on 2y - 24, so
    // screen pixel (X, Y) shows cell ((X + 32) / 32, (Y + 24) / 32).
    for (int y : {0, 7, 8, 23, 24, 39, 40, 47})
      for (int x : {0, 31, 32, 63})
        EXPECT_EQ(pixel(x, y), cellColour(4, (x + 32) / 32, (y + 24) / 32)) << x << "," << y << " " << smoothing;
  }
  // The corner at the centre stays where it was.
  EXPECT_EQ(pixel(32, 24), cellColour(4, 2, 1));
  EXPECT_EQ(pixel(31, 23), cellColour(4, 1, 1));
  EXPECT_EQ(pixel(31, 7), cellColour(4, 1, 0));
}

TEST_F(ChipGridTest, NothingIsDrawnWithoutAZoomOrAMap) {
  struct Case {
    int32_t zoom, width, height, tile;
  };
  for (const Case c : {Case{0, 4, 3, 16}, Case{-50, 4, 3, 16}, Case{100, 4, 0, 16}, Case{100, 0, 3, 16},
                       Case{100, 4, 3, 0}}) {
    gridMap(4, 3);
    mapState.zoomPercent = c.zoom;
    mapState.mapData.header.width = c.width;
    mapState.mapData.header.height = c.height;
    MapRenderer renderer;
    tileSize = c.tile;
    kitClearDrawTarget();
    drawFrame(renderer, 5, -7);
    tileSize = kTile;
    for (int y = 0; y < kScreenH; y += 5)
      for (int x = 0; x < kScreenW; x += 5) ASSERT_EQ(pixel(x, y), kBlack) << c.zoom << " " << c.height;
  }
}

TEST_F(ChipGridTest, AChipPastThePriorityTableDrawsNothing) {
  gridMap(4, 3);
  MapRenderer renderer;
  renderer.drawPriority.resize(32 + 5);  // chips 0 to 4 keep their entries
  drawFrame(renderer);
  EXPECT_EQ(pixel(8, 8), cellColour(4, 0, 0));
  EXPECT_EQ(pixel(8, 24), cellColour(4, 0, 1));  // chip 4
  EXPECT_EQ(pixel(24, 24), kBlack);              // chip 5
}

TEST_F(ChipGridTest, AnInvalidTileIsReportedAndEndsTheProgram) {
  gridMap(4, 3);
  put(1, 2, 1, -1);
  MapRenderer renderer;
  drawFrame(renderer);
  ASSERT_FALSE(reports().empty());
  EXPECT_EQ(reports()[0].line1, translateUtf8(u"【エラー】"));
  EXPECT_EQ(reports()[0].line2,
            translateUtf8(u"存在しないタイル番号でマップを表示しています、指定箇所を今使用中のチップで上書きしてください"));
  EXPECT_EQ(reports()[0].line3,
            formatMessage(translateUtf8(u"\u3000=>\u3000タイルID %d \u3000座標(レイヤー%d X:%d Y:%d)"), -1, 2, 2, 1));
  ASSERT_FALSE(endings().empty());
  EXPECT_EQ(endings()[0], 1);
}

}  // namespace
