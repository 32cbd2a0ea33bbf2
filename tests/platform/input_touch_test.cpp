/*
 * Checks touch points built from SDL finger events. Fractional positions become screen pixels in a
 * 640 x 480 mode, and points keep their touch-down order and time. A finger is known by device and
 * finger id together. Points go away on lift or focus loss, and injected points stand in for the
 * device's. The fixture clears touches and injection on both ends because touch state is shared
 * across tests.
 */
#include <SDL_events.h>
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/input_devices.h"
#include "platform/sdl_event_sink.h"
#include "platform/window.h"

namespace {

// Device 7 is the default, and the first test expects it back.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID device = 7) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = device;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

class InputTouch : public ::testing::Test {
 protected:
  void SetUp() override {
    kitInputOnEnd();
    kitClearInjectedInput();
    ASSERT_EQ(kitSetScreenMode(640, 480, 32, 60), 0);
  }
  void TearDown() override {
    kitInputOnEnd();
    kitClearInjectedInput();
  }
};

TEST_F(InputTouch, PointsFollowFingersInScreenPixels) {
  // The clock starts at 5'000'000 and the first touch reports 5000, so touch times are a
  // thousandth of the clock's count. 100 ms later gives 5100.
  KitManualClock clock(5'000'000);
  KitScopedClock scoped(clock);
  kitInputHandleEvent(finger(SDL_FINGERDOWN, 11, 0.5f, 0.25f));
  clock.advanceMs(100);
  kitInputHandleEvent(finger(SDL_FINGERDOWN, 12, 0.0f, 0.999f));
  ASSERT_EQ(kitGetTouchCount(), 2);

  int x, y, id, device, time;
  ASSERT_EQ(kitGetTouchPoint(0, &x, &y, &id, &device, &time), 0);
  // 0.5 * 640 = 320 and 0.25 * 480 = 120. For the next point, 0.999 * 480 = 479.52 floors to 479,
  // inside the screen.
  EXPECT_EQ(x, 320);
  EXPECT_EQ(y, 120);
  EXPECT_EQ(id, 11);
  EXPECT_EQ(device, 7);
  EXPECT_EQ(time, 5000);
  // Null outputs skip the fields not wanted.
  ASSERT_EQ(kitGetTouchPoint(1, &x, &y, nullptr, nullptr, &time), 0);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 479);
  EXPECT_EQ(time, 5100);

  // Moving keeps the time of touching down.
  clock.advanceMs(100);
  kitInputHandleEvent(finger(SDL_FINGERMOTION, 11, 0.75f, 0.5f));
  ASSERT_EQ(kitGetTouchPoint(0, &x, &y, nullptr, nullptr, &time), 0);
  EXPECT_EQ(x, 480);
  EXPECT_EQ(y, 240);
  EXPECT_EQ(time, 5000);

  // Lifting the first finger moves the second to the front.
  kitInputHandleEvent(finger(SDL_FINGERUP, 11, 0.75f, 0.5f));
  ASSERT_EQ(kitGetTouchCount(), 1);
  ASSERT_EQ(kitGetTouchPoint(0, nullptr, nullptr, &id, nullptr, nullptr), 0);
  EXPECT_EQ(id, 12);
}

TEST_F(InputTouch, StrayEventsAndBadIndexesAreHarmless) {
  // Motion or lift for a finger that never went down is ignored.
  kitInputHandleEvent(finger(SDL_FINGERMOTION, 3, 0.5f, 0.5f));  // never went down
  kitInputHandleEvent(finger(SDL_FINGERUP, 4, 0.5f, 0.5f));
  EXPECT_EQ(kitGetTouchCount(), 0);
  // The same finger number on two devices is two points.
  kitInputHandleEvent(finger(SDL_FINGERDOWN, 1, 0.1f, 0.1f, 1));
  kitInputHandleEvent(finger(SDL_FINGERDOWN, 1, 0.2f, 0.2f, 2));
  EXPECT_EQ(kitGetTouchCount(), 2);
  int x = 99;
  // Out-of-range indexes return -1 and leave the outputs untouched.
  EXPECT_EQ(kitGetTouchPoint(-1, &x, nullptr, nullptr, nullptr, nullptr), -1);
  EXPECT_EQ(kitGetTouchPoint(2, &x, nullptr, nullptr, nullptr, nullptr), -1);
  EXPECT_EQ(x, 99);
}

TEST_F(InputTouch, LosingTheFocusLiftsAllFingers) {
  kitInputHandleEvent(finger(SDL_FINGERDOWN, 1, 0.1f, 0.1f));
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  kitInputHandleEvent(e);
  EXPECT_EQ(kitGetTouchCount(), 0);
}

TEST_F(InputTouch, InjectedPointsReplaceTheDevice) {
  kitInputHandleEvent(finger(SDL_FINGERDOWN, 1, 0.1f, 0.1f));
  KitTouchPoint p;
  p.id = -5;
  p.x = 0.5f;
  p.y = 0.5f;
  // The two injected points hide the real finger, so the count is 2, not 3. Clearing the injection
  // brings the real finger back.
  kitInjectTouchPoints({p, p});
  EXPECT_EQ(kitGetTouchCount(), 2);
  int x, y, id;
  ASSERT_EQ(kitGetTouchPoint(1, &x, &y, &id, nullptr, nullptr), 0);
  EXPECT_EQ(x, 320);
  EXPECT_EQ(y, 240);
  EXPECT_EQ(id, -5);
  kitClearInjectedInput();
  EXPECT_EQ(kitGetTouchCount(), 1);
}

}  // namespace
