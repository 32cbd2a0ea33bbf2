// Where a shown picture starts and where it goes: fading in, continuing a
// running move, anchor changes, relative shows, keep forms, the pattern
// check and four-corner pictures turning plain; at 60 and 30 frames a
// second.

#include <gtest/gtest.h>

#include "i18n/format_message.h"
#include "i18n/translate.h"
#include "pictures/picture_show_support.h"
#include "pictures/picture_values.h"
#include "state/screen_state.h"

namespace {

// Runs every test at frameUnit 1 and 2. SetUp writes the parameter after the base SetUp has saved
// the old value, so the base TearDown restores it.
class ShowMotionTest : public PictureShowTest, public ::testing::WithParamInterface<int32_t> {
 protected:
  void SetUp() override {
    PictureShowTest::SetUp();
    frameUnit = GetParam();
    folder_.png("a.png", 64, 32);
    folder_.png("b.png", 64, 32);
    folder_.png("four.png", 64, 64);
  }
  // Both helpers give the value drawn now, which valueInEffect interpolates from start, target and
  // remaining over total frames.
  static int32_t opacityNow(const Picture& p) {
    return valueInEffect(p.targetOpacity, p.startOpacity, p.remainingFrames, p.totalFrames);
  }
  static double xNow(const Picture& p) { return valueInEffect(p.targetX, p.startX, p.remainingFrames, p.totalFrames); }
};

TEST_P(ShowMotionTest, ANewPictureFadesInOverItsFramesOrShowsAtOnce) {
  // With 30 frames the opacity starts at 0. With 0 frames the target 200 is already in effect. In
  // both cases only opacity starts from 0: startX is already 40.
  for (int32_t frames : {30, 0}) {
    SCOPED_TRACE(frames);
    clearPictures(pictureList, 1);
    Picture& p = addPicture(1);
    ShowArguments show;
    show.source = "a.png";
    show.opacity = 200;
    show.frames = frames;
    show.x = 40;
    show.on(p);
    EXPECT_EQ(p.hidden, 0);
    EXPECT_EQ(p.remainingFrames, frames);
    EXPECT_EQ(p.totalFrames, frames);
    EXPECT_EQ(p.startOpacity, 0);
    EXPECT_EQ(p.targetOpacity, 200);
    EXPECT_EQ(opacityNow(p), frames == 0 ? 200 : 0);
    EXPECT_EQ(p.startX, 40.0) << "the position does not glide in";
    // Opacity in its keep form still fades in from 0.
    clearPictures(pictureList, 1);
    Picture& kept = addPicture(1);
    // A fresh record has no opacity to keep, so the keep form leaves both start and target at 0.
    show.opacity = kPictureKeepValue;
    show.on(kept);
    EXPECT_EQ(kept.startOpacity, 0);
    EXPECT_EQ(kept.targetOpacity, 0) << "a new record has no opacity to keep";
  }
}

TEST_P(ShowMotionTest, AShowHalfWayThroughAMoveContinuesFromWhereTheMoveIsNow) {
  Picture& p = addPicture(1);
  ShowArguments show;
  show.source = "four.png";
  show.divisionsX = 2;
  show.divisionsY = 2;
  show.on(p);
  // Half-way through a 60-tick move from (0, 0) to (600, 300), zoom 100 to
  // 200, angle 0 to 900, red offset 0 to 254, fading out from 255 to 15.
  p.startOpacity = 255;
  p.targetOpacity = 15;
  p.targetX = 600;
  p.targetY = 300;
  p.targetZoomX = 200;
  p.targetAngle = 900;
  p.targetColor.red = 254;
  p.remainingFrames = 30;
  p.totalFrames = 60;
  show.x = 1000;
  show.y = 1000;
  show.frames = 20;
  show.pattern = 3;
  show.zoomX = 100;
  show.angle = 0;
  show.opacity = 255;
  show.on(p);
  // The values in effect are read as if frameUnit frames of the running move had passed. At
  // frameUnit 1, 29 frames are left, so startX = 600 - 600 * 29 / 60 = 310 and start opacity = 15
  // + 240 * 29 / 60 = 131 in integer arithmetic.
  const int32_t left = 30 - frameUnit;
  EXPECT_EQ(p.startX, 600 - 600 * left / 60);
  EXPECT_EQ(p.startY, 300 - 300 * left / 60);
  EXPECT_DOUBLE_EQ(p.startZoomX, 200.0 - 100.0 * left / 60);
  EXPECT_EQ(p.startAngle, 900 - 900 * left / 60);
  EXPECT_EQ(p.startColor.red, 254 - 254 * left / 60);
  EXPECT_EQ(p.targetX, 1000);
  EXPECT_EQ(p.remainingFrames, 20);
  EXPECT_EQ(p.totalFrames, 20);
  EXPECT_EQ(p.targetPattern, 3) << "the pattern switches at once";
  EXPECT_EQ(p.startOpacity, 15 + 240 * left / 60) << "the fade goes on from where it is";
}

TEST_P(ShowMotionTest, AFinishedMoveLeavesEveryStartAtItsTarget) {
  Picture& p = addPicture(1);
  ShowArguments show;
  show.source = "a.png";
  show.x = 10;
  show.opacity = 90;
  show.blendWord = 2;
  show.on(p);
  // The first show had 0 frames and so is finished. The 10-frame show therefore starts from its
  // targets: x 10, opacity 90, blend 2.
  show.x = 70;
  show.opacity = 180;
  show.frames = 10;
  show.on(p);
  EXPECT_EQ(p.startX, 10);
  EXPECT_EQ(p.startOpacity, 90);
  EXPECT_EQ(p.startBlend, 2);
  EXPECT_EQ(p.targetX, 70);
  EXPECT_EQ(p.targetOpacity, 180);
}

TEST_P(ShowMotionTest, AChangedAnchorMovesTheStartSoThePictureDoesNotJump) {
  struct Case {
    int32_t zoom, fromAnchor, toAnchor;
    double startX, startY;
  };
  // The image is 64 x 32 at (100, 100). Anchor 0 to 1 at zoom 100 moves the start by (32, 16), and
  // at zoom 200 by (64, 32). Anchor 1 to 0 moves it by (-32, -16). Anchor 0 to 4 moves it by (64,
  // 32), 0 to 6 by (32, 32), and 0 to 9 not at all. The target stays 100 and both anchor fields
  // take the new value.
  const Case cases[] = {
      {100, 0, 1, 132, 116}, {200, 0, 1, 164, 132}, {100, 1, 0, 68, 84},
      {100, 0, 4, 164, 132}, {100, 0, 6, 132, 132}, {100, 0, 9, 100, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.zoom << " " << c.fromAnchor << "->" << c.toAnchor);
    clearPictures(pictureList, 1);
    Picture& p = addPicture(1);
    ShowArguments show;
    show.source = "a.png";
    show.x = show.y = 100;
    show.zoomX = show.zoomY = c.zoom;
    show.anchor = c.fromAnchor;
    show.on(p);
    show.anchor = c.toAnchor;
    show.frames = 10;
    show.on(p);
    EXPECT_EQ(p.startX, c.startX);
    EXPECT_EQ(p.startY, c.startY);
    EXPECT_EQ(p.targetX, 100);
    EXPECT_EQ(p.startAnchor, c.toAnchor);
    EXPECT_EQ(p.anchor, c.toAnchor);
  }
}

TEST_P(ShowMotionTest, ARelativeShowMovesByItsOffsetFromThePositionInEffect) {
  struct Case {
    const char* what;
    int32_t kind;
    const char* first;  // null: a new record
    const char* second;
  };
  const Case cases[] = {
      {"image", 0, "a.png", "a.png"},
      {"shapes only", 4, "<SQUARE>", "<CIRCLE>"},
      {"image after shapes", 4, "<SQUARE>", "a.png"},
  };
  // Each case stands at (100, 50) and then moves relative by (10, -5). The start is the position
  // in effect and the target is (110, 45), whether the picture stays an image, stays a shape, or
  // turns from a shape into an image.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clearPictures(pictureList, 1);
    Picture& p = addPicture(1);
    ShowArguments show;
    show.kind = c.kind;
    show.source = c.first;
    show.x = 100;
    show.y = 50;
    show.on(p);
    show.source = c.second;
    show.relative = 1;
    show.x = 10;
    show.y = -5;
    show.frames = 8;
    show.on(p);
    EXPECT_EQ(p.startX, 100);
    EXPECT_EQ(p.startY, 50);
    EXPECT_EQ(p.targetX, 110);
    EXPECT_EQ(p.targetY, 45);
  }
  // A new record stands at 0, so the offset is where it goes.
  clearPictures(pictureList, 1);
  Picture& fresh = addPicture(1);
  ShowArguments show;
  show.source = "a.png";
  show.relative = 1;
  show.x = 10;
  show.on(fresh);
  EXPECT_EQ(fresh.startX, 0);
  EXPECT_EQ(fresh.targetX, 10);
}

