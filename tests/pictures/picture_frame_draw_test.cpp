// Headless, frame by frame as the frame body runs it: a picture shown from
// an image file, then moved and erased, updated and drawn in layer 0 onto
// the back buffer, whose pixels show where and how strongly it landed.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "core/screen_geometry.h"
#include "pictures/picture_frame.h"
#include "pictures/picture_timing_support.h"
#include "platform/draw_state.h"
#include "platform/pixels.h"
#include "platform/window.h"

namespace {

class PictureFrameDrawTest : public PictureTimingTest {
 protected:
  void SetUp() override {
    PictureTimingTest::SetUp();
    saved_ = {screenWidth, screenHeight, screenScale};
    kitSetScreenMode(32, 16, 32, 60);
    kitResetDrawingForScreen();
    screenWidth = 32;
    screenHeight = 16;
    screenScale = 1;
    folder_.png("red.png", 4, 4, 0xFFFF0000u);
  }
  void TearDown() override {
    clearPictures(pictureList, 1);
    screenWidth = saved_[0];
    screenHeight = saved_[1];
    screenScale = saved_[2];
    PictureTimingTest::TearDown();
  }
  // The pictures' part of one drawn frame.
  static void frame() {
    updatePictures();
    kitSetDrawTarget(kKitBackBuffer);
    kitClearDrawTarget();
    drawPictureLayer(0);
  }
  static int redAt(int x, int y) { return static_cast<int>((kitGetGraphPixel(kKitBackBuffer, x, y) >> 16) & 0xFF); }
  static Picture& shownRed() {
    showPictureRange(1, 1, "red.png", 1, 1, 0, 0, 1, 255, 0, 0, 100, 100, 0, 0, kNeutralColor, 0, 0, 0);
    return pictureNumbered(1);
  }
  std::array<int32_t, 3> saved_{};
};

TEST_F(PictureFrameDrawTest, AShownPictureMovesAcrossTheScreenAndFadesOut) {
  shownRed();
  frame();
  EXPECT_EQ(redAt(1, 1), 255);
  EXPECT_EQ(redAt(5, 1), 0);

  moveX(pictureNumbered(1), 8, 8);
  for (int32_t f = 0; f < 8; ++f) {
    frame();
    const int left = f + 1;  // one tick's pixel per frame
    EXPECT_EQ(redAt(left, 1), 255) << "frame " << f;
    EXPECT_EQ(redAt(left - 1, 1), 0) << "frame " << f;
    EXPECT_EQ(redAt(left + 4, 1), 0) << "frame " << f;
  }

  erasePicture(pictureNumbered(1), 2, 0, kKeepColor);
  frame();
  EXPECT_NEAR(redAt(9, 1), 127, 1) << "half the opacity over black";
  frame();
  EXPECT_EQ(redAt(9, 1), 0);
  EXPECT_TRUE(pictureList.pictures.empty()) << "removed in the frame its erase ended";
}

TEST_F(PictureFrameDrawTest, AFrameThatIsNotDrawnStillAdvancesAndRemoves) {
  shownRed();
  moveX(pictureNumbered(1), 8, 4);
  updatePictures();
  updatePictures();  // not drawn
  frame();
  EXPECT_EQ(redAt(6, 1), 255);
  EXPECT_EQ(redAt(5, 1), 0);
  erasePicture(pictureNumbered(1), 1, 0, kKeepColor);
  updatePictures();
  EXPECT_TRUE(pictureList.pictures.empty());
}

}  // namespace
