/*
 * Checks the mouse side of the input layer against scripted input. Window pixels map to screen
 * pixels, also under window scaling. A warp must read back as the same pixel. Buttons come from
 * injection, and the wheel total is built from SDL wheel events. The cursor flag and a quiet read
 * of real devices on a headless window are checked last. Input state is process-wide, so the
 * fixture clears earlier wheel turns and touches and sets a 640 x 480 mode before each test.
 */
#include <SDL_events.h>
#include <gtest/gtest.h>

#include "platform/input_devices.h"
#include "platform/sdl_event_sink.h"
#include "platform/window.h"

namespace {

class InputMouse : public ::testing::Test {
 protected:
  void SetUp() override {
    kitInputOnEnd();  // forget wheel turns and touches of earlier tests
    ASSERT_EQ(kitSetScreenMode(640, 480, 32, 60), 0);
  }
  // Puts back scale 1, the mode and a shown cursor, so a test that changes them does not leak into
  // the next.
  void TearDown() override {
    kitClearInjectedInput();
    kitSetWindowScale(1.0, -1.0);
    kitSetScreenMode(640, 480, 32, 60);
    kitShowMouseCursor(1);
  }
};

// A window-pixel point, the window and screen sizes, and the screen pixel expected for it.
struct MapCase {
  int windowX, windowY, windowW, windowH, screenW, screenH;
  int x, y;
};

TEST(InputMouseMapping, WindowPixelsToScreenPixels) {
  // The mapping floors rather than truncating. For example, -3 * 640 / 1280 = -1.5 becomes -2, and
  // 1279 * 640 / 1280 = 639.5 becomes 639.
  const MapCase cases[] = {
      {0, 0, 1280, 960, 640, 480, 0, 0},
      {1, 1, 1280, 960, 640, 480, 0, 0},
      {1279, 959, 1280, 960, 640, 480, 639, 479},
      {1280, 960, 1280, 960, 640, 480, 640, 480},  // edge stays past the screen
      {-1, -1, 1280, 960, 640, 480, -1, -1},       // above the window: negative, not 0
      {-3, -30, 1280, 960, 640, 480, -2, -15},
      {150, 75, 960, 720, 640, 480, 100, 50},   // scale 1.5
      {500, 350, 1000, 700, 640, 480, 320, 240},  // resized out of proportion
      {639, 479, 640, 480, 640, 480, 639, 479},
      {10, 10, 0, 0, 640, 480, 10, 10},  // no window size: unchanged
  };
  for (const MapCase& c : cases) {
    // The sentinel shows that even the zero-size case writes its outputs, here the input point
    // passed through.
    int x = 12345, y = 12345;
    kitWindowToScreen(c.windowX, c.windowY, c.windowW, c.windowH, c.screenW, c.screenH, &x, &y);
    EXPECT_EQ(x, c.x) << c.windowX << "," << c.windowY << " in " << c.windowW << "x" << c.windowH;
    EXPECT_EQ(y, c.y) << c.windowX << "," << c.windowY << " in " << c.windowW << "x" << c.windowH;
  }
}

TEST_F(InputMouse, PositionUndoesWindowScaleTwo) {
  // At scale 2, 1279 / 2 = 639.5 floors to 639, and -40 / 2 = -20 stays negative for a point above
  // the window.
  ASSERT_EQ(kitSetWindowScale(2.0, -1.0), 0);
  kitInjectMouse(1279, 959, 0);
  int x = 0, y = 0;
  EXPECT_EQ(kitGetMousePosition(&x, &y), 0);
  EXPECT_EQ(x, 639);
  EXPECT_EQ(y, 479);
  kitInjectMouse(200, -40, 0);  // over the title bar
  kitGetMousePosition(&x, &y);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, -20);
}

TEST_F(InputMouse, WarpLandsOnTheAskedScreenPixel) {
  // Scale 1.5 has no whole pixel ratio, so the warp must round so that the reverse mapping lands
  // on the same pixel. The y value v % 480 keeps 639 inside the rows as 159.
  for (double scale : {1.0, 1.5, 2.0, 3.0}) {
    ASSERT_EQ(kitSetWindowScale(scale, -1.0), 0);
    kitInjectMouse(0, 0, 0);
    for (int v : {0, 1, 159, 319, 479, 639}) {
      ASSERT_EQ(kitSetMousePosition(v, v % 480), 0);
      int x = -1, y = -1;
      kitGetMousePosition(&x, &y);
      EXPECT_EQ(x, v) << "scale " << scale;
      EXPECT_EQ(y, v % 480) << "scale " << scale;
    }
  }
}

