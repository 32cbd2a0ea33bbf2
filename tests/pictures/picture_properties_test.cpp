// What scripts read of a picture: values as they stand mid-move, the map
// shift, the corner sums, both mouse tests and the shown state through a
// fade.

#include "pictures/picture_properties.h"

#include <gtest/gtest.h>

#include "core/screen_geometry.h"
#include "pictures/picture_draw_support.h"
#include "pictures/picture_erase.h"
#include "pictures/picture_list.h"
#include "pictures/picture_mouse_over.h"
#include "pictures/picture_update.h"
#include "pictures/picture_values.h"
#include "state/input_state.h"
#include "world/map_state.h"
#include "world/variable_plus.h"

namespace {

class PicturePropertiesTest : public PictureDrawTest {
 protected:
  void SetUp() override {
    PictureDrawTest::SetUp();
    setScreen(200, 200);
    savedFrameUnit_ = frameUnit;
    frameUnit = 1;
    mapState.displayX = mapState.displayY = 0;
    inputState = InputState();
  }
  void TearDown() override {
    frameUnit = savedFrameUnit_;
    mapState.displayX = mapState.displayY = 0;
    inputState = InputState();
    PictureDrawTest::TearDown();
  }
  static int32_t mouseOver(Picture& p, int32_t x, int32_t y) {
    inputState.mouseX = x;
    inputState.mouseY = y;
    return getPictureProperty(p, 8);
  }
  // 20 x 20 at (10, 10), or 40 x 40 at (100, 100).
  Picture square(int size, double at) {
    Picture p = filledPicture(size, size, 0xFFFFFFFFu);
    placeAt(p, at, at);
    return p;
  }

