// Showing a picture in four free corners: where the corners start, the
// zoom and angle reset of newer games, and a refused show leaving the
// picture as it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "data/game_basic_data.h"
#include "pictures/picture_show_support.h"
#include "pictures/picture_values.h"
#include "state/screen_state.h"

namespace {

// Fixture that saves the whole short-settings vector in SetUp and restores it in TearDown, so the
// data version written by setDataVersion does not carry into later tests.
class ShowFreeTest : public PictureShowTest {
 protected:
  void SetUp() override {
    PictureShowTest::SetUp();
    savedVersion_ = gameBasicData.shortSettings;
    // The vector may be shorter than the data-version index. Growing it to index + 1 keeps the
    // write in setDataVersion in bounds.
    if (gameBasicData.shortSettings.size() <= static_cast<size_t>(gameSetting::dataVersion))
      gameBasicData.shortSettings.resize(static_cast<size_t>(gameSetting::dataVersion) + 1);
    folder_.png("a.png", 64, 32);
    folder_.png("four.png", 64, 64);
  }
  void TearDown() override {
    gameBasicData.shortSettings = savedVersion_;
    PictureShowTest::TearDown();
  }
  static void setDataVersion(int version) {
    gameBasicData.shortSettings[static_cast<size_t>(gameSetting::dataVersion)] = static_cast<int16_t>(version);
  }
  // Fills the eight corner values as x, y pairs in the order top-left, top-right, bottom-left,
  // bottom-right, the order FreeShowArguments passes them on.
  static FreeShowArguments freeShow(std::array<int32_t, 8> corners) {
    FreeShowArguments show;
    show.source = "a.png";
    std::copy(corners.begin(), corners.end(), show.corners);
    return show;
  }
  // Reads the expected list interleaved: expected[2i] is corner i's x and expected[2i + 1] its y.
  static void expectCorners(const std::array<double, 4>& xs, const std::array<double, 4>& ys,
                            std::array<double, 8> expected) {
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(xs[i], expected[2 * i]) << "corner " << i;
      EXPECT_EQ(ys[i], expected[2 * i + 1]) << "corner " << i;
    }
  }

  std::vector<int16_t> savedVersion_;
};

TEST_F(ShowFreeTest, ANewPictureFadesInAtItsCorners) {
  Picture& p = addPicture(1);
  FreeShowArguments show = freeShow({0, 0, 100, 0, 0, 100, 100, 100});
  show.frames = 20;
  show.on(p);
  EXPECT_EQ(p.isFree, 1);
  EXPECT_EQ(p.hidden, 0);
  expectCorners(p.targetCornerX, p.targetCornerY, {0, 0, 100, 0, 0, 100, 100, 100});
  // The start corners equal the targets, so the corners do not glide in. Only opacity fades, from
  // 0 to 255 over the 20 frames.
  expectCorners(p.startCornerX, p.startCornerY, {0, 0, 100, 0, 0, 100, 100, 100});
  EXPECT_EQ(p.startOpacity, 0);
  EXPECT_EQ(p.targetOpacity, 255);
  EXPECT_EQ(p.remainingFrames, 20);
  EXPECT_EQ(p.totalFrames, 20);
}

TEST_F(ShowFreeTest, APlainPictureTurnsIntoCornersWhereItWasDrawnEvenWhileMoving) {
  // The picture is tried with no move running (-1) and with a move toward x 500 still running
  // (30). Both must take their corners from the drawn rectangle, not from the target or a point
  // along the move.
  for (int32_t remaining : {-1, 30}) {
    SCOPED_TRACE(remaining);
    clearPictures(pictureList, 1);
    Picture& p = addPicture(1);
    ShowArguments plain;
    plain.source = "a.png";
    plain.on(p);
    p.drawnLeft = 10;
    p.drawnTop = 20;
    p.drawnRight = 74;
    p.drawnBottom = 52;
    p.targetX = 500;
    p.remainingFrames = remaining;
    p.totalFrames = 60;
    // With relative set and every offset 0, the corners come out as the drawn rectangle (10,
    // 20)-(74, 52), unchanged.
    FreeShowArguments show = freeShow({0, 0, 0, 0, 0, 0, 0, 0});
    show.relative = 1;
    show.frames = 10;
    show.on(p);
    EXPECT_EQ(p.isFree, 1);
    expectCorners(p.startCornerX, p.startCornerY, {10, 20, 74, 20, 10, 52, 74, 52});
    expectCorners(p.targetCornerX, p.targetCornerY, {10, 20, 74, 20, 10, 52, 74, 52});
  }
}

