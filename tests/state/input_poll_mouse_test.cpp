/*
 * These tests cover the mouse side of pollInput. The device position is divided by the window
 * scale into rawMouseX/Y and then by screenScale into game coordinates, which are clamped at the
 * screen edges. They also check movement deltas, behaviour without focus, injected position and
 * buttons, which presses count, the focus gate on the wheel, and when a hidden cursor is shown.
 * Wheel turns enter as SDL events through kitInputHandleEvent; everything else comes from the
 * fixture's injected device state.
 */
#include <SDL_events.h>

#include "input_poll_fixture.h"
#include "platform/sdl_event_sink.h"
#include "state/input_state.h"

namespace {

// windowX/Y are divided by windowScale to give rawX/Y, and rawX/Y are divided by screenScale to
// give mouseX/Y.
struct PositionCase {
  const char* name;
  int screenScale;   // game pixels to screen pixels
  double windowScale;
  int windowX, windowY;  // as the device reports it
  int mouseX, mouseY;    // game coordinates
  int rawX, rawY;
};

// For example, 1279 at window scale 2 gives raw 639, and game 639 at screen scale 1. -3 at window
// scale 2 gives raw -2, so the division rounds down. Game values are clamped, 700 to 640 and
// negatives to 0, while the raw values keep them.
TEST_F(InputPoll, MousePositionInGameCoordinates) {
  const PositionCase cases[] = {
      {"plain", 1, 1.0, 100, 50, 100, 50, 100, 50},
      {"320x240 game", 2, 1.0, 639, 479, 319, 239, 639, 479},
      {"320x240 game, odd pixel", 2, 1.0, 3, 5, 1, 2, 3, 5},
      {"window scaled by 2", 1, 2.0, 1279, 959, 639, 479, 639, 479},
      {"320x240 game, window scaled by 2", 2, 2.0, 1278, 958, 319, 239, 639, 479},
      {"right of and below the screen", 1, 1.0, 700, 500, 640, 480, 700, 500},
      {"above and left of the screen", 2, 1.0, -30, -4, 0, 0, -30, -4},
      {"above the screen, window scaled by 2", 1, 2.0, 10, -3, 5, 0, 5, -2},
  };
  // Each case is a single poll, so its expected values do not depend on the previous case.
  for (const PositionCase& c : cases) {
    screenScale = c.screenScale;
    kitSetWindowScale(c.windowScale, -1.0);
    mouseX = c.windowX;
    mouseY = c.windowY;
    poll();
    EXPECT_EQ(inputState.mouseX, c.mouseX) << c.name;
    EXPECT_EQ(inputState.mouseY, c.mouseY) << c.name;
    EXPECT_EQ(inputState.rawMouseX, c.rawX) << c.name;
    EXPECT_EQ(inputState.rawMouseY, c.rawY) << c.name;
  }
}

// At screen scale 2, 100 to 140 is game 50 to 70, a delta of 20, and 100 to 90 is 50 to 45, a
// delta of -5. A poll without movement gives delta 0 and keeps lastMouseX at 70.
TEST_F(InputPoll, MouseMovementIsMeasuredInGameCoordinates) {
  screenScale = 2;
  mouseX = 100;
  mouseY = 100;
  poll();
  mouseX = 140;
  mouseY = 90;
  poll();
  EXPECT_EQ(inputState.mouseDeltaX, 20);
  EXPECT_EQ(inputState.mouseDeltaY, -5);
  poll();
  EXPECT_EQ(inputState.mouseDeltaX, 0);
  EXPECT_EQ(inputState.lastMouseX, 70);
}

// Without focus the position stays at the last focused value, the buttons read up and the delta is
// 0. The closing poll with focus and released buttons sets up the next scale.
TEST_F(InputPoll, WithoutFocusTheMouseStaysWhereItWas) {
  for (int scale : {1, 2}) {
    screenScale = scale;
    mouseX = 200;
    mouseY = 100;
    mouseButtons = kitMouseLeft;
    poll();
    EXPECT_EQ(inputState.mouseLeftHeld, 1);
    windowFocused = false;
    mouseX = 600;
    mouseY = 400;
    poll(2);
    EXPECT_EQ(inputState.mouseX, 200 / scale) << scale;
    EXPECT_EQ(inputState.mouseY, 100 / scale) << scale;
    EXPECT_EQ(inputState.mouseLeftHeld, 0) << scale;
    EXPECT_EQ(inputState.mouseDeltaX, 0) << scale;
    windowFocused = true;
    mouseButtons = 0;
    poll();
  }
}

// Injection works without focus and is given in screen pixels: 300 at scale 2 is game 150. The
// slot returns to notInjected after one poll, and the position then stays at 150 because there is
// no focus.
TEST_F(InputPoll, InjectedMousePositionIsInScreenPixels) {
  screenScale = 2;
  windowFocused = false;
  mouseX = 10;
  poll();
  inputState.injectMouseX = 300;  // y is kept
  inputState.injectMouseLeft = 1;
  poll();
  EXPECT_EQ(inputState.mouseX, 150);
  EXPECT_EQ(inputState.mouseY, 0);
  EXPECT_EQ(inputState.mouseLeftHeld, 1);
  EXPECT_EQ(inputState.mouseLeftPushed, 1);
  EXPECT_EQ(inputState.injectMouseX, notInjected);
  poll();
  EXPECT_EQ(inputState.mouseX, 150);
  EXPECT_EQ(inputState.mouseLeftHeld, 0);
}

struct DragStep {
  int x, y, buttons;
  uint8_t held, pushed;
};

// A press that starts outside the screen gives nothing, but moving inside while still down counts
// as a fresh press. A press that starts inside stays held when dragged outside. 640,480 is inside,
// matching the clamp limit in the position test.
TEST_F(InputPoll, PressOutsideStartsNothingButADragContinuesOutside) {
  const std::vector<DragStep> steps = {
      {700, 100, kitMouseLeft, 0, 0},  // pressed outside
      {300, 100, kitMouseLeft, 1, 1},  // moved in while down: a press from here
      {300, 100, 0, 0, 0},
      {300, 100, kitMouseLeft, 1, 1},  // pressed inside
      {700, -50, kitMouseLeft, 1, 0},  // dragged out
      {700, -50, 0, 0, 0},
      {640, 480, kitMouseRight, 1, 1},  // the far edge counts as inside
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    const DragStep& s = steps[i];
    mouseX = s.x;
    mouseY = s.y;
    mouseButtons = s.buttons;
    poll();
    // The right flags are checked only for a right-only step, and every other step checks the left
    // flags, including steps with no buttons down.
    const bool right = s.buttons == kitMouseRight;
    EXPECT_EQ(right ? inputState.mouseRightHeld : inputState.mouseLeftHeld, s.held) << "step " << i;
    EXPECT_EQ(right ? inputState.mouseRightPushed : inputState.mouseLeftPushed, s.pushed) << "step " << i;
  }
}

// Builds a wheel event with both the integer and the precise y set, and hands it to the kit's
// event handler as a window event would arrive.
void turnWheel(int notches) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = notches;
  e.wheel.preciseY = static_cast<float>(notches);
  e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  kitInputHandleEvent(e);
}