  int32_t savedFrameUnit_ = 1;
};

// A picture 40 ticks from the end of a 100-tick move from (0, 0) to
// (100, 50), fading in and turning as it goes.
Picture movingPicture() {
  Picture p = shownPicture();
  p.startX = 0;
  p.targetX = 100;
  p.startY = 0;
  p.targetY = 50;
  p.totalFrames = 100;
  p.remainingFrames = 40;
  p.startOpacity = 0;
  p.targetOpacity = 255;
  p.startAngle = 0;
  p.targetAngle = 900;
  p.targetPattern = 3;
  p.cellWidth = 33;
  p.cellHeight = 17;
  return p;
}

TEST_F(PicturePropertiesTest, ValuesInEffectMidMove) {
  Picture moving = movingPicture();
  Picture window = shownPicture();
  window.isWindow = 1;
  window.divisionsX = 200;
  window.divisionsY = 100;
  window.targetZoomX = 150;
  window.targetZoomY = 50.5;
  Picture tall = shownPicture();
  tall.targetZoomX = tall.startZoomX = 100;
  tall.targetZoomY = tall.startZoomY = 150;
  Picture wide = tall;
  wide.targetZoomX = wide.startZoomX = 120;
  Picture following = movingPicture();
  following.followsMap = 1;
  following.wrapOffsetX = 640;
  mapState.displayX = 401;  // quarter pixels: 100 pixels
  mapState.displayY = -7;   // -1 pixel, truncating toward zero

  struct Case {
    const char* what;
    Picture* picture;
    int32_t property;
    int32_t value;
  };
  const Case cases[] = {
      {"x", &moving, 0, 60},
      {"y", &moving, 1, 30},
      {"width", &moving, 2, 33},
      {"height", &moving, 3, 17},
      {"pattern", &moving, 4, 3},
      {"opacity", &moving, 5, 153},
      {"angle", &moving, 6, 540},
      {"zoom", &moving, 7, 100},
      {"shown", &moving, 9, 1},
      {"text of an image", &moving, 10, -1},
      {"corner of a plain picture", &moving, 13, -1},
      {"corner 4 y of a plain picture", &moving, 20, -1},
      {"past the last property", &moving, 23, -1},
      {"negative property", &moving, -1, -1},
      {"window width", &window, 2, 300},
      {"window height", &window, 3, 50},
      {"zoomed only vertically", &tall, 7, 150},
      {"zoom x", &tall, 11, 100},
      {"zoom y", &tall, 12, 150},
      {"zoomed both ways", &wide, 7, 120},
      {"map shift and wrap", &following, 0, 60 - 100 + 640},
      {"map shift y", &following, 1, 30 + 1},
  };
  for (const Case& c : cases) EXPECT_EQ(getPictureProperty(*c.picture, c.property), c.value) << c.what;
}

TEST_F(PicturePropertiesTest, FourCornerPositionsAndCorners) {
  Picture p = shownPicture();
  p.isFree = 1;
  // The running sum is cut to whole pixels after each corner: 3, 3, 3, 3
  // gives 0 where the plain sum 6.96 would give 1.
  p.targetCornerX = p.startCornerX = {3.99, 0.99, 0.99, 0.99};
  p.targetCornerY = {10, 20, 30, 41};
  p.startCornerY = {0, 0, 0, 1};
  p.totalFrames = 10;
  p.remainingFrames = 5;
  p.followsMap = 1;
  p.wrapOffsetY = 7;
  mapState.displayY = 8;  // 2 pixels
  EXPECT_EQ(getPictureProperty(p, 0), 0);
  EXPECT_EQ(getPictureProperty(p, 1), (5 + 10 + 15 + 21) / 4 + 7 - 2);
  const int32_t corners[] = {3, 5 - 2, 0, 10 - 2, 0, 15 - 2, 0, 21 - 2};
  for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(getPictureProperty(p, 13 + i), corners[i]) << "property " << 13 + i;
}

TEST_F(PicturePropertiesTest, TheMouseOverAnUprightPictureCountsItsEdges) {
  Picture p = square(20, 10);
  const struct {
    int32_t x, y, over;
  } cases[] = {{10, 10, 1}, {30, 30, 1}, {30, 10, 1}, {20, 20, 1}, {31, 20, 0}, {9, 20, 0}, {20, 31, 0}};
  for (const auto& c : cases) EXPECT_EQ(mouseOver(p, c.x, c.y), c.over) << c.x << ", " << c.y;
  p.erased = 1;
  EXPECT_EQ(mouseOver(p, 20, 20), 0) << "an erased picture is under no mouse";
}

TEST_F(PicturePropertiesTest, ATurnedPictureIsTestedByItsOutlineFromVersion230) {
  Picture p = square(40, 100);
  p.targetAngle = p.startAngle = 450;
  const struct {
    int version;
    int32_t x, y, over;
  } cases[] = {
      {230, 100, 100, 0},  // the unrotated corner lies outside the turned square
      {229, 100, 100, 1},  // older games test the box
      {230, 120, 120, 1},
      {230, 120, 92, 1},   // inside the turned square's top point
      {230, 140, 140, 0},
  };
  for (const auto& c : cases) {
    setDataVersion(c.version);
    EXPECT_EQ(mouseOver(p, c.x, c.y), c.over) << "version " << c.version << " at " << c.x << ", " << c.y;
  }
  setDataVersion(230);
  p.targetAngle = p.startAngle = 900;
  // A quarter turn maps the corners onto each other: (140, 100) is one, and
  // the mouse on it is over the picture, never lost to a NaN.
  for (const auto& [x, y] : {std::pair{140, 100}, std::pair{100, 140}, std::pair{100, 100}})
    EXPECT_EQ(mouseOver(p, x, y), 1) << x << ", " << y;
  EXPECT_EQ(mouseOver(p, 141, 100), 0);
  // The angle offset effect turns the outline too.
  p.targetAngle = p.startAngle = 0;
  p.angleOffsetTarget = 450;
  EXPECT_EQ(mouseOver(p, 100, 100), 0);
}

TEST_F(PicturePropertiesTest, AFourCornerPictureIsTestedByItsTriangles) {
  Picture p = filledPicture(10, 10, 0xFFFFFFFFu);
  p.isFree = 1;
  // A kite: top-left (10, 10), top-right (50, 10), bottom-left (10, 50),
  // bottom-right pulled in to (20, 20), so the box holds points it lacks.
  p.targetCornerX = p.startCornerX = {10, 50, 10, 20};
  p.targetCornerY = p.startCornerY = {10, 10, 50, 20};
  const struct {
    int version;
    int32_t x, y, over;
  } cases[] = {
      {230, 10, 10, 1},  // on a corner
      {230, 20, 20, 1},
      {230, 14, 12, 1},
      {230, 45, 45, 0},  // inside the box, outside the kite
      {229, 45, 45, 1},
      {230, 60, 30, 0},
      {229, 60, 30, 0},
  };
  for (const auto& c : cases) {
    setDataVersion(c.version);
    EXPECT_EQ(mouseOver(p, c.x, c.y), c.over) << "version " << c.version << " at " << c.x << ", " << c.y;
  }
}

TEST_F(PicturePropertiesTest, AnglesAtAVertexCountAsInside) {
  const PicturePoint triangle[] = {{0, 0}, {10, 0}, {0, 10}};
  EXPECT_TRUE(pointInsideByAngles({0, 0}, triangle, 3));
  EXPECT_TRUE(pointInsideByAngles({0.4, 0.4}, triangle, 3));
  EXPECT_TRUE(pointInsideByAngles({2, 2}, triangle, 3));
  EXPECT_FALSE(pointInsideByAngles({8, 8}, triangle, 3));
}

TEST_F(PicturePropertiesTest, ShownThroughAFadeAndAfterIt) {
  Picture p = square(20, 10);
  erasePicture(p, 3, 0, kPictureKeepColorBit);
  std::vector<int32_t> shown{getPictureProperty(p, 9)};
  for (int frame = 0; frame < 3; ++frame) {
    updatePicture(p);
    shown.push_back(getPictureProperty(p, 9));
  }
  EXPECT_EQ(shown, (std::vector<int32_t>{1, 1, 1, 0}));
  EXPECT_EQ(p.erased, 1);

  Picture held = square(20, 10);
  held.delayQueue.push_back({50, 0});
  held.delayStrings.push_back({""});
  erasePicture(held, 0, 0, kPictureKeepColorBit);
  EXPECT_EQ(getPictureProperty(held, 9), 0) << "erased, though its queue keeps it in the list";
}

TEST_F(PicturePropertiesTest, TextRevealCountsBytesAgainstTheProgress) {
  Picture p = shownPicture();
  p.isText = 1;
  p.textRenderer.workText = std::string(20, 'a');
  p.textRenderer.displaySpeed = 60;  // two units a frame
  p.textRenderer.extraBytes = 3;
  const struct {
    double progress;
    int32_t revealed;
  } cases[] = {{17.9, 0}, {18.0, 1}, {30.0, 1}, {0.0, 0}};
  for (const auto& c : cases) {
    p.textRenderer.progress = c.progress;
    EXPECT_EQ(getPictureProperty(p, 10), c.revealed) << c.progress;
  }
}

TEST_F(PicturePropertiesTest, NumbersWithoutAPictureReadAsNotShown) {
  pictureList = PictureList();
  Picture p = movingPicture();
  p.number = 5;
  pictureList.pictures.push_back(p);
  pictureList.rebuildPictureIndex();
  EXPECT_EQ(getPicturePropertyOfNumber(5, 0), 60);
  EXPECT_EQ(getPicturePropertyOfNumber(6, 9), 0);
  EXPECT_EQ(getPicturePropertyOfNumber(6, 0), -1);
  EXPECT_EQ(getPicturePropertyOfNumber(4, 4), -1);
  // The variable operation of the map world reads them through the reader
  // the pictures install.
  variablePlusSources.pictureProperty = answerPictureProperty;
  EXPECT_EQ(readPicturePlus(5, 1), 30);
  EXPECT_EQ(readPicturePlus(6, 9), 0);
  EXPECT_EQ(readPicturePlus(6, 0), -1);
  variablePlusSources.pictureProperty = nullptr;
  pictureList = PictureList();
}

}  // namespace
