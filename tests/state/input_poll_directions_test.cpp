/*
 * Checks how each poll of the input state turns held keys, a pad's hat and its stick into
 * direction fields, with directions in numeric keypad layout (8 up, 2 down, 4 left, 6 right, 9
 * up-right, 0 none). Each test sets the InputPoll fixture's keyboard, pad, focus, settings or
 * frameUnit, calls poll, then reads inputState. Cases inside one test run one after another on the
 * same fixture, so each case first releases everything and polls so that earlier keys or hats do
 * not carry over.
 */
#include <string>
#include <vector>

#include "input_poll_fixture.h"
#include "platform/key_codes.h"
#include "state/input_state.h"

namespace {

// Key codes held for the four directions, used as they stand.
constexpr int up = 200, down = 208, left = 203, right = 205;

// One poll of a case: exactly the keys held, and the 8-way and 4-way directions expected after it.
struct PollStep {
  std::vector<int> keys;  // held in this poll
  int direction8;
  int direction4;
};

struct DirectionCase {
  const char* name;
  std::vector<PollStep> steps;
};

// The 4-way value follows the newest key: up then right gives 6, and right then up gives 8, while
// the 8-way value gives 9 both times. When both keys of an axis arrive in the same poll, down and
// right win, as the 2 and 6 cases show.
TEST_F(InputPoll, DirectionsFollowTheKeyPressedLast) {
  const DirectionCase cases[] = {
      {"up then down, then down released", {{{up}, 8, 8}, {{up, down}, 2, 2}, {{up}, 8, 8}}},
      {"up and down in the same poll", {{{up, down}, 2, 2}, {{up, down}, 2, 2}, {{up}, 8, 8}}},
      {"down then up: up wins while both held", {{{down}, 2, 2}, {{down, up}, 8, 8}, {{down}, 2, 2}}},
      {"up then right", {{{up}, 8, 8}, {{up, right}, 9, 6}, {{up}, 8, 8}, {{}, 0, 0}}},
      {"right then up", {{{right}, 6, 6}, {{up, right}, 9, 8}, {{right}, 6, 6}}},
      {"left and right together", {{{left, right}, 6, 6}, {{left}, 4, 4}}},
      {"down-left, then left released", {{{down, left}, 1, 4}, {{down}, 2, 2}}},
      {"up-left, up released hands over to left", {{{left}, 4, 4}, {{left, up}, 7, 8}, {{left}, 4, 4}}},
      {"numeric keypad", {{{kitKeyNumpad8}, 8, 8}, {{kitKeyNumpad8, kitKeyNumpad6}, 9, 6}, {{kitKeyNumpad2}, 2, 2}}},
      {"down-right released together", {{{down, right}, 3, 6}, {{}, 0, 0}}},
  };
  for (const DirectionCase& c : cases) {
    holdOnly({});
    poll(2);
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const PollStep& s = c.steps[i];
      // The keyboard is cleared before each step, so a key missing from a step counts as released.
      keyboard.fill(0);
      for (int k : s.keys) hold(k);
      poll();
      EXPECT_EQ(inputState.direction8, s.direction8) << c.name << ", poll " << i + 1;
      EXPECT_EQ(inputState.direction4, s.direction4) << c.name << ", poll " << i + 1;
    }
  }
}

// Pushed and changed fields last a single poll: the second poll, with the same keys, clears them.
// Dropping right then changes the 8-way value from 9 to 8, which direction8Changed reports again.
TEST_F(InputPoll, DerivedDirectionFieldsOfOnePoll) {
  holdOnly({up, right});
  poll();
  EXPECT_EQ(inputState.upHeld, 1);
  EXPECT_EQ(inputState.rightHeld, 1);
  EXPECT_EQ(inputState.upPushed, 1);
  EXPECT_EQ(inputState.rightPushed, 1);
  EXPECT_EQ(inputState.direction4Pushed, 6);  // right beats up
  EXPECT_EQ(inputState.direction8Changed, 9);
  EXPECT_EQ(inputState.verticalDirection, 8);
  EXPECT_EQ(inputState.horizontalDirection, 6);
  EXPECT_EQ(inputState.verticalPushed, 8);
  EXPECT_EQ(inputState.horizontalPushed, 6);
  poll();
  EXPECT_EQ(inputState.upPushed, 0);
  EXPECT_EQ(inputState.direction4Pushed, 0);
  EXPECT_EQ(inputState.direction8Changed, 0);
  EXPECT_EQ(inputState.verticalPushed, 0);
  holdOnly({up});
  poll();
  EXPECT_EQ(inputState.direction8Changed, 8);
  EXPECT_EQ(inputState.horizontalDirection, 0);
}

struct RepeatCase {
  int frameUnit;
  std::vector<int> firingPolls;  // 1-based, within the first 30 polls
};

