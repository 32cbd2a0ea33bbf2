// Showing a picture from an image, a capture, a window skin or a shape:
// what it refuses, where it starts and where it goes.

#include <gtest/gtest.h>

#include <vector>

#include "i18n/format_message.h"
#include "i18n/translate.h"
#include "pictures/picture_image_cache.h"
#include "pictures/picture_show_support.h"
#include "pictures/picture_values.h"
#include "platform/graph.h"
#include "platform/handles.h"

namespace {

using ShowLimitsTest = PictureShowTest;

// Holds kit graphs until the count in use reaches `inUse`.
struct GraphFiller {
  // Makes 1 x 1 graphs until kitGetGraphCount reaches inUse. If the count is already at or above
  // it, including when inUse is 0, it makes none. The destructor releases only the graphs it made.
  explicit GraphFiller(int inUse) {
    for (int more = inUse - kitGetGraphCount(); more > 0; --more) graphs.push_back(kitMakeGraph(1, 1));
  }
  ~GraphFiller() {
    for (int32_t g : graphs) kitReleaseHandle(g);
  }
  std::vector<int32_t> graphs;
};

TEST_F(ShowLimitsTest, DivisionsAndSpriteCountDecideWhetherTheImageLoads) {
  folder_.png("big.png", 200, 200);
  struct Case {
    const char* what;
    int32_t divisionsX, divisionsY;
    uint8_t testPlay;
    int graphsInUse;  // 0: whatever the test has
    bool erased;
    int32_t loadedX, loadedY;
    const char16_t* report;  // the key the first line is made of, or null
  };
  // 100 x 100 = 10,000 cells is refused. 65536 x 65536 wraps to 0 in 32 bits, so it is refused
  // only when the product is taken in 64 bits. 99 x 101 = 9,999 loads. A 0 division is raised to 1
  // and reported only in test play. With 31,990 graphs in use, 10 cells reach 32,000 and are
  // refused, while 9 cells load.
  const Case cases[] = {
      {"10,000 cells", 100, 100, 0, 0, true, 0, 0, u"【エラー】ﾋﾟｸﾁｬ %d の分割数が10000個以上です！ > 横%d 縦%d"},
      {"products in 64 bits", 65536, 65536, 0, 0, true, 0, 0,
       u"【エラー】ﾋﾟｸﾁｬ %d の分割数が10000個以上です！ > 横%d 縦%d"},
      {"9,999 cells", 99, 101, 0, 0, false, 99, 101, nullptr},
      {"0 x 5 in test play", 0, 5, 1, 0, false, 1, 5, u"[ﾃｽﾄ時専用ｴﾗｰ] ﾋﾟｸﾁｬ %d が分割数(ｻｲｽﾞ)0以下です！ > 横%d 縦%d"},
      {"0 x 5 in play", 0, 5, 0, 0, false, 1, 5, nullptr},
      {"31,990 graphs and 10 cells", 10, 1, 0, 31990, true, 0, 0,
       u"総スプライト数が32000を超えました！\u3000これ以上は正常に表示されません。表示中のピクチャや、ピクチャの分割数を減らしてください"},
      {"31,990 graphs and 9 cells", 9, 1, 0, 31990, false, 9, 1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reports().clear();
    clearPictures(pictureList, 1);
    testPlay = c.testPlay;
    // The filler lives for one iteration, so the graphs it holds are released before the next case
    // fills again.
    GraphFiller filler(c.graphsInUse);
    Picture& p = addPicture(3);
    ShowArguments show;
    show.source = "big.png";
    show.divisionsX = c.divisionsX;
    show.divisionsY = c.divisionsY;
    show.on(p);
    EXPECT_EQ(p.erased, c.erased ? 1 : 0);
    if (!c.erased) {
      EXPECT_EQ(p.divisionsX, c.loadedX);
      EXPECT_EQ(p.divisionsY, c.loadedY);
      EXPECT_EQ(p.cellHandles.size(), static_cast<size_t>(c.loadedX * c.loadedY));
    } else {
      EXPECT_EQ(p.graphHandle, 0) << "nothing loaded";
    }
    if (c.report) {
      ASSERT_EQ(reports().size(), 1u);
      const std::string format = translateUtf8(c.report);
      // The sprite-count report, told apart by its first character, has no placeholders, so its
      // translated key is the whole line. The other reports take picture id 3 and the two
      // divisions.
      EXPECT_EQ(reports()[0].line1, c.report[0] == u'総' ? format
                                                          : formatMessage(format, 3, c.divisionsX, c.divisionsY));
    } else {
      EXPECT_TRUE(reports().empty()) << reports()[0].line1;
    }
  }
}

TEST_F(ShowLimitsTest, AWindowTakesItsSizeUnchangedAndCutsItsSkinThreeByThree) {
  folder_.png("skin.png", 48, 48);
  Picture& p = addPicture(1);
  ShowArguments show;
  show.source = "skin.png";
  show.kind = 4;
  // A window skin is cut 3 x 3 whatever the divisions say: 48 / 3 = 16 wide. The given 0 and 20000
  // are stored as they are, with no report.
  show.divisionsX = 0;
  show.divisionsY = 20000;
  show.blendWord = 0x200;
  show.on(p);
  EXPECT_TRUE(reports().empty());
  EXPECT_EQ(p.erased, 0);
  EXPECT_EQ(p.isWindow, 1);
  EXPECT_EQ(p.tileWindowEdges, 1);
  EXPECT_EQ(p.cellHandles.size(), 9u);
  EXPECT_EQ(p.cellWidth, 16);
  EXPECT_EQ(p.divisionsX, 0);
  EXPECT_EQ(p.divisionsY, 20000);

  // A skin that does not load erases the window picture.
  show.source = "missing.png";
  show.on(p);
  EXPECT_EQ(p.erased, 1);
}

TEST_F(PictureShowTest, AMovieThatCannotPlayIsReportedOnceAndErased) {
  // The file exists but is no playable movie. It gives exactly one report, and the picture is
  // erased.
  folder_.file("a.mp4", "not a movie this player plays");
  Picture& p = addPicture(1);
  ShowArguments show;
  show.source = "a.mp4";
  show.on(p);
  EXPECT_EQ(reports().size(), 1u);
  EXPECT_EQ(p.erased, 1);
}

using ShapeKeywordShowTest = PictureShowTest;

TEST_F(ShapeKeywordShowTest, ShapeKeywordsSetTheShapeOrAreRefused) {
  struct Case {
    int32_t kind;
    const char* source;
    int32_t shapeKind, variant, filled;
    bool erased;
    size_t reportCount;
  };
  // SQUARE, LINE and CIRCLE are kinds 0, 1 and 2. TRI is kind 3 with variants 1 to 4. GRADX and
  // GRADY are kinds 4 and 5, with both three-digit fields joined as the variant, and a leading
  // space fills a field. FRAME, with or without a space, clears filled except for LINE. A bad
  // triangle direction is reported but keeps the picture. Lowercase keywords, two- or four-digit
  // fields and unknown keywords are reported and erase it.
  const Case cases[] = {
      {4, "<SQUARE>", 0, -1, 1, false, 0},
      {4, "<SQUARE>FRAME", 0, -1, 0, false, 0},
      {4, "<LINE>FRAME", 1, -1, 1, false, 0},
      {4, "<CIRCLE> FRAME", 2, -1, 0, false, 0},
      {4, "<TRI-DOWN>", 3, 1, 1, false, 0},
      {4, "<TRI-LEFT>", 3, 2, 1, false, 0},
      {4, "<TRI-RIGHT>", 3, 3, 1, false, 0},
      {4, "<TRI-UP>", 3, 4, 1, false, 0},
      {4, "<TRI-UP>FRAME", 3, 4, 0, false, 0},
      {4, "<TRI-up>", 3, -1, 1, false, 1},
      {4, "<TRI-SIDE>", 3, -1, 1, false, 1},
      {4, "<GRADX-999-000>", 4, 999000, 1, false, 0},
      {4, "<GRADY-911-119>", 5, 911119, 1, false, 0},
      {4, "<GRADX- 12-345>", 4, 12345, 1, false, 0},
      {4, "<GRADX-99-000>", -1, -1, 1, true, 1},
      {4, "<GRADX-999-0000>", -1, -1, 1, true, 1},
      {4, "<SCREENSHOT>", -1, -1, 1, true, 1},
      {4, "<square>", -1, -1, 1, true, 1},
      // An image show knows no shapes: the keyword goes to the load as a
      // source name, which opens nothing for a "<" name that is no capture.
      {0, "<SQUARE>", -1, -1, 1, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    reports().clear();
    clearPictures(pictureList, 1);
    Picture& p = addPicture(2);
    ShowArguments show;
    show.source = c.source;
    show.kind = c.kind;
    show.divisionsX = 120;
    show.divisionsY = 40;
    show.on(p);
    EXPECT_EQ(p.shapeKind, c.shapeKind);
    EXPECT_EQ(p.shapeVariant, c.variant);
    EXPECT_EQ(p.shapeFilled, c.filled);
    EXPECT_EQ(p.erased, c.erased ? 1 : 0);
    ASSERT_EQ(reports().size(), c.reportCount);
    if (c.kind == 4 && c.erased) {
      EXPECT_EQ(reports()[0].line1,
                std::string(translateUtf8(u"[ピクチャ表示]対応する図形モードがありません\u3000＞\u3000")) + c.source);
    }
    if (c.kind == 4 && !c.erased) {
      // A shape keeps its divisions as given, since no image is cut.
      EXPECT_EQ(p.divisionsX, 120);
      EXPECT_EQ(p.divisionsY, 40);
      EXPECT_EQ(p.hidden, 0);
    }
  }
}

TEST_F(ShapeKeywordShowTest, AnUnknownTriangleKeepsTheVariantItHad) {
  Picture& p = addPicture(1);
  ShowArguments show;
  show.kind = 4;
  show.source = "<TRI-LEFT>";
  show.on(p);
  // The unknown direction is reported, with the source on the report's second line, and leaves the
  // variant 2 that TRI-LEFT set.
  show.source = "<TRI-NORTH>";
  show.on(p);
  EXPECT_EQ(p.shapeVariant, 2);
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_EQ(reports()[0].line2, "<TRI-NORTH>");
}

using CutShowTest = PictureShowTest;

TEST_F(CutShowTest, TheCutRegionIsReadClampedAndTheBareNameKept) {
  folder_.png("a.png", 64, 48);
  struct Case {
    const char* source;
    int32_t cutX, cutWidth, cutY, cutHeight, cellWidth, cellHeight;
  };
  // X a-b gives cutX a and width b - a, and the cell is the cut size. Spaces and a '+' before a
  // number are read. A start past the image is pulled back to column 63 or row 47 with size 1. A
  // width past the edge is cut to what is left, 64 - 60 = 4. An end before the start leaves a
  // negative width, -40.
  const Case cases[] = {
      {"<CUT/X10-50/Y0-40>a.png", 10, 40, 0, 40, 40, 40},
      {"<CUT/X 3-13/Y+2-7>a.png", 3, 10, 2, 5, 10, 5},
      // Past the image: pulled back to the last column and row.
      {"<CUT/X100-120/Y70-90>a.png", 63, 1, 47, 1, 1, 1},
      // Wider than what is left of the image.
      {"<CUT/X60-200/Y0-48>a.png", 60, 4, 0, 48, 4, 48},
      // Negative values are not raised.
      {"<CUT/X50-10/Y0-10>a.png", 50, -40, 0, 10, -40, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    clearPictures(pictureList, 1);
    Picture& p = addPicture(1);
    ShowArguments show;
    show.source = c.source;
    show.on(p);
    EXPECT_TRUE(reports().empty());
    EXPECT_EQ(p.erased, 0);
    EXPECT_EQ(p.cutActive, 1);
    // The cut keyword is stripped from both the source name and the loaded name.
    EXPECT_EQ(p.sourceName, "a.png");
    EXPECT_EQ(p.loadedSourceName, "a.png");
    EXPECT_EQ(p.cutX, c.cutX);
    EXPECT_EQ(p.cutWidth, c.cutWidth);
    EXPECT_EQ(p.cutY, c.cutY);
    EXPECT_EQ(p.cutHeight, c.cutHeight);
    EXPECT_EQ(p.cellWidth, c.cellWidth);
    EXPECT_EQ(p.cellHeight, c.cellHeight);
    // A region the image does not hold derives no graph: it draws nothing
    // rather than reading outside the image.
    const int32_t region = kitDeriveGraph(p.cutX, p.cutY, p.cutWidth, p.cutHeight, p.graphHandle);
    EXPECT_EQ(region != -1, c.cutWidth > 0 && c.cutHeight > 0);
    if (region != -1) kitReleaseHandle(region);
  }
}

TEST_F(CutShowTest, AShowWithoutACutDropsTheRegionAndAnUnclosedCutIsAFileName) {
  folder_.png("a.png", 64, 48);
  Picture& p = addPicture(1);
  ShowArguments show;
  show.source = "<CUT/X1-2/Y3-4>a.png";
  show.on(p);
  // A show without a cut clears cutActive, and the cell is the whole 64-wide image again.
  show.source = "a.png";
  show.on(p);
  EXPECT_EQ(p.cutActive, 0);
  EXPECT_EQ(p.cellWidth, 64);

  // Without its ">" the whole keyword is the source name, which loads
  // nothing.
  show.source = "<CUT/X1-2/Y3-4 a.png";
  // Without its '>', the region is still read: cutActive is set and Y3-4 gives height 1. The whole
  // text is the file name, though, so the load fails and the picture is erased.
  show.on(p);
  EXPECT_EQ(p.erased, 1);
  EXPECT_EQ(p.cutActive, 1);
  EXPECT_EQ(p.cutHeight, 1);
}

using CaptureShowTest = PictureShowTest;

TEST_F(CaptureShowTest, AScreenshotIsTakenAnewAndTheOldCaptureLetGo) {
  Picture& p = addPicture(1);
  ShowArguments show;
  show.source = "<SCREENSHOT>";
  show.on(p);
  EXPECT_TRUE(reports().empty());
  EXPECT_EQ(p.erased, 0);
  // The show takes the capture as its graph and sets captureKind 2. It clears the capture request
  // and leaves one cache row for the keyword.
  EXPECT_EQ(p.captureKind, 2);
  ASSERT_NE(systemState.screenCapture, -1);
  EXPECT_EQ(p.graphHandle, systemState.screenCapture);
  EXPECT_EQ(systemState.screenCaptureRequested, 0);
  ASSERT_EQ(rowsNamed("<SCREENSHOT>"), 1u);

  // A second capture in a later frame replaces the cached one.
  systemState.screenCapturedThisFrame = 0;
  // With the per-frame flag cleared, this show captures anew. The cache still holds one row, and
  // the graph is the new capture.
  show.on(p);
  EXPECT_EQ(rowsNamed("<SCREENSHOT>"), 1u);
  EXPECT_EQ(p.graphHandle, systemState.screenCapture);
  EXPECT_EQ(p.captureKind, 2);

  // A cut capture keeps the bare keyword as its source.
  systemState.screenCapturedThisFrame = 0;
  // Cutting a capture keeps the bare keyword as sourceName, and X0-8 gives cells 8 wide.
  show.source = "<CUT/X0-8/Y0-8><SCREENSHOT>";
  show.on(p);
  EXPECT_EQ(p.sourceName, "<SCREENSHOT>");
  EXPECT_EQ(p.cellWidth, 8);
  EXPECT_EQ(p.captureKind, 2);
  // Clearing the flag again keeps a capture marked for this frame from carrying into later tests.
  systemState.screenCapturedThisFrame = 0;
}

}  // namespace