TEST_P(ShowMotionTest, KeepFormsLeaveTheirTargetsAlone) {
  Picture& p = addPicture(1);
  ShowArguments show;
  show.source = "four.png";
  show.divisionsX = 2;
  show.divisionsY = 2;
  show.pattern = 2;
  show.opacity = 120;
  show.blendWord = 3;
  show.zoomX = 150;
  show.zoomY = 50;
  show.angle = 300;
  // Packed with red in the high byte and blue in the low byte. The values 200, 0 and 150 become
  // the colour offsets 254, -254 and 127.
  show.color = 200 * 65536 + 0 * 256 + 150;
  show.on(p);
  EXPECT_EQ(p.targetColor, (PictureColor{254, -254, 127}));

  ShowArguments keep = show;
  // Every keep form is given at once, with the keep bit carried beside the neutral colour. Each
  // target must stay at the first show's value and not take the neutral colour.
  keep.pattern = keep.opacity = keep.zoomX = keep.zoomY = keep.angle = kPictureKeepValue;
  keep.blendWord = kPictureKeepBlend;
  keep.color = kPictureKeepColorBit | kNeutralColor;
  keep.on(p);
  EXPECT_EQ(p.targetPattern, 2);
  EXPECT_EQ(p.targetOpacity, 120);
  EXPECT_EQ(p.targetBlend, 3);
  EXPECT_EQ(p.targetZoomX, 150);
  EXPECT_EQ(p.targetZoomY, 50);
  EXPECT_EQ(p.targetAngle, 300);
  EXPECT_EQ(p.targetColor, (PictureColor{254, -254, 127}));
  EXPECT_EQ(p.startPattern, 2);
  EXPECT_EQ(p.startBlend, 3);

  // A new record shown with keep forms starts from its targets, never from
  // the keep values themselves.
  Picture& fresh = addPicture(2);
  // For a fresh record the starts are the defaults: pattern 1, blend 0, zoom 100, angle 0.
  keep.on(fresh);
  EXPECT_EQ(fresh.startPattern, 1);
  EXPECT_EQ(fresh.startBlend, 0);
  EXPECT_EQ(fresh.startZoomX, 100);
  EXPECT_EQ(fresh.startAngle, 0);
}

