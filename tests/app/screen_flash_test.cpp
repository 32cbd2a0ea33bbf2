/*
 * Draws a red screen flash over a grey 16 x 8 frame and reads its middle pixel to check how
 * drawScreenFlash blends the flash colour into the frame as its frames run out. A flash with no
 * length must leave the frame untouched.
 */
#include <gtest/gtest.h>

#include "app/frame_body.h"
#include "core/screen_geometry.h"
#include "platform/draw_state.h"
#include "platform/graph.h"
#include "platform/pixels.h"
#include "platform/primitives.h"
#include "platform/window.h"
#include "state/system_state.h"

namespace {

class ScreenFlash : public ::testing::Test {
 protected:
  // A pure red flash lasting 10 frames on a 16 x 8 screen; the frames left are set by each case.
  void SetUp() override {
    kitSetScreenMode(16, 8, 32, 60);
    kitResetDrawingForScreen();
    screenWidth = 16;
    screenHeight = 8;
    systemState = SystemState();
    systemState.flashRed = 255;
    systemState.flashGreen = 0;
    systemState.flashBlue = 0;
    systemState.flashFrames = 10;
  }
  void TearDown() override {
    systemState = SystemState();
    screenWidth = 640;
    screenHeight = 480;
  }
  // Grey 100 fills the screen before each draw, so each case starts from the same frame; only the
  // RGB of pixel (7, 4) is returned.
  static uint32_t drawFlashOverGrey(int framesLeft) {
    kitSetBlendMode(0, 255);
    kitDrawBox(0, 0, 16, 8, kitMakeColor(100, 100, 100), 1);
    systemState.flashFramesLeft = framesLeft;
    drawScreenFlash();
    return kitGetGraphPixel(kKitBackBuffer, 7, 4) & 0xFFFFFFu;
  }
};

TEST_F(ScreenFlash, FadesFromItsColourToNothing) {
  struct Case {
    int framesLeft;
    int red, grey;  // expected red channel and the other channels
  } cases[] = {
      {10, 255, 0},   // start: the flash colour alone
      {5, 177, 50},   // middle: half way between flash and frame (127/255)
      {0, 100, 100},  // end: the frame as it was
  };
  // With 5 of 10 frames left the flash weighs about 127/255: red 100 + 155 x 127/255 is about 177,
  // and green and blue 100 x 128/255 are about 50.
  for (const Case& c : cases) {
    uint32_t pixel = drawFlashOverGrey(c.framesLeft);
    // One step of tolerance allows for rounding in the blend.
    EXPECT_NEAR(static_cast<int>((pixel >> 16) & 0xFF), c.red, 1) << c.framesLeft;
    EXPECT_NEAR(static_cast<int>((pixel >> 8) & 0xFF), c.grey, 1) << c.framesLeft;
  }
}

TEST_F(ScreenFlash, AFlashWithoutALengthDrawsNothing) {
  // 0x646464 is grey 100 in each channel, the frame as drawn.
  systemState.flashFrames = 0;
  EXPECT_EQ(drawFlashOverGrey(5), 0x646464u);
}

}  // namespace
