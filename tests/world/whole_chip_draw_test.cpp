// The whole-chip drawer: one image per chip at its own size, offset and
// animation, the empty-run table that skips cells without content, and a
// range that grows as the map zooms out.

#include "tile_draw_fixture.h"

#include "state/screen_state.h"
#include "state/system_state.h"
#include "state/whole_chip_tables.h"
#include "world/map_layer_cells.h"
#include "world/whole_chip_draw.h"

namespace {

constexpr uint32_t kFirst = 0xFFC03020, kSecond = 0xFF20C030, kTall = 0xFF3020C0;

class WholeChipDrawTest : public TileDrawTest {
 protected:
  void SetUp() override {
    TileDrawTest::SetUp();
    systemState.tileGraphicsMode = 1;
    clearWholeChipImages();
    emptyMap(4, 3);
    // Chip 0 (image 33): two frames stacked, three map frames each.
    folder_.png("frames.png", kTile, 2 * kTile, [](int, int y) { return y < kTile ? kFirst : kSecond; });
    setWholeChipImage(33, WholeChipImage{"frames.png", 0, 0, 2, 3});
    // Autotile 2 (image 2): a tile twice as tall, drawn from a tile higher.
    folder_.png("tall.png", kTile, 2 * kTile, [](int, int) { return kTall; });
    setWholeChipImage(2, WholeChipImage{"tall.png", 0, -kTile, 1, 1});
  }
  void TearDown() override {
    clearWholeChipImages();
    TileDrawTest::TearDown();
  }
};

TEST_F(WholeChipDrawTest, ChipImagesDrawAtTheirSizeOffsetAndFrame) {
  put(0, 1, 1, 0);
  put(0, 2, 1, 200000);
  put(0, 0, 0, 104444);
  MapRenderer renderer;
  EXPECT_EQ(wholeChipFrameSizes()[33], kTile * 10000 + kTile);
  EXPECT_EQ(wholeChipFrameSizes()[2], kTile * 10000 + 2 * kTile);
  struct Case {
    int32_t frameCounter;
    uint32_t chip;
  };
  for (const Case c : {Case{0, kFirst}, Case{2, kFirst}, Case{3, kSecond}, Case{6, kFirst}, Case{9, kSecond}}) {
    mapState.frameCounter = c.frameCounter;
    kitClearDrawTarget();
    drawFrame(renderer);
    EXPECT_EQ(pixel(20, 20), c.chip & 0xFFFFFF) << c.frameCounter;
    EXPECT_EQ(pixel(36, 8), kTall & 0xFFFFFF);
    EXPECT_EQ(pixel(36, 20), kTall & 0xFFFFFF);
    EXPECT_EQ(pixel(36, 33), kBlack);
    EXPECT_EQ(pixel(4, 4), kBlack);
  }
  EXPECT_TRUE(reports().empty());
}

TEST_F(WholeChipDrawTest, ChipsPastTheTilesetsAttributesGetAPriority) {
  // Chip 40 (image 73) lies past the 64 attributes of the map.
  setWholeChipImage(73, WholeChipImage{"frames.png", 0, 0, 2, 3});
  put(1, 2, 2, 40);
  MapRenderer renderer;
  EXPECT_GE(mapState.tileAttributes.size(), 73u);
  drawFrame(renderer);
  EXPECT_EQ(pixel(36, 36), kFirst & 0xFFFFFF);
}

TEST_F(WholeChipDrawTest, ZeroFrameCountsAndIntervalsCountAsOne) {
  put(0, 1, 1, 0);
  MapRenderer renderer;
  wholeChipFrameCounts()[33] = 0;
  wholeChipFrameIntervals()[33] = 0;
  mapState.frameCounter = 7;
  drawFrame(renderer);
  EXPECT_EQ(pixel(20, 20), kFirst & 0xFFFFFF);
  // A zoom of 0 or below draws nothing.
  kitClearDrawTarget();
  mapState.zoomPercent = 0;
  drawFrame(renderer);
  EXPECT_EQ(pixel(20, 20), kBlack);
}

TEST_F(WholeChipDrawTest, EmptyRunsPointFromEachCellWithContentToTheNext) {
  put(0, 1, 1, 0);
  put(2, 2, 1, 200000);
  MapRenderer renderer;
  LayerPassView view;
  ASSERT_TRUE(currentLayerPassView(renderer, view));
  const TileDrawRange range = wholeChipTileDrawRange(kTile, 100, 0, 0);
  ASSERT_EQ(range.firstColumn, -1);
  buildEmptyRuns(renderer, view, range);
  const int32_t count = range.columnEnd - range.firstColumn;
  const int32_t* row1 = &renderer.emptyRuns[static_cast<size_t>(1 + range.rowCacheOffset) * kTileCacheSide];
  // Columns 1 and 2 sit at offsets 2 and 3.
  EXPECT_EQ(row1[0], 2);
  EXPECT_EQ(row1[2], 3);
  EXPECT_EQ(row1[3], count);
  const int32_t* row0 = &renderer.emptyRuns[static_cast<size_t>(0 + range.rowCacheOffset) * kTileCacheSide];
  EXPECT_EQ(row0[0], count);
}

TEST_F(WholeChipDrawTest, ChangedChipsShowOnceTheRunsAreMarkedInvalid) {
  put(0, 1, 1, 0);
  MapRenderer renderer;
  drawFrame(renderer);
  put(0, 3, 2, 0);
  screenState.chipRunsInvalid = 1;
  kitClearDrawTarget();
  drawFrame(renderer);
  EXPECT_EQ(screenState.chipRunsInvalid, 0);
  EXPECT_EQ(pixel(52, 36), kFirst & 0xFFFFFF);
  EXPECT_EQ(pixel(20, 20), kFirst & 0xFFFFFF);
}

TEST_F(WholeChipDrawTest, ZoomingOutReachesCellsPastTheScreen) {
  emptyMap(8, 6);
  put(0, 6, 4, 0);
  mapState.zoomPercent = 50;
  mapState.zoomCenterX = 0;
  mapState.zoomCenterY = 0;
  MapRenderer renderer;
  drawFrame(renderer);
  // Logical (96, 64) lands on (48, 32) at half size.
  EXPECT_EQ(pixel(50, 34), kFirst & 0xFFFFFF);
  EXPECT_EQ(pixel(47, 34), kBlack);
  EXPECT_EQ(pixel(56, 34), kBlack);
}

}  // namespace