// The delay and interval at frameUnit 1 (16 and 5 polls) are divided by frameUnit. For example, at
// 2 this gives 8 and 2, so the repeat fires at 1 and 9, then every second poll. The press poll
// itself always fires.
TEST_F(InputPoll, HeldDirectionRepeatsOnTheSchedule) {
  const RepeatCase cases[] = {
      {1, {1, 17, 22, 27}},            // delay 16, interval 5
      {2, {1, 9, 11, 13, 15, 17, 19}},  // delay 8, interval 2
      {3, {1, 6, 7, 8, 9, 10}},         // delay 5, interval 1 (5 / 3 rounds down)
  };
  for (const RepeatCase& c : cases) {
    frameUnit = c.frameUnit;
    holdOnly({});
    poll(2);
    hold(left);
    std::vector<int> fired;
    for (int p = 1; p <= 30; ++p) {
      poll();
      if (inputState.direction4Repeat != 0) {
        EXPECT_EQ(inputState.direction4Repeat, 4);
        EXPECT_EQ(inputState.direction8Repeat, 4);
        EXPECT_EQ(inputState.horizontalRepeat, 4);
        fired.push_back(p);
      }
    }
    std::vector<int> expected;
    for (int p : c.firingPolls) expected.push_back(p);
    // The table stops early. These lines add the firings that follow within 30 polls: every second
    // poll to 29 at frameUnit 2, and every poll from 11 at frameUnit 3.
    if (c.frameUnit == 2) expected.insert(expected.end(), {21, 23, 25, 27, 29});
    if (c.frameUnit == 3) {
      for (int p = 11; p <= 30; ++p) expected.push_back(p);
    }
    EXPECT_EQ(fired, expected) << "frameUnit " << c.frameUnit;
  }
}

// Adding up to a held left turns the 8-way value into 7. The repeat then fires at once and next 16
// polls later, just as for a fresh press.
TEST_F(InputPoll, ChangingDirectionRestartsTheRepeatDelay) {
  hold(left);
  poll(10);
  hold(up);  // 7 now: the count starts again
  std::vector<int> fired;
  for (int p = 1; p <= 20; ++p) {
    poll();
    if (inputState.direction8Repeat != 0) fired.push_back(p);
  }
  EXPECT_EQ(fired, (std::vector<int>{1, 17}));
}

// Unlike the direction repeat, the decide tick does not fire on the press poll. It first fires
// once 16 polls are held, then every 5. Releasing the key zeroes both the count and the tick.
TEST_F(InputPoll, DecideRepeatTickFirstFiresAfterTheDelay) {
  hold(kitKeyEnter);
  std::vector<int> ticks;
  for (int p = 1; p <= 31; ++p) {
    poll();
    EXPECT_EQ(inputState.decideHoldFrames, p);
    if (inputState.decideRepeatTick) ticks.push_back(p);
  }
  EXPECT_EQ(ticks, (std::vector<int>{16, 21, 26, 31}));
  EXPECT_EQ(inputState.decideRepeatTick, 1);
  release(kitKeyEnter);
  poll();
  EXPECT_EQ(inputState.decideHoldFrames, 0);
  EXPECT_EQ(inputState.decideRepeatTick, 0);
}

// Hat bits as the device gives them: up 1, right 2, down 4, left 8.
constexpr uint8_t hatUp = 1, hatRight = 2, hatDown = 4, hatLeft = 8;

// The hat angles are in hundredths of a degree, clockwise from up: 0 up, 9000 right, 18000 down,
// 27000 left.
struct HatPollCase {
  const char* name;
  std::vector<uint8_t> hats;  // one per poll
  int povResolved;            // after the last poll
  int direction8;
};

// A diagonal resolves to the axis that was just added. For example, up then up-right gives 9000,
// and right then up-right gives 0. Centring keeps the last resolved angle while the direction
// drops to 0. Each case ends with a centred poll.
TEST_F(InputPoll, HatDiagonalsResolveByTheAxisHeldBefore) {
  const HatPollCase cases[] = {
      {"up, then up-right", {hatUp, hatUp | hatRight}, 9000, 9},
      {"right, then up-right", {hatRight, hatUp | hatRight}, 0, 9},
      {"down, then down-right", {hatDown, hatDown | hatRight}, 9000, 3},
      {"right, then down-right", {hatRight, hatDown | hatRight}, 18000, 3},
      {"down, then down-left", {hatDown, hatDown | hatLeft}, 27000, 1},
      {"left, then down-left", {hatLeft, hatDown | hatLeft}, 18000, 1},
      {"up, then up-left", {hatUp, hatUp | hatLeft}, 27000, 7},
      {"left, then up-left", {hatLeft, hatUp | hatLeft}, 0, 7},
      {"centred keeps the last", {hatLeft, 0}, 27000, 0},
  };
  pad.connected = true;
  for (const HatPollCase& c : cases) {
    for (uint8_t hat : c.hats) {
      pad.hat = hat;
      poll();
    }
    EXPECT_EQ(inputState.povResolved, c.povResolved) << c.name;
    EXPECT_EQ(inputState.direction8, c.direction8) << c.name;
    pad.hat = 0;
    poll();
  }
}

