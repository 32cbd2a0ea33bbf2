// Showing a text picture: it gives up its image, takes the text's size,
// always fades in from transparent, keeps what the keep forms keep, and
// waits in its queue when delayed.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "media/control_code_expansion.h"
#include "pictures/picture_delay_queue.h"
#include "pictures/picture_frame.h"
#include "pictures/picture_move.h"
#include "pictures/picture_ranges.h"
#include "pictures/picture_show.h"
#include "pictures/picture_text.h"
#include "pictures/picture_text_support.h"
#include "pictures/picture_update.h"
#include "pictures/picture_values.h"
#include "platform/graph.h"

namespace {

using ShowTextTest = PictureTextTest;

// The first frame after a show: the update counts the show time on.
void updateFrames(Picture& p, int frames) {
  // One call is one frame, so a count passed here is the number of frames the picture advances.
  for (int i = 0; i < frames; ++i) updatePicture(p);
}

// A move of the position alone.
void moveTo(Picture& p, int32_t x, int32_t y, int32_t time) {
  // Every argument except x, y and time is a keep sentinel, and the last two are zero, so only the
  // position target moves.
  movePicture(p, x, y, kPictureKeepValue, kPictureKeepValue, kPictureKeepBlend, time, kPictureKeepValue,
              kPictureKeepValue, kPictureKeepValue, kPictureKeepColorBit, 0, 0);
}

// The fade checks run twice on one picture, because a second show of the same text must restart
// from transparent and not carry over the opacity it already reached.
TEST_F(ShowTextTest, ATextFadesInFromTransparentOverTheShowTimeEveryTime) {
  struct Case {
    const char* what;
    int32_t frames;
    int32_t opacityAfterOneFrame;
  };
  const Case cases[] = {
      {"at once", 0, 200},
      // 200 - 200 x 29 / 30, truncated toward zero.
      {"over 30 ticks", 30, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from an empty list, so the second case cannot inherit the first case's
    // faded-in picture.
    clearAll();
    Picture& p = addPicture(1);
    TextShowArguments show;
    show.opacity = 200;
    show.frames = c.frames;
    // In the second round the picture already stands at opacity 200, yet the show must set the
    // start back to 0.
    for (const char* round : {"first show", "same text again"}) {
      SCOPED_TRACE(round);
      show.on(p);
      EXPECT_EQ(p.startOpacity, 0);
      EXPECT_EQ(p.targetOpacity, 200);
      EXPECT_EQ(p.remainingFrames, c.frames);
      EXPECT_EQ(p.totalFrames, c.frames);
      // After one update, the zero-frame case is already at the target. In the 30-frame case, 29
      // ticks are left.
      updateFrames(p, 1);
      EXPECT_EQ(opacityNow(p), c.opacityAfterOneFrame);
      // Forty more frames is more than either show time, so the fade must have ended exactly on
      // the target.
      updateFrames(p, 40);
      EXPECT_EQ(opacityNow(p), 200);
    }
  }
}

TEST_F(ShowTextTest, AnImagePictureGivesItsImageUpAndTakesTheTextsSize) {
  folder_.png("a.png", 64, 48);
  folder_.png("b.png", 32, 32);
  for (int32_t number : {1, 2, 3}) addPicture(number);
  // Picture numbers start at 1, so number n sits at index n - 1 of the list.
  auto picture = [](int32_t number) -> Picture& { return pictureList.pictures[static_cast<size_t>(number - 1)]; };
  auto showImage = [](Picture& p, const std::string& source, int32_t divisions) {
    // Only the division count and the source differ between pictures. Every other argument is the
    // same plain image show.
    setUpPictureShow(p, divisions, 1, 5, 6, 1, 255, 0, 0, 100, 100, 0, 0, kPlainTextColor, 0, 0, 0, source);
  };
  showImage(picture(1), "a.png", 2);
  showImage(picture(2), "b.png", 1);
  showImage(picture(3), "b.png", 1);
  const int32_t imageA = picture(1).graphHandle;
  const int32_t imageB = picture(2).graphHandle;
  ASSERT_GT(imageA, 0);
  // Two cells confirm that picture 1's divisions took effect, so the text show below has cells to
  // give up.
  ASSERT_EQ(picture(1).cellHandles.size(), 2u);

  TextShowArguments show;
  show.text = "abc";
  show.on(picture(1));
  show.text = "日本";
  show.on(picture(2));
  for (int32_t number : {1, 2}) {
    SCOPED_TRACE(number);
    const Picture& p = picture(number);
    // Both pictures lose every trace of the image: graph, previous graph, cells and both source
    // names.
    EXPECT_EQ(p.isText, 1);
    EXPECT_EQ(p.graphHandle, 0);
    EXPECT_EQ(p.previousGraphHandle, 0);
    EXPECT_TRUE(p.cellHandles.empty());
    EXPECT_TRUE(p.sourceName.empty());
    EXPECT_TRUE(p.loadedSourceName.empty());
    EXPECT_EQ(p.cellHeight, 24);
    EXPECT_EQ(p.startCellHeight, 24);
  }
  // Single-byte glyphs are half the 24-pixel size wide, others the whole.
  EXPECT_EQ(picture(1).cellWidth, 36);
  EXPECT_EQ(picture(1).startCellWidth, 36);
  // Worked: "abc" is 3 single-byte glyphs × 12 = 36, and "日本" is 2 glyphs × 24 = 48.
  EXPECT_EQ(picture(2).cellWidth, 48);
  // Given up without a number: no picture is excused from the check.
  EXPECT_EQ(releaseCandidates.count("a.png"), 1u);
  EXPECT_EQ(releaseCandidateNumbers.count("a.png"), 0u);

  // At the end of the frame the image no picture shows is released; the
  // one picture 3 still shows stays.
  updatePictures();
  int w = 0, h = 0;
  // A size query answering -1 shows that the a.png handle was released. 0 shows that b.png's
  // handle is still valid, because picture 3 keeps it even though picture 2 gave it up.
  EXPECT_EQ(kitGetGraphSize(imageA, &w, &h), -1);
  EXPECT_EQ(kitGetGraphSize(imageB, &w, &h), 0);
  auto rowsNamed = [](const std::string& name) {
    return std::count(pictureImageCache.imageName.begin(), pictureImageCache.imageName.end(), name);
  };
  // The cache drops the released image's row and keeps exactly one row for the image still in use.
  EXPECT_EQ(rowsNamed("a.png"), 0);
  EXPECT_EQ(rowsNamed("b.png"), 1);
}

TEST_F(ShowTextTest, KeepFormsKeepTheirTargetsButTheFadeStartsFromZero) {
  Picture& p = addPicture(1);
  TextShowArguments first;
  first.opacity = 120;
  first.blendWord = 2;
  first.zoomX = 150;
  first.zoomY = 80;
  first.angle = 450;
  // Packs three base-256 digits, 150, 100 and 50, the same value decoded below for comparison.
  first.color = 150 * 65536 + 100 * 256 + 50;
  first.pattern = 3;
  first.on(p);
  // Two frames pass so the first show's opacity fade is under way when the kept show runs.
  updateFrames(p, 2);

  TextShowArguments kept;
  // The chained assignment gives all five the shared keep value. Blend and colour have keep
  // sentinels of their own.
  kept.opacity = kept.zoomX = kept.zoomY = kept.angle = kept.pattern = kPictureKeepValue;
  kept.blendWord = kPictureKeepBlend;
  kept.color = kPictureKeepColorBit;
  kept.frames = 10;
  kept.on(p);
  // Opacity keeps its target but starts over from 0. Blend, pattern, zoom, angle and colour start
  // at their kept targets, so they do not animate.
  EXPECT_EQ(p.targetOpacity, 120);
  EXPECT_EQ(p.startOpacity, 0);
  EXPECT_EQ(p.targetBlend, 2);
  EXPECT_EQ(p.startBlend, 2);
  EXPECT_EQ(p.targetPattern, 3);
  EXPECT_EQ(p.startPattern, 3);
  EXPECT_EQ(p.targetZoomX, 150);
  EXPECT_EQ(p.startZoomX, 150);
  EXPECT_EQ(p.targetZoomY, 80);
  EXPECT_EQ(p.targetAngle, 450);
  EXPECT_EQ(p.startAngle, 450);
  const PictureColor colour = decodePictureColor(150 * 65536 + 100 * 256 + 50);
  EXPECT_EQ(p.targetColor, colour);
  EXPECT_EQ(p.startColor, colour);
  // Over the kept show's 10 frames, the fade from 0 reaches the kept 120.
  updateFrames(p, 10);
  EXPECT_EQ(opacityNow(p), 120);
}

TEST_F(ShowTextTest, ARelativeShowMovesByTheOffsetFromWhereThePictureStands) {
  struct Case {
    const char* what;
    int framesBefore;  // frames of the 10-tick move from (0, 0) to (100, 40) run before the show
    double startX, startY;
  };
  const Case cases[] = {
      {"standing still", 20, 100, 40},
      // The update of frame 5 leaves 5 ticks; the show counts one more.
      {"half-way through a move", 5, 60, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clearAll();
    Picture& p = addPicture(1);
    // A default text show comes first, so the picture stands at (0, 0) as a text before the move
    // is given.
    TextShowArguments().on(p);
    moveTo(p, 100, 40, 10);
    updateFrames(p, c.framesBefore);

    TextShowArguments offset;
    offset.x = 10;
    offset.y = -5;
    offset.frames = 4;
    offset.relative = 1;
    offset.on(p);
    // Worked for the half-way case: with 4 of the move's 10 ticks left, x = 100 - 100 × 4 / 10 =
    // 60 and y = 40 - 40 × 4 / 10 = 24. The relative show starts from that in-effect position.
    EXPECT_EQ(p.startX, c.startX);
    EXPECT_EQ(p.startY, c.startY);
    // The target is the start plus the offset (10, -5), not the offset from the origin.
    EXPECT_EQ(p.targetX, c.startX + 10);
    EXPECT_EQ(p.targetY, c.startY - 5);
  }
}

TEST_F(ShowTextTest, ATextFollowingTheMapIsPlacedOnTheMap) {
  Picture& p = addPicture(1);
  // In pixels, 400 and 80 quarter pixels are 100 and 20, and they are added to the show position.
  mapState.displayX = 400;  // quarter pixels
  mapState.displayY = 80;
  TextShowArguments show;
  show.x = 10;
  show.y = 20;
  show.blendWord = 0x100;
  show.on(p);
  EXPECT_EQ(p.followsMap, 1);
  // Worked: x = 10 + 400 / 4 = 110 and y = 20 + 80 / 4 = 40. Blend bit 0x100 is what makes the
  // picture follow the map.
  EXPECT_EQ(p.targetX, 110);
  EXPECT_EQ(p.targetY, 40);
  EXPECT_EQ(p.startX, 110);

  // A relative show of a picture that already follows the map: the offset
  // is from where it stands on the map.
  show.relative = 1;
  show.on(p);
  // Worked: the offset (10, 20) is added to the map-placed (110, 40), and the map offset is not
  // added a second time.
  EXPECT_EQ(p.targetX, 120);
  EXPECT_EQ(p.targetY, 60);
}

TEST_F(ShowTextTest, TheResetMakesATextOfAnyPictureAndKeepsWhatTextsKeep) {
  Picture& p = addPicture(1);
  // Each field set here holds a non-reset value, so the expectations below show which fields the
  // text show resets and which it keeps.
  p.isWindow = 1;
  p.shapeKind = 2;
  p.shapeFilled = 0;
  p.erased = 1;
  p.erasing = 1;
  p.hidden = 1;
  p.captureKind = 2;
  p.cutActive = 1;
  p.isFree = 1;
  p.tileWindowEdges = 1;
  p.divisionsX = 7;
  p.maskFlag = 1;
  p.flashRemaining = 9;
  // The sampling expectations below are checked with this system value set to 1.
  systemState.systemValue123 = 1;
  TextShowArguments show;
  show.blendWord = 0x200 | 1;  // bit 9 tiles window edges, which a text leaves alone
  show.on(p);
  EXPECT_EQ(p.isText, 1);
  EXPECT_EQ(p.isWindow, 0);
  EXPECT_EQ(p.shapeKind, -1);
  EXPECT_EQ(p.shapeFilled, 1);
  EXPECT_EQ(p.erased | p.erasing | p.hidden, 0);
  EXPECT_EQ(p.captureKind, -1);
  EXPECT_EQ(p.cutActive, 0);
  EXPECT_EQ(p.nearestSampling, 1);
  EXPECT_EQ(p.textRenderer.nearestAfterSharp, 1);
  // Bit 9 is stripped from the blend word 0x201, leaving the plain blend 1 as the target.
  EXPECT_EQ(p.targetBlend, 1);
  // Kept.
  EXPECT_EQ(p.isFree, 1);
  EXPECT_EQ(p.tileWindowEdges, 1);
  EXPECT_EQ(p.divisionsX, 7);
  EXPECT_EQ(p.maskFlag, 1);
  EXPECT_EQ(p.flashRemaining, 9);
}

TEST_F(ShowTextTest, TheTextIsLaidOutAnewAndRevealedAtThePictureTextSpeed) {
  Picture& p = addPicture(1);
  // The picture text speed comes from this system value and appears as the renderer's display
  // speed.
  systemState.systemValue11 = 30;
  TextShowArguments show;
  show.text = "abcdef";
  show.on(p);
  EXPECT_EQ(p.textRenderer.shownText, "abcdef");
  EXPECT_EQ(p.textRenderer.laidOutText, "abcdef");
  EXPECT_EQ(p.textRenderer.displaySpeed, 30.0);
  EXPECT_FALSE(p.textRenderer.showAllAtOnce);
  EXPECT_EQ(p.textRenderer.progress, 0.0);
  updateFrames(p, 3);
  // Progress advances by one per frame, so three updates give 3.0.
  EXPECT_EQ(p.textRenderer.progress, 3.0);

  // The same text shown again starts its reveal over.
  p.textRenderer.showAllAtOnce = true;
  show.on(p);
  EXPECT_EQ(p.textRenderer.progress, 0.0);
  EXPECT_FALSE(p.textRenderer.showAllAtOnce);
}

TEST_F(ShowTextTest, AnEmptyTextHasNoSize) {
  Picture& p = addPicture(1);
  TextShowArguments show;
  show.text = "a longer text";
  show.on(p);
  ASSERT_GT(p.cellWidth, 0);
  // With an empty text, the width, the height and the start width all drop to 0 rather than
  // keeping the longer text's size.
  show.text.clear();
  show.on(p);
  EXPECT_EQ(p.cellWidth, 0);
  EXPECT_EQ(p.cellHeight, 0);
  EXPECT_EQ(p.startCellWidth, 0);
  // A move measures the text again, and finds nothing either.
  moveTo(p, 5, 5, 0);
  EXPECT_EQ(p.cellWidth, 0);
  EXPECT_EQ(p.cellHeight, 0);
}

TEST_F(ShowTextTest, ADelayedTextShowWaitsAndRunsWithItsOwnArguments) {
  Picture& p = addPicture(1);
  TextShowArguments early;
  early.text = "early";
  early.x = 11;
  early.delay = 2;
  early.opacity = 90;
  TextShowArguments later;
  later.text = "later text";
  later.x = 22;
  later.y = 33;
  later.delay = 4;
  later.frames = 6;
  later.anchor = 1;
  // Both shows only queue entries, in the order given. Neither touches the picture yet.
  early.on(p);
  later.on(p);
  ASSERT_EQ(p.delayQueue.size(), 2u);
  EXPECT_EQ(p.delayQueue[1],
            (PictureDelayEntry{4, delayedShowText, 22, 33, 1, 255, 0, 6, 100, 100, 0, 1, kPlainTextColor, 0}));
  EXPECT_EQ(p.delayStrings[1], std::vector<std::string>{"later text"});
  EXPECT_EQ(p.isText, 0) << "nothing changes before the entry runs";

  // The early entry, delayed 2, still waits after two updates and runs on the third. The later
  // one, delayed 4, runs on the fifth.
  updateFrames(p, 2);
  EXPECT_EQ(p.isText, 0);
  updateFrames(p, 1);
  EXPECT_EQ(p.isText, 1);
  EXPECT_EQ(p.textRenderer.shownText, "early");
  EXPECT_EQ(p.targetX, 11);
  EXPECT_EQ(p.targetOpacity, 90);
  updateFrames(p, 2);
  EXPECT_EQ(p.textRenderer.shownText, "later text");
  EXPECT_EQ(p.targetX, 22);
  EXPECT_EQ(p.targetY, 33);
  EXPECT_EQ(p.anchor, 1);
  EXPECT_EQ(p.totalFrames, 6);
  // Worked: "later text" is 10 single-byte glyphs × 12 = 120. The size is taken from the entry's
  // own text, not from "early".
  EXPECT_EQ(p.cellWidth, 10 * 12);
  EXPECT_TRUE(p.delayQueue.empty());
}

TEST_F(ShowTextTest, PicCodeInAMessageGivesThePicturesText) {
  const int32_t three = 3, zero = 0, one = 1, full = 255, hundred = 100, color = kPlainTextColor;
  const uint8_t relative = 0;
  // A range from 3 to 3 gives only picture 3 the text. The named constants stand for the plain
  // show arguments.
  showPictureRangeText(three, three, "勇者", zero, zero, one, full, zero, zero, hundred, hundred, zero, zero, color,
                       zero, relative);
  EXPECT_EQ(expandControlCodes("名前:\\pic[3]です", -1, -1, -1, false), "名前:勇者です");
  // No picture 4 exists, so the code expands to the not-found text instead of an empty string.
  EXPECT_EQ(expandControlCodes("\\pic[4]", -1, -1, -1, false), kPictureNotFoundText);
}

}  // namespace
