// The graphic registry over real image files, and images placed in texts.

#include <gtest/gtest.h>

#include "media/game_folder_support.h"
#include "media/text_test_support.h"
#include "platform/pixels.h"

namespace {

// Releasing all graphics on both sides leaves the global registry empty at each test's start and
// end; folder_ repoints the data path for the test.
class GraphicRegistryTest : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    releaseAllGraphics();
  }
  void TearDown() override {
    releaseAllGraphics();
    TextTest::TearDown();
  }
  static const std::vector<int32_t>& handlesOf(const std::string& name) {
    // at throws if the name was never registered.
    return graphicRegistry.cellHandles[static_cast<size_t>(graphicRegistry.indexByName.at(name))];
  }
  static int widthOf(int32_t graph) {
    int w = 0, h = 0;
    // Reports -1 when the kit rejects the handle, as it does for a released graph.
    return kitGetGraphSize(graph, &w, &h) == 0 ? w : -1;
  }
  GameFolder folder_;
};

// Each 48 x 32 cell of a sheet in its own colour.
uint32_t cellColour(int column, int row) { return 0xFF000000u | uint32_t(column * 40) << 16 | uint32_t(row * 40) << 8; }

TEST_F(GraphicRegistryTest, ASheetIsCutIntoCellsRowByRow) {
  // A 144 x 128 sheet of 48 x 32 cells has 3 columns and 4 rows. Entry 0 is the whole sheet and
  // the 12 cells follow row by row, so entry 4 is column 0 of row 1.
  folder_.png("sheet.png", 144, 128, [](int x, int y) { return cellColour(x / 48, y / 32); });
  // Mode 1 reads the first two numbers as a cell size; mode 0, used below, reads them as counts.
  ASSERT_TRUE(LoadGraphic(48, 32, 1, "sheet.png"));
  const auto& handles = handlesOf("sheet.png");
  ASSERT_EQ(handles.size(), 13u);
  EXPECT_EQ(graphicRegistry.columnCounts[0], 3);
  EXPECT_EQ(graphicRegistry.rowCounts[0], 4);
  EXPECT_EQ(widthOf(handles[0]), 144);
  EXPECT_EQ(widthOf(handles[4]), 48);
  EXPECT_EQ(kitGetGraphPixel(handles[4], 0, 0), cellColour(0, 1));
  EXPECT_EQ(kitGetGraphPixel(handles[12], 47, 31), cellColour(2, 3));

  // By counts; a size that does not divide leaves the rest out.
  folder_.png("odd.png", 10, 7);
  // With 3 columns and 2 rows on 10 x 7 pixels, each cell is 10/3 = 3 wide and 7/2 = 3 tall; the
  // leftover pixels are dropped, giving 6 cells plus the whole.
  ASSERT_TRUE(LoadGraphic(3, 2, 0, "odd.png"));
  EXPECT_EQ(handlesOf("odd.png").size(), 7u);
  int w = 0, h = 0;
  kitGetGraphSize(handlesOf("odd.png")[6], &w, &h);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 3);
}

TEST_F(GraphicRegistryTest, NamesAreRegisteredOnceAndCompareByteForByte) {
  folder_.png("a.png", 8, 8);
  // An empty name succeeds but registers nothing.
  EXPECT_TRUE(LoadGraphic(1, 1, 0, ""));
  EXPECT_TRUE(graphicRegistry.indexByName.empty());
  ASSERT_TRUE(LoadGraphic(2, 2, 0, "a.png"));
  ASSERT_TRUE(LoadGraphic(4, 4, 0, "a.png"));  // the first split stays
  EXPECT_EQ(graphicRegistry.cellHandles.size(), 1u);
  EXPECT_EQ(handlesOf("a.png").size(), 5u);
  // Names are keyed by their bytes, so another spelling gets a second entry at index 1.
  ASSERT_TRUE(LoadGraphic(1, 1, 0, "A.png"));  // the same file by another spelling
  EXPECT_EQ(graphicRegistry.cellHandles.size(), 2u);
  EXPECT_EQ(graphicRegistry.indexByName.at("A.png"), 1);
}

TEST_F(GraphicRegistryTest, ASplitWithoutCellsIsOneCell) {
  folder_.png("one.png", 16, 16);
  struct Case {
    int32_t a, b, mode;
  };
  // Zero or negative counts, a zero cell size and a cell larger than the image all give the whole
  // image plus one full-size cell.
  for (const Case c : {Case{0, 3, 0}, Case{3, -1, 0}, Case{0, 16, 1}, Case{32, 8, 1}}) {
    releaseAllGraphics();
    ASSERT_TRUE(LoadGraphic(c.a, c.b, c.mode, "one.png"));
    EXPECT_EQ(handlesOf("one.png").size(), 2u) << c.a << " " << c.b;
    EXPECT_EQ(graphicRegistry.columnCounts[0], 1);
    EXPECT_EQ(widthOf(handlesOf("one.png")[1]), 16);
  }
}

