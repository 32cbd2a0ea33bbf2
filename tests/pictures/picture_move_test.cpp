// Moves given at once: re-basing on the point a running move has reached,
// relative moves, keep forms, four-corner pictures and the conversion of a
// plain picture to four corners, and the pattern check.

#include <gtest/gtest.h>

#include <array>

#include "pictures/picture_timing_support.h"

namespace {

// screenScale is global, and the conversion test changes it, so it is saved and restored around
// every test.
class PictureMoveTest : public PictureTimingTest {
 protected:
  void SetUp() override {
    PictureTimingTest::SetUp();
    savedScale_ = screenScale;
  }
  void TearDown() override {
    screenScale = savedScale_;
    PictureTimingTest::TearDown();
  }
  // This is a move with no position change, zero frames, no delay and absolute placement, so the
  // look values reach the targets at once.
  static void moveLook(Picture& p, int32_t pattern, int32_t opacity, int32_t blend, int32_t zoomX, int32_t zoomY,
                       int32_t angle, int32_t color) {
    movePicture(p, 0, 0, pattern, opacity, blend, 0, zoomX, zoomY, angle, color, 0, 0);
  }
  int32_t savedScale_ = 1;
};

// After 30 of 60 updates 30 frames remain, yet the re-base uses the point for 29 remaining,
// counting the frame in progress. A relative move adds its 10 to that 310, and both forms restart
// with a fresh 60-frame count.
TEST_F(PictureMoveTest, AMoveGivenDuringAnotherStartsFromThePointReachedThisFrame) {
  for (uint8_t relative : {0, 1}) {
    SCOPED_TRACE(int{relative});
    clearPictures(pictureList, 1);
    Picture& p = restingPicture(1);
    moveX(p, 600, 60);
    for (int32_t frame = 0; frame < 30; ++frame) updatePicture(p);
    ASSERT_EQ(p.remainingFrames, 30);
    moveX(p, relative ? 10 : 1000, 60, 0, relative);
    EXPECT_EQ(p.startX, 310.0) << "600 - 600 x 29 / 60";
    EXPECT_EQ(p.targetX, relative ? 320.0 : 1000.0);
    EXPECT_EQ(p.remainingFrames, 60);
    EXPECT_EQ(p.totalFrames, 60);
  }
}

// kKeep leaves a target as it was, and a blend of 15 does the same. If either zoom axis is kKeep,
// both stay at 100. Colour bytes count from 100, high byte first: 200, 150 and 0 give 254, 127 and
// -254, and 100 gives 0. A colour with kKeepColor's bits set keeps the old colour even when
// channels are given.
TEST_F(PictureMoveTest, KeepFormsLeaveTheirTargets) {
  struct Case {
    const char* name;
    int32_t pattern, opacity, blend, zoomX, zoomY, angle, color;
    int32_t wantPattern, wantOpacity, wantBlend;
    double wantZoomX, wantZoomY;
    int32_t wantAngle;
    PictureColor wantColor;
  };
  const PictureColor old{5, 6, 7};
  const Case cases[] = {
      {"all kept", kKeep, kKeep, 15, kKeep, kKeep, kKeep, kKeepColor, 2, 100, 1, 100, 100, 30, old},
      {"one zoom kept keeps both", 3, 50, 2, 150, kKeep, 90, kKeepColor, 3, 50, 2, 100, 100, 90, old},
      {"one zoom kept, other axis", 3, 50, 2, kKeep, 150, 90, kKeepColor, 3, 50, 2, 100, 100, 90, old},
      {"every value set", 4, 0, 0, 150, 50, -10, 0x646464, 4, 0, 0, 150, 50, -10, {0, 0, 0}},
      {"colour decoded", 1, 1, 1, 100, 100, 0, 200 * 65536 + 150 * 256 + 0, 1, 1, 1, 100, 100, 0, {254, 127, -254}},
      {"colour bit 24 with channels", 1, 1, 1, 100, 100, 0, kKeepColor | 0x646464, 1, 1, 1, 100, 100, 0, old},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing and resetting the old targets keeps each case from seeing the one before.
    clearPictures(pictureList, 1);
    Picture& p = restingPicture(1);
    p.targetPattern = 2;
    p.targetOpacity = 100;
    p.targetBlend = 1;
    p.targetAngle = 30;
    p.targetColor = old;
    moveLook(p, c.pattern, c.opacity, c.blend, c.zoomX, c.zoomY, c.angle, c.color);
    EXPECT_EQ(p.targetPattern, c.wantPattern);
    EXPECT_EQ(p.targetOpacity, c.wantOpacity);
    EXPECT_EQ(p.targetBlend, c.wantBlend);
    EXPECT_EQ(p.targetZoomX, c.wantZoomX);
    EXPECT_EQ(p.targetZoomY, c.wantZoomY);
    EXPECT_EQ(p.targetAngle, c.wantAngle);
    EXPECT_EQ(p.targetColor, c.wantColor);
  }
}

// The corner box spans 0–40 by 0–20, with its centre at (20, 10). An absolute move to (100, 100)
// shifts every corner by (80, 90), while a relative move adds 100 to each.
TEST_F(PictureMoveTest, AFourCornerPictureMovesItsCentreOrByTheOffset) {
  struct Case {
    uint8_t relative;
    std::array<double, 4> wantX, wantY;
  };
  const Case cases[] = {
      {0, {80, 120, 80, 120}, {90, 90, 110, 110}},
      {1, {100, 140, 100, 140}, {100, 100, 120, 120}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.relative});
    clearPictures(pictureList, 1);
    Picture& p = restingPicture(1);
    p.isFree = 1;
    p.targetCornerX = {0, 40, 0, 40};
    p.targetCornerY = {0, 0, 20, 20};
    movePicture(p, 100, 100, kKeep, kKeep, 15, 0, kKeep, kKeep, kKeep, kKeepColor, 0, c.relative);
    EXPECT_EQ(p.targetCornerX, c.wantX);
    EXPECT_EQ(p.targetCornerY, c.wantY);
    EXPECT_EQ(p.targetX, 0.0) << "the position of a four-corner picture stays";
  }
}