// Turns made during the unfocused poll and the first two focused polls read 0 and are dropped.
// That is why the third focused poll shows only the -1.
TEST_F(InputPoll, WheelReadsZeroUntilTheFocusHasBeenBackForTwoPolls) {
  turnWheel(2);
  poll();
  EXPECT_EQ(inputState.wheel, 2);
  poll();
  EXPECT_EQ(inputState.wheel, 0);  // the count was cleared by the read

  windowFocused = false;
  turnWheel(1);
  poll();
  EXPECT_EQ(inputState.wheel, 0);
  windowFocused = true;
  turnWheel(3);
  poll();
  EXPECT_EQ(inputState.wheel, 0);
  turnWheel(1);
  poll();
  EXPECT_EQ(inputState.wheel, 0);
  turnWheel(-1);
  poll();
  EXPECT_EQ(inputState.wheel, -1);  // earlier turns were dropped, not saved up
}

// injectWheelSet makes the injected value count without focus. The value is reset to notInjected
// after use, so the next poll reads 0.
TEST_F(InputPoll, InjectedWheelCountsEvenWithoutFocus) {
  windowFocused = false;
  inputState.injectWheelSet = 1;
  inputState.injectWheel = -2;
  poll();
  EXPECT_EQ(inputState.wheel, -2);
  EXPECT_EQ(inputState.injectWheel, notInjected);
  poll();
  EXPECT_EQ(inputState.wheel, 0);
}

// With the game's cursor hidden, the cursor is shown at y -2 and above the screen, stays shown
// back at -1, and hides at 0. It is also shown without focus. When the game leaves the cursor
// visible, polls leave the kit's cursor setting alone.
TEST_F(InputPoll, HiddenCursorShowsOverTheTitleBarAndWithoutFocus) {
  systemState.mouseCursorVisible = 0;
  kitShowMouseCursor(1);
  struct CursorStep {
    bool focused;
    int y;
    int shown;
  };
  const CursorStep steps[] = {
      {true, 100, 0}, {true, -1, 0}, {true, -2, 1}, {true, -1, 1}, {true, 0, 0}, {false, 100, 1},
      {true, 100, 0},
  };
  for (const CursorStep& s : steps) {
    windowFocused = s.focused;
    mouseY = s.y;
    poll();
    EXPECT_EQ(kitIsMouseCursorShown(), s.shown) << s.focused << " y " << s.y;
  }
  systemState.mouseCursorVisible = 1;
  kitShowMouseCursor(0);
  mouseY = -10;
  poll();
  EXPECT_EQ(kitIsMouseCursorShown(), 0);  // left as the game set it
}

// With the mouse disabled, position and buttons stay at the values SetUp left.
TEST_F(InputPoll, DisabledMouseIsNotRead) {
  inputState.mouseEnabled = 0;
  mouseX = 50;
  mouseY = 60;
  mouseButtons = kitMouseLeft;
  poll();
  EXPECT_EQ(inputState.mouseX, 0);
  EXPECT_EQ(inputState.mouseLeftHeld, 0);
}

}  // namespace