TEST_F(GraphicRegistryTest, FailuresAreReportedAndRegisterNothing) {
  // Nothing is remembered from a failed load, so each try is reported.
  EXPECT_FALSE(LoadGraphic(1, 1, 0, "missing.png"));
  ASSERT_EQ(textReports().size(), 1u);
  EXPECT_EQ(textReports()[0].line1, "■LoadGraphic error:以下のファイルが見つかりません");
  EXPECT_NE(textReports()[0].line2.find("Data/missing.png"), std::string::npos);
  EXPECT_FALSE(LoadGraphic(1, 1, 0, "missing.png"));  // tried and reported again
  EXPECT_EQ(textReports().size(), 2u);

  folder_.file("clip.mp4", "not an image");
  folder_.file("broken.png", "not an image");
  EXPECT_FALSE(LoadGraphic(1, 1, 0, "clip.mp4"));
  EXPECT_EQ(textReports().back().line1, "■LoadGraphic error:動画ファイルは読み込めません");
  EXPECT_FALSE(LoadGraphic(1, 1, 0, "broken.png"));
  EXPECT_EQ(textReports().back().line1, "【アクセスエラー】ファイルにアクセスできませんでした。 ");
  EXPECT_EQ(textReports().back().line3, "broken.png");

  // Paths that leave the data folder are refused. The report shows the path as given, and
  // loadSplitGraphic returns -1 for them.
  for (const char* outside : {"../a.png", "/etc/hostname", "BasicData/../../x.png"}) {
    EXPECT_FALSE(LoadGraphic(1, 1, 0, outside)) << outside;
    EXPECT_EQ(textReports().back().line2, outside);
    EXPECT_EQ(loadSplitGraphic(1, 1, nullptr, true, outside), -1);
  }
  EXPECT_TRUE(graphicRegistry.indexByName.empty());
}

TEST_F(GraphicRegistryTest, ReloadRefillsInPlaceOrMakesEverythingAnew) {
  folder_.png("a.png", 4, 4, 0xFF0000FFu);
  folder_.png("b.png", 4, 4);
  ASSERT_TRUE(LoadGraphic(2, 2, 0, "a.png"));
  ASSERT_TRUE(LoadGraphic(1, 1, 0, "b.png"));
  const std::vector<int32_t> before = handlesOf("a.png");

  folder_.png("a.png", 4, 4, 0xFFFF0000u);
  // Mode 0 refills the existing handles, so the same handles show the new pixels.
  ASSERT_TRUE(ReLoadGraphic(0));
  EXPECT_EQ(handlesOf("a.png"), before);
  EXPECT_EQ(kitGetGraphPixel(before[4], 1, 1), 0xFFFF0000u);  // the cells follow

  // Mode 1 releases the old graphs and makes new handles, keeping each name's index and split.
  ASSERT_TRUE(ReLoadGraphic(1));
  const std::vector<int32_t> after = handlesOf("a.png");
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) EXPECT_NE(after[i], before[i]);
  EXPECT_EQ(widthOf(before[0]), -1);
  EXPECT_EQ(graphicRegistry.indexByName.at("b.png"), 1);
  EXPECT_EQ(graphicRegistry.columnCounts[0], 2);

  // A file gone stops the reload there and is reported.
  folder_.remove("a.png");
  const std::vector<int32_t> kept = handlesOf("b.png");
  // The reload returns false at a.png, and b.png's handles are left as they were.
  EXPECT_FALSE(ReLoadGraphic(1));
  EXPECT_EQ(handlesOf("b.png"), kept);
  ASSERT_FALSE(textReports().empty());
  EXPECT_EQ(textReports().back().line2, "ファイル読み込みエラー");
}

TEST_F(GraphicRegistryTest, ReleaseEmptiesTheRegistryAndItsGraphs) {
  folder_.png("a.png", 4, 4);
  ASSERT_TRUE(LoadGraphic(2, 1, 0, "a.png"));
  const std::vector<int32_t> handles = handlesOf("a.png");
  // After release the old handles are no longer valid and all registry tables are empty.
  EXPECT_TRUE(releaseAllGraphics());
  for (int32_t h : handles) EXPECT_EQ(widthOf(h), -1);
  EXPECT_TRUE(graphicRegistry.indexByName.empty());
  EXPECT_TRUE(graphicRegistry.cellHandles.empty());
  EXPECT_TRUE(graphicRegistry.columnCounts.empty());
}