// The corner arguments come in x, y pairs, so (0,0), (10,0), (0,10), (10,10) become targetCornerX
// {0, 10, 0, 10}. The start corners are the rectangle the 64×32 cell is drawn in. Centred at (320,
// 240) it runs 288–352. At zoom 101 the width 64.64 ends at 65 at scale 1 but at 64 at scale 2.
// Anchored bottom-right at half zoom, it fills 68–100 by 84–100.
TEST_F(PictureMoveTest, APlainPictureBecomesFourCornerFromTheRectangleItIsDrawnIn) {
  struct Case {
    const char* name;
    uint16_t anchor;
    double x, y, zoom;
    int32_t scale;
    std::array<double, 4> wantX, wantY;
  };
  const Case cases[] = {
      {"centre anchor", 1, 320, 240, 100, 1, {288, 352, 288, 352}, {224, 224, 256, 256}},
      {"zoom 101 at scale 1", 0, 0, 0, 101, 1, {0, 65, 0, 65}, {0, 0, 32, 32}},
      {"zoom 101 at scale 2", 0, 0, 0, 101, 2, {0, 64, 0, 64}, {0, 0, 32, 32}},
      {"bottom-right anchor", 4, 100, 100, 50, 2, {68, 100, 68, 100}, {84, 84, 100, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearPictures(pictureList, 1);
    screenScale = c.scale;
    Picture& p = restingPicture(1);
    p.cellWidth = p.startCellWidth = 64;
    p.cellHeight = p.startCellHeight = 32;
    p.anchor = c.anchor;
    p.startAnchor = static_cast<int16_t>(c.anchor);
    p.targetX = p.startX = c.x;
    p.targetY = p.startY = c.y;
    p.targetZoomX = p.startZoomX = p.targetZoomY = p.startZoomY = c.zoom;
    movePictureFree(p, 0, 0, 10, 0, 0, 10, 10, 10, kKeep, kKeep, 15, 30, kKeep, kKeep, kKeep, kKeepColor, 0, 0);
    EXPECT_EQ(p.startCornerX, c.wantX);
    EXPECT_EQ(p.startCornerY, c.wantY);
    EXPECT_EQ(p.drawnLeft, c.wantX[0]);
    EXPECT_EQ(p.drawnRight, c.wantX[1]);
    EXPECT_EQ(p.targetCornerX, (std::array<double, 4>{0, 10, 0, 10}));
    EXPECT_EQ(p.isFree, 1);
    EXPECT_EQ(p.remainingFrames, 30);
  }
}

// Halfway through the 0→600 move the picture is drawn at 300, not the re-base point of 310. Each
// relative corner offset {0, 10, 0, 10} is added to its own start corner {300, 310, 300, 310}.
TEST_F(PictureMoveTest, AMovingPlainPictureTurnsFourCornerWhereItIsDrawn) {
  Picture& p = restingPicture(1);
  p.cellWidth = p.startCellWidth = 10;
  p.cellHeight = p.startCellHeight = 10;
  moveX(p, 600, 60);
  for (int32_t frame = 0; frame < 30; ++frame) updatePicture(p);
  movePictureFree(p, 0, 0, 10, 0, 0, 10, 10, 10, kKeep, kKeep, 15, 60, kKeep, kKeep, kKeep, kKeepColor, 0, 1);
  EXPECT_EQ(p.startCornerX, (std::array<double, 4>{300, 310, 300, 310}));
  EXPECT_EQ(p.targetCornerX, (std::array<double, 4>{300, 320, 300, 320})) << "relative to where it stands";
}

// Text and window pictures stay plain and take the first corner pair (7, 8) as their position.
TEST_F(PictureMoveTest, ATextOrWindowPictureMovesPlainToTheFirstCorner) {
  for (int kind = 0; kind < 2; ++kind) {
    SCOPED_TRACE(kind);
    clearPictures(pictureList, 1);
    Picture& p = restingPicture(1);
    (kind == 0 ? p.isText : p.isWindow) = 1;
    movePictureFree(p, 7, 8, 10, 0, 0, 10, 10, 10, kKeep, kKeep, 15, 0, kKeep, kKeep, kKeep, kKeepColor, 0, 0);
    EXPECT_EQ(p.isFree, 0);
    EXPECT_EQ(p.targetX, 7.0);
    EXPECT_EQ(p.targetY, 8.0);
  }
}

// A pattern equal to the cell count, pattern 0, or a picture with no cells is never reported. A
// reported pattern still becomes the target, but the frame count stays -1 and no conversion to
// four corners happens.
TEST_F(PictureMoveTest, APatternBeyondTheCellsIsReportedBeforeTheTimeIsSet) {
  struct Case {
    size_t cells;
    int32_t pattern;
    bool reported;
  };
  const Case cases[] = {{4, 5, true}, {4, 4, false}, {0, 5, false}, {4, 0, false}};
  for (const Case& c : cases) {
    for (bool free : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.cells << " cells, pattern " << c.pattern << (free ? " free" : ""));
      clearPictures(pictureList, 1);
      reports().clear();
      Picture& p = restingPicture(1);
      p.cellHandles.assign(c.cells, 0);
      if (free)
        movePictureFree(p, 0, 0, 1, 0, 0, 1, 1, 1, c.pattern, kKeep, 15, 30, kKeep, kKeep, kKeep, kKeepColor, 0, 0);
      else
        movePicture(p, 50, 0, c.pattern, kKeep, 15, 30, kKeep, kKeep, kKeep, kKeepColor, 0, 0);
      EXPECT_EQ(reports().size(), c.reported ? 1u : 0u);
      EXPECT_EQ(p.targetPattern, c.pattern) << "the target stays set";
      EXPECT_EQ(p.remainingFrames, c.reported ? -1 : 30);
      EXPECT_EQ(p.isFree, c.reported ? 0 : (free ? 1 : 0));
    }
  }
}

// The second-to-last argument is the delay, here 2 and 3 frames. The queued entry keeps the
// handler and the arguments in order. Four updates are enough for both moves to run, and each
// applies at once because its frame count is 0.
TEST_F(PictureMoveTest, ADelayedMoveQueuesItsArgumentsAndRunsThemLater) {
  Picture& p = restingPicture(1);
  movePicture(p, 5, 6, 1, 2, 3, 0, 110, 120, 45, 0x646464, 2, 1);
  movePictureFree(p, 1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 0, kKeep, kKeep, kKeep, kKeepColor, 3, 0);
  ASSERT_EQ(p.delayQueue.size(), 2u);
  EXPECT_EQ(p.delayQueue[0], (PictureDelayEntry{2, delayedMove, 5, 6, 1, 2, 3, 0, 110, 120, 45, 0x646464, 1}));
  EXPECT_EQ(p.delayQueue[1].size(), 19u);
  for (int32_t frame = 0; frame < 4; ++frame) updatePicture(p);
  EXPECT_EQ(p.targetX, 5.0);
  EXPECT_EQ(p.targetZoomY, 120.0);
  EXPECT_EQ(p.isFree, 1);
  EXPECT_EQ(p.targetCornerX, (std::array<double, 4>{1, 3, 5, 7}));
}

}  // namespace