TEST_P(ShowMotionTest, APatternBeyondTheCellsIsReportedAndKeepsTheRunningTime) {
  Picture& p = addPicture(6);
  ShowArguments show;
  show.source = "four.png";
  show.divisionsX = 2;
  show.divisionsY = 2;
  show.on(p);
  p.remainingFrames = 10;
  p.totalFrames = 40;
  // four.png cut 2 x 2 has 4 cells, so pattern 5 is one past the last. The report is formatted
  // with id 6, pattern 5 and max 4.
  show.pattern = 5;
  show.frames = 20;
  show.x = 30;
  show.on(p);
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_EQ(reports()[0].line1, formatMessage(translateUtf8(u"ｴﾗｰ【ピクチャ】パターン番号が大きすぎます！ >ID%d パターン%d(Max%d)"), 6, 5, 4));
  // The show is reported but not refused: the pattern and x targets are taken. The 20 frames are
  // not taken, though: the running move keeps its 40 total and only advances by frameUnit.
  EXPECT_EQ(p.erased, 0);
  EXPECT_EQ(p.targetPattern, 5);
  EXPECT_EQ(p.targetX, 30);
  EXPECT_EQ(p.remainingFrames, 10 - frameUnit);
  EXPECT_EQ(p.totalFrames, 40);

  reports().clear();
  // Pattern 4 is the last cell and 0 also passes, so neither gives a report.
  show.pattern = 4;
  show.on(p);
  show.pattern = 0;
  show.on(p);
  EXPECT_TRUE(reports().empty());
}