TEST_F(GraphicRegistryTest, SplitGraphsBelongToTheCaller) {
  folder_.png("skin.png", 30, 30);
  std::vector<int32_t> cells = {77};
  // A 1 x 1 split returns the whole image and leaves the vector alone. A 3 x 3 split replaces it
  // with the whole plus nine 10-pixel cells, and a zero count leaves it alone again; the registry
  // is never touched.
  const int32_t whole = loadSplitGraphic(1, 1, &cells, false, "skin.png");
  ASSERT_GT(whole, 0);
  EXPECT_EQ(cells, std::vector<int32_t>{77});
  const int32_t split = loadSplitGraphic(3, 3, &cells, false, "skin.png");
  ASSERT_EQ(cells.size(), 10u);
  EXPECT_EQ(cells[0], split);
  EXPECT_EQ(widthOf(cells[9]), 10);
  cells = {77};
  EXPECT_GT(loadSplitGraphic(3, 0, &cells, false, "skin.png"), 0);
  EXPECT_EQ(cells, std::vector<int32_t>{77});
  EXPECT_TRUE(graphicRegistry.indexByName.empty());

  // A true fourth argument keeps a failure quiet; with false, the report names the split.
  EXPECT_EQ(loadSplitGraphic(1, 1, nullptr, true, "none.png"), -1);
  EXPECT_TRUE(textReports().empty());
  EXPECT_EQ(loadSplitGraphic(2, 3, nullptr, false, "none.png"), -1);
  ASSERT_EQ(textReports().size(), 1u);
  EXPECT_NE(textReports()[0].line1.find("(分割 2,3)"), std::string::npos);
}

TEST_F(GraphicRegistryTest, ImagesInTextsDrawFromTheRegistry) {
  folder_.png("pic.png", 20, 10);
  // The image is drawn at its own size from the origin, and the text after it starts at x 20.
  drawn(block(kBlockImage) + "pic.png]A");
  ASSERT_EQ(graphicRegistry.indexByName.count("pic.png"), 1u);
  const Draw image = recorder().draws[0];
  EXPECT_EQ(image.call, 'G');
  EXPECT_EQ(image.handle, handlesOf("pic.png")[0]);
  EXPECT_EQ(image.x, 0);
  EXPECT_EQ(image.y, 0);
  EXPECT_EQ(image.x2, 20);
  EXPECT_EQ(image.y2, 10);
  EXPECT_EQ(recorder().firstText("A")->x, 20);

  // Every byte of the name and its bracket costs a unit of reveal.
  drawn(block(kBlockImage) + "pic.png]A", 8);
  EXPECT_EQ(recorder().firstText("A"), nullptr);
  drawn(block(kBlockImage) + "pic.png]A", 9);
  EXPECT_NE(recorder().firstText("A"), nullptr);

  // A backslash in the name reaches the file layer as a separator.
  ::mkdir((dataPath + "sub").c_str(), 0755);
  folder_.png("sub/pic.png", 6, 6);
  // kBackslashMarker stands for a backslash in the text; the registry key keeps the backslash.
  drawn(block(kBlockImageSharp) + "sub" + std::string(kBackslashMarker) + "pic.png]");
  EXPECT_EQ(graphicRegistry.indexByName.count("sub\\pic.png"), 1u);
  ASSERT_EQ(recorder().draws.size(), 3u);
  EXPECT_EQ(recorder().draws[0].call, 'F');
  EXPECT_EQ(recorder().draws[1].x2, 6);
}

TEST_F(GraphicRegistryTest, AMissingImageInATextIsReportedOnceUntilTheRegistryIsEmptied) {
  // One renderer is drawn over three frames, each time both without and with the second argument
  // set, yet the missing file is reported only once.
  TextRenderer r;
  r.shownText = block(kBlockImage) + "gone.png]x";
  for (int frame = 0; frame < 3; ++frame) {
    drawText(r, false, 0, 1, 1);
    r.progress = 100;
    drawText(r, true, 0, 1, 1);
  }
  ASSERT_EQ(textReports().size(), 1u);
  EXPECT_EQ(textReports()[0].line1, "■LoadGraphic error:以下のファイルが見つかりません");
  EXPECT_EQ(r.maxLineWidth, 12);  // the image took no room

  // Emptying the registry also forgets the reported miss, so the next draw reports again.
  releaseAllGraphics();
  drawText(r, true, 0, 1, 1);
  EXPECT_EQ(textReports().size(), 2u);

  // Once the file is there, it is found after the next release.
  folder_.png("gone.png", 4, 4);
  // The file now exists, but the remembered miss holds until the next release.
  drawText(r, true, 0, 1, 1);
  EXPECT_EQ(graphicRegistry.indexByName.count("gone.png"), 0u);
  releaseAllGraphics();
  drawText(r, true, 0, 1, 1);
  EXPECT_EQ(graphicRegistry.indexByName.count("gone.png"), 1u);
  EXPECT_EQ(textReports().size(), 2u);
}

}  // namespace