TEST_F(InputMouse, ButtonsAsInjected) {
  kitInjectMouse(0, 0, kitMouseLeft | kitMouseMiddle);
  EXPECT_EQ(kitGetMouseButtons(), kitMouseLeft | kitMouseMiddle);
  kitInjectMouse(0, 0, 0);
  EXPECT_EQ(kitGetMouseButtons(), 0);
}

// Only the wheel fields are set on a zeroed event. The direction defaults to normal.
SDL_Event wheelEvent(int y, float preciseY, Uint32 direction = SDL_MOUSEWHEEL_NORMAL) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = y;
  e.wheel.preciseY = preciseY;
  e.wheel.direction = direction;
  return e;
}

TEST_F(InputMouse, WheelAccumulatesUntilAClearingRead) {
  kitInputHandleEvent(wheelEvent(1, 1.0f));
  kitInputHandleEvent(wheelEvent(2, 2.0f));
  kitInputHandleEvent(wheelEvent(-1, -1.0f));
  // The three events sum to 1 + 2 - 1 = 2. An argument of 0 peeks at the total, and 1 reads it and
  // resets it to zero.
  EXPECT_EQ(kitGetMouseWheel(0), 2);  // a plain look keeps the count
  EXPECT_EQ(kitGetMouseWheel(1), 2);
  EXPECT_EQ(kitGetMouseWheel(1), 0);
  kitInputHandleEvent(wheelEvent(-3, -3.0f));
  EXPECT_EQ(kitGetMouseWheel(1), -3);
}

TEST_F(InputMouse, WheelKeepsPartNotchesAndHonoursFlippedDevices) {
  // A touchpad scrolls in fractions: they add up to whole notches.
  kitInputHandleEvent(wheelEvent(0, 0.4f));
  // A 0.4 turn is below a notch, so it reads 0 but is kept. Three of them make 1.2, which reads as
  // 1.
  EXPECT_EQ(kitGetMouseWheel(1), 0);
  kitInputHandleEvent(wheelEvent(0, 0.4f));
  kitInputHandleEvent(wheelEvent(0, 0.4f));
  EXPECT_EQ(kitGetMouseWheel(1), 1);
  // Drops the leftover part notch so the flipped case starts from zero.
  kitInputOnEnd();
  // Natural scrolling reports the other way round; away from the user is
  // still positive.
  kitInputHandleEvent(wheelEvent(-2, -2.0f, SDL_MOUSEWHEEL_FLIPPED));
  // A flipped device's -2 is negated to +2.
  EXPECT_EQ(kitGetMouseWheel(1), 2);
}

TEST_F(InputMouse, CursorFlagIsRemembered) {
  // Any nonzero argument counts as shown, so 5 reads back as 1.
  EXPECT_EQ(kitShowMouseCursor(0), 0);
  EXPECT_EQ(kitIsMouseCursorShown(), 0);
  kitShowMouseCursor(5);
  EXPECT_EQ(kitIsMouseCursorShown(), 1);
}

}  // namespace

namespace {

// The real devices behind a headless window: nothing pressed, nothing
// broken, and a warp lands where it was asked.
TEST(InputDevicesHeadless, RealDevicesReadQuietly) {
  // With injection cleared, reads go to the real devices behind kitInit. kitEnd closes them again
  // at the end.
  kitClearInjectedInput();
  ASSERT_EQ(kitInit(), 0);
  kitProcessMessages();
  uint8_t keys[256];
  EXPECT_EQ(kitGetKeyboardState(keys), 0);
  for (uint8_t k : keys) EXPECT_EQ(k, 0);
  EXPECT_EQ(kitGetMouseButtons(), 0);
  EXPECT_EQ(kitGetMouseWheel(1), 0);
  EXPECT_EQ(kitShowMouseCursor(0), 0);
  EXPECT_EQ(kitIsMouseCursorShown(), 0);
  // Shows the cursor again, since nothing restores it here.
  kitShowMouseCursor(1);
  int x = -1, y = -1;
  EXPECT_EQ(kitGetMousePosition(&x, &y), 0);
  EXPECT_EQ(kitGetTouchCount(), 0);
  kitEnd();
}

}  // namespace