TEST_P(ShowMotionTest, AFourCornerPictureGivenAnotherSourceBecomesPlainAtItsCentre) {
  Picture& p = addPicture(1);
  FreeShowArguments free;
  free.source = "a.png";
  const int32_t corners[8] = {0, 0, 100, 0, 0, 50, 100, 50};
  std::copy(std::begin(corners), std::end(corners), free.corners);
  free.on(p);
  ASSERT_EQ(p.isFree, 1);

  // The first show runs on a copy, so p keeps its corners for the second half. With the same
  // source, the 100 x 50 corners keep their size and are moved so their centre lands on (200,
  // 100): x runs 150 to 250 and y 75 to 125.
  Picture copy = p;
  ShowArguments show;
  show.source = "a.png";
  show.x = 200;
  show.y = 100;
  show.on(copy);
  EXPECT_EQ(copy.isFree, 1) << "the same source keeps the corners";
  EXPECT_EQ(copy.targetCornerX[0], 150);
  EXPECT_EQ(copy.targetCornerX[3], 250);
  EXPECT_EQ(copy.targetCornerY[0], 75);
  EXPECT_EQ(copy.targetCornerY[3], 125);

  // A new source drops the corners. The plain picture starts at the old centre (50, 25), and a.png
  // is listed once among the release candidates with count 1.
  show.source = "b.png";
  show.frames = 10;
  show.on(p);
  EXPECT_EQ(p.isFree, 0);
  EXPECT_EQ(p.startX, 50);
  EXPECT_EQ(p.startY, 25);
  EXPECT_EQ(p.targetX, 200);
  EXPECT_EQ(p.targetY, 100);
  EXPECT_EQ(releaseCandidates.count("a.png"), 1u);
  EXPECT_EQ(releaseCandidateNumbers["a.png"], 1);
}

TEST_P(ShowMotionTest, APictureThatFollowsTheMapTakesTheDisplayOriginOnce) {
  // The origin is the display position divided by 4, truncated toward zero: 1283 / 4 = 320 and
  // -387 / 4 = -96. Blend word 0x100 sets followsMap, so the targets are 10 + 320 = 330 and 20 -
  // 96 = -76.
  mapState.displayX = 4 * 320 + 3;
  mapState.displayY = -4 * 96 - 3;
  Picture& p = addPicture(1);
  ShowArguments show;
  show.source = "a.png";
  show.blendWord = 0x100;
  show.x = 10;
  show.y = 20;
  show.on(p);
  EXPECT_EQ(p.followsMap, 1);
  EXPECT_EQ(p.targetX, 330);
  EXPECT_EQ(p.targetY, -76);
  show.relative = 1;
  show.x = 5;
  show.y = 0;
  show.on(p);
  EXPECT_EQ(p.targetX, 335) << "the offset is from a position that already follows the map";
  // Leaving the map: a relative show takes the origin back out.
  show.blendWord = 0;
  // The blend word is now 0, so the picture stops following the map. The relative show takes the
  // 320 origin back out: 335 + 5 - 320 = 20.
  show.on(p);
  EXPECT_EQ(p.followsMap, 0);
  EXPECT_EQ(p.targetX, 335 + 5 - 320);
}

INSTANTIATE_TEST_SUITE_P(FrameUnits, ShowMotionTest, ::testing::Values(1, 2));

}  // namespace