TEST_F(ShowFreeTest, ARelativeShowMovesEveryCornerFromWhereItIs) {
  Picture& p = addPicture(1);
  freeShow({0, 0, 100, 0, 0, 50, 100, 50}).on(p);
  // The offsets add pairwise to the corners in effect: top-right x is 100 + 5 = 105, and both
  // bottom corners' y is 50 + 10 = 60.
  FreeShowArguments show = freeShow({5, 0, 5, 0, 0, 10, 0, 10});
  show.relative = 1;
  show.on(p);
  expectCorners(p.targetCornerX, p.targetCornerY, {5, 0, 105, 0, 0, 60, 100, 60});
}

TEST_F(ShowFreeTest, NewerGamesResetZoomAndAngleOlderOnesKeepThem) {
  struct Case {
    int version;
    int32_t zoom, angle;
    double zoomX;
    int32_t targetAngle;
  };
  // At version 312, zoom and angle end at 100 and 0 whatever is passed. At 311, the keep form
  // keeps the plain show's 150 and 300, and given values such as 80 and 450 are taken.
  const Case cases[] = {
      {312, kPictureKeepValue, kPictureKeepValue, 100, 0},
      {312, 300, 450, 100, 0},
      {311, kPictureKeepValue, kPictureKeepValue, 150, 300},
      {311, 80, 450, 80, 450},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.version << " " << c.zoom << " " << c.angle);
    setDataVersion(c.version);
    clearPictures(pictureList, 1);
    Picture& p = addPicture(1);
    ShowArguments plain;
    plain.source = "a.png";
    plain.zoomX = plain.zoomY = 150;
    plain.angle = 300;
    plain.on(p);
    FreeShowArguments show = freeShow({0, 0, 10, 0, 0, 10, 10, 10});
    show.zoomX = show.zoomY = c.zoom;
    show.angle = c.angle;
    show.on(p);
    EXPECT_EQ(p.targetZoomX, c.zoomX);
    EXPECT_EQ(p.targetZoomY, c.zoomX);
    EXPECT_EQ(p.targetAngle, c.targetAngle);
  }
}

TEST_F(ShowFreeTest, ARefusedShowLeavesTheFourCornerFlagAsItWas) {
  Picture& p = addPicture(4);
  ShowArguments plain;
  plain.source = "four.png";
  plain.divisionsX = plain.divisionsY = 2;
  plain.on(p);
  FreeShowArguments show = freeShow({0, 0, 10, 0, 0, 10, 10, 10});
  show.source = "four.png";
  show.divisionsX = show.divisionsY = 2;
  // Pattern 9 is past the 2 x 2 = 4 cells. It gives one report, and the picture is neither erased
  // nor turned into corners, nor does it take the 12 frames.
  show.pattern = 9;
  show.frames = 12;
  show.on(p);
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_EQ(p.isFree, 0);
  EXPECT_EQ(p.erased, 0);
  EXPECT_NE(p.remainingFrames, 12);

  // 100 x 100 = 10,000 cells is refused and erases the picture, still without setting the
  // four-corner flag.
  show.divisionsX = show.divisionsY = 100;
  show.on(p);
  EXPECT_EQ(p.isFree, 0);
  EXPECT_EQ(p.erased, 1);
}

TEST_F(ShowFreeTest, AShapeTurnedIntoCornersLosesItsShapeButKeepsItsEdgeFlag) {
  Picture& p = addPicture(1);
  ShowArguments shape;
  shape.kind = 4;
  shape.source = "<SQUARE>FRAME";
  // With blend word 0x200, as in the window test, tileWindowEdges is set. It must survive the
  // change to corners while shapeKind and isWindow are cleared.
  shape.blendWord = 0x200;
  shape.on(p);
  freeShow({0, 0, 10, 0, 0, 10, 10, 10}).on(p);
  EXPECT_EQ(p.shapeKind, -1);
  EXPECT_EQ(p.isWindow, 0);
  EXPECT_EQ(p.tileWindowEdges, 1);
  EXPECT_EQ(p.isFree, 1);
}

}  // namespace
