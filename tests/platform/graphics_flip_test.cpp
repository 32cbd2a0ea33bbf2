#include <gtest/gtest.h>

#include "platform/draw_state.h"
#include "platform/pixels.h"
#include "platform/window.h"

// Flipping presents the back buffer through the window, also headless,
// whatever scaling filter full-screen scaling asks for.
TEST(ScreenFlip, PresentsTheBackBufferWithEitherFilter) {
  kitSetScreenMode(64, 48, 32, 60);
  ASSERT_EQ(kitInit(), 0);
  kitResetDrawingForScreen();
  const int64_t before = kitPresentedFrameCount();
  for (int mode : {0, 1}) {
    kitSetFullScreenScaling(mode);
    EXPECT_EQ(kitGetFullScreenScaling(), mode);
    EXPECT_EQ(kitFlipScreen(), 0);
  }
  EXPECT_EQ(kitPresentedFrameCount() - before, 2);
  kitSetFullScreenScaling(0);
  kitEnd();
}
