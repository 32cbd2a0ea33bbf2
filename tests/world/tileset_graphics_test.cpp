// Loading the tileset into the renderer: cells of the base image, quarter
// cells and frame counts of the autotiles, the reports of images of the
// wrong size, names that would leave the game folder, and what the
// information command learns about the autotile at a position.

#include "tile_draw_fixture.h"

#include "i18n/format_message.h"
#include "i18n/translate.h"
#include "state/screen_state.h"
#include "world/autotile_info.h"
#include "world/map_scene.h"

namespace {

class TilesetGraphicsTest : public TileDrawTest {
 protected:
  void SetUp() override {
    TileDrawTest::SetUp();
    emptyMap(4, 3);
  }
};

TEST_F(TilesetGraphicsTest, BaseImageOfTheWrongWidthIsReportedAndStillCut) {
  folder_.png("seven.png", 7 * kTile, 3 * kTile,
              [](int x, int y) { return paletteColour((y / kTile) * 7 + x / kTile); });
  mapState.baseImageName = "seven.png";
  mapState.tileAttributes.assign(32, 0);
  MapRenderer renderer;
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_EQ(reports()[0].line1,
            formatMessage(translateUtf8(u"基本タイルセットの横サイズが%dピクセルになっていません！ => 横%dピクセル"), 8 * kTile,
                          7 * kTile));
  EXPECT_EQ(reports()[0].line2, translateUtf8(u"このままでは強制終了の可能性があります。"));
  EXPECT_GE(renderer.baseGraphic, 0);
  // Every chip of the image's rows has an attribute and a priority.
  EXPECT_EQ(mapState.tileAttributes.size(), 32u + 8 * 3);
  EXPECT_EQ(renderer.drawPriority.size(), 32u + 8 * 3);
  // Cells are counted row by row as the image holds them.
  put(0, 0, 0, 8);
  drawFrame(renderer);
  EXPECT_EQ(pixel(8, 8), paletteColour(8) & 0xFFFFFF);
}

TEST_F(TilesetGraphicsTest, AutotilesGetFrameCountsAndSmallOnesAreReported) {
  folder_.png("three.png", 3 * kTile, 5 * kTile);
  folder_.png("short.png", 2 * kTile, 4 * kTile);
  mapState.autotileImageNames[0] = "three.png";
  mapState.autotileImageNames[4] = "short.png";
  mapState.autotileImageNames[31] = "three.png";  // the 32nd slot is not the tileset's
  MapRenderer renderer;
  EXPECT_EQ(renderer.autotileFrameCounts[0], 3);
  EXPECT_EQ(renderer.autotileLoaded[0], 1);
  EXPECT_EQ(renderer.autotileFrameCounts[4], 2);
  EXPECT_EQ(renderer.autotileLoaded[1], 0);
  EXPECT_EQ(renderer.autotileGraphics[1], -1);
  const int32_t index = renderer.autotileGraphics[0];
  ASSERT_GE(index, 0);
  EXPECT_EQ(graphicRegistry.columnCounts[static_cast<size_t>(index)], 6);
  EXPECT_EQ(graphicRegistry.rowCounts[static_cast<size_t>(index)], 10);
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_EQ(reports()[0].line1,
            formatMessage(
                translateUtf8(u"オートタイル「%s」が既定値より小さいサイズです！ => 横%d x 縦%dピクセル(既定 %d x %d)"),
                "short.png", 2 * kTile, 4 * kTile, kTile, 5 * kTile));
}

TEST_F(TilesetGraphicsTest, NamesLeavingTheGameFolderLoadNothing) {
  folder_.png("../outside.png", 8 * kTile, kTile);
  folder_.png("inside.png", 8 * kTile, kTile);
  const std::string names[] = {"../outside.png", "MapChip/../../outside.png", dataPath + "inside.png"};
  for (const std::string& name : names) {
    reports().clear();
    releaseAllGraphics();
    mapState.baseImageName = name;
    mapState.autotileImageNames[2] = name;
    MapRenderer renderer;
    EXPECT_EQ(renderer.baseGraphic, -1) << name;
    EXPECT_EQ(renderer.autotileLoaded[2], 0) << name;
    EXPECT_TRUE(graphicRegistry.indexByName.empty()) << name;
    // Reported as an image that is not there.
    ASSERT_EQ(reports().size(), 2u) << name;
    for (const CaughtReport& report : reports())
      EXPECT_EQ(report.line1, translateUtf8(u"■LoadGraphic error:以下のファイルが見つかりません")) << name;
  }
}

TEST_F(TilesetGraphicsTest, AutotileInformationByKind) {
  // Autotile 2: three frames, pattern 1324 at tile (1, 1); a chip at
  // (0, 0); the empty autotile at (2, 0).
  folder_.png("three.png", 3 * kTile, 5 * kTile);
  mapState.autotileImageNames[0] = "three.png";
  put(1, 1, 1, 200000 + 1324);
  put(1, 0, 0, 5);
  mapState.frameCounter = 4 * 20;
  MapRenderer renderer;
  drawFrame(renderer);
  ASSERT_EQ(renderer.animationFrame, 4);
  struct Case {
    int32_t kind, x, y, layer, flag, expected;
  };
  constexpr int32_t D = -77;  // the default
  const Case cases[] = {
      {0, 2, 2, 1, 0, 1324 + 1111},
      {0, 3, 2, 1, 1, 3 + 1},  // top-right quarter: pattern row 3
      {0, 2, 3, 1, 1, 2 + 1},  // bottom-left
      {0, 3, 3, 1, 1, 4 + 1},
      {1, 2, 2, 1, 0, 4 % 3 + 1},
      {2, 2, 2, 1, 0, 3},
      {3, 2, 2, 1, 0, -1},
      {3, 2, 2, 1, 1, 2 * (1 + 2 * 3 * 1) + 1},  // frame 1, top-left from row 1
      {3, 3, 3, 1, 1, 2 * (1 + 3 * (2 * 4 + 1)) + 2},
      {4, 2, 2, 1, 0, 3 * 20},
      {5, 2, 2, 1, 0, D},
      {9, 2, 2, 1, 0, 9},
      {-4, 2, 2, 1, 0, -4},
      // Off the map, outside the layers, on a chip or nothing.
      {0, -1, 2, 1, 0, D},
      {0, 8, 2, 1, 0, D},
      {0, 2, 6, 1, 0, D},
      {0, 2, 2, 3, 0, D},
      {0, 2, 2, -1, 0, D},
      {2, 0, 0, 1, 0, D},
      {2, 2, 2, 0, 0, D},  // layer 0 holds the empty autotile
      {0, 4, 0, 1, 0, 1111},            // the empty autotile's digits
      {1, 4, 0, 1, 0, D},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(queryAutotileInfo(renderer, c.kind, D, c.x, c.y, c.layer, c.flag), c.expected)
        << "kind " << c.kind << " at " << c.x << "," << c.y << " layer " << c.layer;
  }
  // A frame count of 0 counts as 1 for the frame shown.
  renderer.autotileFrameCounts[0] = 0;
  EXPECT_EQ(queryAutotileInfo(renderer, 1, D, 2, 2, 1, 0), 1);
  EXPECT_EQ(queryAutotileInfo(renderer, 2, D, 2, 2, 1, 0), 0);
}

TEST_F(TilesetGraphicsTest, TheSceneRefreshesItsTilesetWhenTheNameChanges) {
  folder_.png("one.png", 8 * kTile, kTile, [](int, int) { return paletteColour(1); });
  folder_.png("two.png", 8 * kTile, kTile, [](int, int) { return paletteColour(2); });
  mapState.baseImageName = "one.png";
  put(0, 0, 0, 0);
  MapRenderer renderer;
  drawFrame(renderer);
  EXPECT_EQ(pixel(4, 4), paletteColour(1) & 0xFFFFFF);
  mapState.baseImageName = "two.png";
  mapState.tileAttributes[32] = 0x10;
  drawFrame(renderer);
  EXPECT_EQ(renderer.baseImageName, "two.png");
  EXPECT_EQ(pixel(4, 4), paletteColour(2) & 0xFFFFFF);
  uint8_t priority = 0;
  ASSERT_TRUE(drawPriorityAt(renderer, 32, priority));
  EXPECT_EQ(priority, 2);
}

}  // namespace