TEST_F(InputPoll, HatDiagonalHoldsBothDirections) {
  pad.connected = true;
  pad.hat = hatUp | hatRight;
  poll();
  EXPECT_EQ(inputState.povRaw, 4500);
  EXPECT_EQ(inputState.upHeld, 1);
  EXPECT_EQ(inputState.rightHeld, 1);
  EXPECT_EQ(inputState.downHeld, 0);
  EXPECT_EQ(inputState.leftHeld, 0);
}

// An untrusted hat is still read into povRaw but moves no direction. One centred poll makes it
// trusted again, and usePadHat set to 0 then switches it off.
TEST_F(InputPoll, HatIsIgnoredWhenUntrustedOrSwitchedOff) {
  pad.connected = true;
  pad.hat = hatDown;
  inputState.povTrusted = 0;  // as the frame loop leaves a hat that rests off centre
  poll();
  EXPECT_EQ(inputState.downHeld, 0);
  EXPECT_EQ(inputState.povRaw, 18000);
  pad.hat = 0;
  poll();  // once centred, it is trusted
  EXPECT_EQ(inputState.povTrusted, 1);
  pad.hat = hatDown;
  poll();
  EXPECT_EQ(inputState.downHeld, 1);
  systemState.usePadHat = 0;
  poll();
  EXPECT_EQ(inputState.downHeld, 0);
}

// Losing focus releases every pad input at once. The hat angles and the trigger fall back to -1,
// and the stick returns to 0.
TEST_F(InputPoll, WithoutFocusThePadIsReleasedAndTheHatForgotten) {
  pad.connected = true;
  pad.hat = hatUp;
  pad.axes[0] = 32767;
  pad.buttons = 1;
  poll();
  EXPECT_EQ(inputState.upHeld, 1);
  EXPECT_EQ(inputState.rightHeld, 1);
  windowFocused = false;
  poll();
  EXPECT_EQ(inputState.upHeld, 0);
  EXPECT_EQ(inputState.rightHeld, 0);
  EXPECT_EQ(inputState.padButtons, 0u);
  EXPECT_EQ(inputState.povRaw, -1);
  EXPECT_EQ(inputState.povLastPure, -1);
  EXPECT_EQ(inputState.povResolved, -1);
  EXPECT_EQ(inputState.stickX, 0);
  EXPECT_EQ(inputState.leftTrigger, -1);
}

struct StickCase {
  int16_t rawX;
  bool usePadStick;
  bool rightHeld;
  bool leftHeld;
};

TEST_F(InputPoll, StickCountsPastItsThreshold) {
  pad.connected = true;
  // Raw 6292 gives 49 and 6325 gives 50 once the 15 % dead zone is taken
  // out; the test checks the stick value too, so the threshold is tested
  // even if the kit's scaling changes.
  const StickCase cases[] = {
      {0, true, false, false},        {3000, true, false, false},   {6292, true, false, false},
      {6325, true, true, false},      {32767, true, true, false},   {-6325, true, false, true},
      {-32768, true, false, true},    {32767, false, false, false},
  };
  for (const StickCase& c : cases) {
    pad.axes[0] = c.rawX;
    systemState.usePadStick = c.usePadStick;
    poll();
    // The held flags are checked against the stick value itself, so a change to the dead-zone
    // scaling still tests the threshold of 50. With usePadStick off, even full deflection holds
    // nothing.
    const bool beyond = inputState.stickX >= 50 || inputState.stickX <= -50;
    EXPECT_EQ(inputState.rightHeld, c.rightHeld) << c.rawX << " stick " << inputState.stickX;
    EXPECT_EQ(inputState.leftHeld, c.leftHeld) << c.rawX << " stick " << inputState.stickX;
    if (c.usePadStick) {
      EXPECT_EQ(beyond, c.rightHeld || c.leftHeld) << c.rawX;
    }
  }
  pad.axes[0] = 6292;
  poll();
  EXPECT_EQ(inputState.stickX, 49);
  pad.axes[0] = 6325;
  poll();
  EXPECT_EQ(inputState.stickX, 50);
}

// upEnabled at 0 blocks up from the keyboard and the stick, but the hat and injectUp still hold
// it. The injection is cleared after the poll that used it.
TEST_F(InputPoll, DirectionEnableFlagsBlockKeysAndStickButNotHatOrInjection) {
  pad.connected = true;
  inputState.upEnabled = 0;
  hold(up);
  poll();
  EXPECT_EQ(inputState.upHeld, 0);
  pad.axes[1] = -32768;
  poll();
  EXPECT_EQ(inputState.upHeld, 0);
  pad.hat = hatUp;
  poll();
  EXPECT_EQ(inputState.upHeld, 1);
  pad.hat = 0;
  inputState.injectUp = 1;
  poll();
  EXPECT_EQ(inputState.upHeld, 1);
  poll();
  EXPECT_EQ(inputState.upHeld, 0);  // the injection lasted one poll
}

}  // namespace
