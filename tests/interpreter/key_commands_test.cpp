// Key input, key state and key enable: what the key-input wait stores for
// each device and sub-mode, when a waiting command ends, and simulated
// input that lives for exactly one poll.

#include <gtest/gtest.h>

#include <functional>

#include "core/screen_geometry.h"
#include "interpreter/key_input_wait.h"
#include "interpreter/script_harness.h"
#include "platform/input_devices.h"
#include "platform/window.h"
#include "state/input_state.h"
#include "state/system_state.h"

namespace {

using script::kKeyEnable;
using script::kKeyInput;
using script::kKeyState;
using script::var;

// The options bit that makes key input wait: with it set, a value of 0 counts as nothing found and
// the command stays waiting, while without it the current value is stored at once and the script
// goes on.
constexpr int32_t kWaitForKey = 0x80;

// Puts the device number in bits 8 and up of the options; the cases use 1 keyboard, 2 pad, 3
// mouse, 4 stick, 5 hat and 6 touch, and options without a device read the decide, cancel and
// direction inputs.
constexpr int32_t device(int32_t d) { return d << 8; }

// Resets input and system state around each test so that input set by one test, or system value
// 59, does not leak into the next one.
class KeyCommands : public InterpreterTest {
 protected:
  void SetUp() override {
    InterpreterTest::SetUp();
    inputState = InputState();
    systemState = SystemState();
    // Touch positions are scaled to this geometry, so 0.5 and 0.25 read back as 320 and 120.
    screenWidth = 640, screenHeight = 480, screenScale = 1;
  }
  // Injected input is cleared before the states are reset.
  void TearDown() override {
    kitClearInjectedInput();
    inputState = InputState();
    systemState = SystemState();
    InterpreterTest::TearDown();
  }

  // Key input into var 1, then var 2 := 1 to show the script went on.
  EventInterpreter& keyInput(int32_t options, int32_t third = 0, int frames = 1) {
    // The set of variable 2 after the key input shows whether the script got past the command
    // within the given frames.
    ScriptBuilder s;
    s.add(kKeyInput, {var(1), options, third}).set(var(2), 1);
    return runScript(s, -1, frames);
  }
};

struct WaitCase {
  const char* name;
  int32_t options;
  std::function<void()> input;
  int32_t stored;  // 0 with the wait bit: nothing found, the wait goes on
};

// Stored directions follow the pattern 2 down, 4 left, 6 right, 8 up, 3 down-right and 9 up-right;
// keyboard keys are stored as 100 plus the key (key 30 gives 130) and pad buttons as 300 plus a
// number (bit 7 gives 304).
TEST_F(KeyCommands, WhatTheWaitStoresForEachDeviceAndSubMode) {
  const WaitCase cases[] = {
      {"decide pushed", kWaitForKey | 0x10, [] { inputState.decidePushed = 1; }, 10},
      {"decide held is no push", kWaitForKey | 0x10, [] { inputState.decideHeld = 1; }, 0},
      {"decide held, read at once", 0x10, [] { inputState.decideHeld = 1; }, 10},
      {"decide repeat with variable 59", kWaitForKey | 0x10,
       [] { inputState.decideRepeatTick = 1, systemState.systemValue59 = 1; }, 10},
      {"cancel of decide+cancel+directions", kWaitForKey | 0x31, [] { inputState.cancelPushed = 1; }, 11},
      {"down of decide+cancel+directions", kWaitForKey | 0x31, [] { inputState.direction4Repeat = 2; }, 2},
      {"direction blocked while repeating decide is held", kWaitForKey | 0x11,
       [] { inputState.direction4Repeat = 2, inputState.decideHeld = 1, systemState.systemValue59 = 1; }, 0},
      {"sub key held", 0x40, [] { inputState.subHeld = 1; }, 12},
      {"eight directions held", 2, [] { inputState.direction8 = 9; }, 9},
      {"up only, pushed", kWaitForKey | 3, [] { inputState.upPushed = 1; }, 8},
      {"up only, held without repeat", kWaitForKey | 3, [] { inputState.upHeld = 1; }, 0},
      {"left only, held and repeating", kWaitForKey | 5,
       [] { inputState.leftHeld = 1, inputState.direction4Repeat = 4; }, 4},
      {"keyboard key", device(1), [] { inputState.keys[30] = 1; }, 130},
      {"pad button 4", device(2), [] { inputState.padButtons = 0x10u << 3; }, 304},
      {"mouse left pushed", kWaitForKey | device(3) | 0x10, [] { inputState.mouseLeftPushed = 1; }, 20},
      {"mouse right held", device(3) | 0x30, [] { inputState.mouseRightHeld = 1; }, 21},
      {"mouse x 0 waits on", kWaitForKey | device(3) | 1, [] { inputState.mouseX = 0; }, 0},
      {"mouse x", kWaitForKey | device(3) | 1, [] { inputState.mouseX = 5; }, 5},
      {"mouse y", device(3) | 2, [] { inputState.mouseY = 77; }, 77},
      {"wheel", device(3) | 3, [] { inputState.wheel = -2; }, -2},
      {"stick 1 y", device(4) | 1, [] { inputState.stickY = -600; }, -600},
      {"stick 1 x", device(4) | 2, [] { inputState.stickX = 250; }, 250},
      {"stick 1 magnitude", device(4) | 4, [] { inputState.stickX = 300, inputState.stickY = 400; }, 500},
      {"stick 2 angle", device(4) | 7, [] { inputState.stickRX = -1000; }, 1800},
      {"trigger 1", device(4) | 9, [] { inputState.leftTrigger = 255; }, 1000},
      {"trigger 2 of a pad without triggers", device(4) | 10, [] { inputState.rightTrigger = -1; }, 0},
      {"hat four-way left", device(5) | 1, [] { inputState.povResolved = 27000; }, 4},
      {"hat exact down-right", device(5) | 2, [] { inputState.povRaw = 13500; }, 3},
      {"hat exact between", device(5) | 2, [] { inputState.povRaw = 10000; }, 0},
      {"hat up only", device(5) | 3, [] { inputState.povRaw = 31500; }, 8},
      {"hat vertical pair", device(5) | 7, [] { inputState.povRaw = 0; }, 8},
      {"hat horizontal pair", device(5) | 8, [] { inputState.povRaw = 9000; }, 6},
      {"hat centred", device(5) | 4, [] { inputState.povRaw = -1; }, 0},
  };
  for (const WaitCase& c : cases) {
    SCOPED_TRACE(c.name);
    inputState = InputState();
    systemState = SystemState();
    // -99 is a value no case stores, so a wait that stored nothing shows up here.
    variable(1) = -99;
    c.input();
    // The run loop passes a finished wait in the next frame.
    EventInterpreter& done = keyInput(c.options, 0, 2);
    // A waiting case that finds nothing must leave the variable, keep waitKey at 1 and hold the
    // script; every other case stores its value, clears waitKey and reaches the set of variable 2.
    const bool waits = (c.options & kWaitForKey) != 0;
    if (waits && c.stored == 0) {
      EXPECT_EQ(variable(1), -99);
      EXPECT_EQ(done.waitKey, 1);
      EXPECT_EQ(variable(2), 0);
    } else {
      EXPECT_EQ(variable(1), c.stored);
      EXPECT_EQ(done.waitKey, 0);
      EXPECT_EQ(variable(2), 1);
    }
    // Cleared so that a later waiting case is not misread as having gone on.
    variable(2) = 0;
  }
}

// Angles are in tenths of a degree measured from +x towards +y, so (0, 1000) gives 900 and (1000,
// 1000) gives 450; the centre (0, 0) gives 0.
TEST_F(KeyCommands, StickAngles) {
  EXPECT_EQ(stickAngle(1000, 0), 0);
  EXPECT_EQ(stickAngle(0, 1000), 900);
  EXPECT_EQ(stickAngle(-1000, 0), 1800);
  EXPECT_EQ(stickAngle(0, -1000), 2700);
  EXPECT_EQ(stickAngle(0, 0), 0);
  EXPECT_EQ(stickAngle(1000, 1000), 450);
}

// Three frames with no input leave the command waiting.
TEST_F(KeyCommands, AWaitHoldsUntilTheInputComes) {
  keyInput(kWaitForKey | 0x10, 0, 3);
  EXPECT_EQ(interpreter_.waitKey, 1);
  // The push arrives during the wait: this frame stores 10 and ends the wait, but the script goes
  // on only in the frame after.
  inputState.decidePushed = 1;
  runFrame(interpreter_);
  EXPECT_EQ(variable(1), 10);
  EXPECT_EQ(interpreter_.waitKey, 0);
  EXPECT_EQ(variable(2), 0);
  runFrame(interpreter_);
  EXPECT_EQ(variable(2), 1);
}

// The touch point is injected in normalized coordinates and read back scaled by the 640 by 480
// mode; sub-mode 3 reads the id, -11 giving 11.
TEST_F(KeyCommands, TouchReadsTheIndexedPoint) {
  ASSERT_EQ(kitSetScreenMode(640, 480, 32, 60), 0);
  KitTouchPoint point;
  point.id = -11;
  point.x = 0.5f, point.y = 0.25f;
  kitInjectTouchPoints({point});
  keyInput(device(6) | 1, 0);
  EXPECT_EQ(variable(1), 320);
  keyInput(device(6) | 2, 0);
  EXPECT_EQ(variable(1), 120);
  keyInput(device(6) | 3, 0);
  EXPECT_EQ(variable(1), 11);
  variable(1) = -99;
  keyInput(device(6) | 1, 1);  // only one point: index 1 finds nothing
  EXPECT_EQ(variable(1), 0);
}

// Pad buttons 4 and 6 (bits 7 and 9) are already held when the wait starts.
TEST_F(KeyCommands, WaitingForTheKeyboardOrPadSkipsWhatIsHeldAlready) {
  inputState.padButtons = (0x10u << 3) | (0x10u << 5);
  keyInput(kWaitForKey | device(2));
  // The first held button's code is remembered, and the wait goes on because holding is no new
  // push.
  EXPECT_EQ(interpreter_.lastPadCode, 304);
  EXPECT_EQ(interpreter_.waitKey, 1);
}

// Bit 0x1000 sets testedKeyCode only from the argument after the options; a command without that
// argument leaves it at 0.
TEST_F(KeyCommands, TestedKeyCodeNeedsTheFourthArgument) {
  ScriptBuilder s;
  s.add(kKeyInput, {var(1), 0x1000 | device(1)});
  runScript(s);
  EXPECT_EQ(interpreter_.testedKeyCode, 0);
  ScriptBuilder t;
  t.add(kKeyInput, {var(1), 0x1000 | device(1), 130});
  runScript(t);
  EXPECT_EQ(interpreter_.testedKeyCode, 130);
}

// Key state sets inject flags in inputState rather than the read inputs themselves; bits 28 and up
// choose the kind: 0 buttons, 1 a keyboard key, 2 the mouse.
TEST_F(KeyCommands, KeyStateSetsSimulatedInput) {
  ScriptBuilder s;
  s.add(kKeyState, {0x80 | 0x10 | 0x01})                    // up, down, decide
      .add(kKeyState, {1 << 28, 99})                         // key 0
      .add(kKeyState, {(1 << 28), 400})                      // key 255
      .add(kKeyState, {(2 << 28) | 1 | 8 | 16, 33, 44});     // left button, position, wheel
  runScript(s);
  EXPECT_EQ(inputState.injectUp, 1);
  EXPECT_EQ(inputState.injectDown, 1);
  EXPECT_EQ(inputState.injectDecide, 1);
  EXPECT_EQ(inputState.injectCancel, 0);
  EXPECT_EQ(inputState.injectKeys[0], 1);
  EXPECT_EQ(inputState.injectKeys[255], 1);
  EXPECT_EQ(inputState.injectMouseLeft, 1);
  EXPECT_EQ(inputState.injectMouseX, 33);
  EXPECT_EQ(inputState.injectMouseY, 44);
  EXPECT_EQ(inputState.injectWheel, 33);  // bits 3 and 4 share argument 2
  EXPECT_EQ(inputState.injectWheelSet, 1);

  // Reset so that the flags checked below can only come from the next command.
  inputState = InputState();
  ScriptBuilder none;
  none.add(kKeyState, {0x08});
  runScript(none);
  // Bit 0x08 alone sets none of the seven button flags.
  EXPECT_EQ(inputState.injectDecide + inputState.injectCancel + inputState.injectSub + inputState.injectUp +
                inputState.injectDown + inputState.injectLeft + inputState.injectRight,
            0);
}

// Polls with the window reported active, a released keyboard and a still mouse, so any decide seen
// can come only from the injected input.
TEST_F(KeyCommands, SimulatedButtonsAreSeenForOnePollOnly) {
  ASSERT_EQ(kitSetScreenMode(640, 480, 32, 60), 0);
  setWindowActiveSource([] { return 1; });
  KeyTable released{};
  auto poll = [&] {
    kitInjectKeyboardState(released.data());
    kitInjectMouse(0, 0, 0);
    pollInput();
  };
  resetInputState();
  poll();
  ScriptBuilder s;
  s.add(kKeyState, {0x01});
  runScript(s);
  poll();
  // The first poll after key state shows decide both held and newly pushed.
  EXPECT_EQ(inputState.decideHeld, 1);
  EXPECT_EQ(inputState.decidePushed, 1);
  // The next poll shows it released, so the injected input was used up by one poll.
  poll();
  EXPECT_EQ(inputState.decideHeld, 0);
  setWindowActiveSource(nullptr);
}

// Bits 28 and up choose the target as in key state; in the third command the argument 99 names key
// 0, and key 1 stays enabled.
TEST_F(KeyCommands, KeyEnable) {
  ScriptBuilder s;
  s.add(kKeyEnable, {0x200 | 0x300 | 0x01});           // decide: bits 8 and 9 act as bit 9
  s.add(kKeyEnable, {0x100 | 0x02});                    // cancel read, hero ignores it
  s.add(kKeyEnable, {(1 << 28) | 0x100 | 0, 99});       // key 0 off
  s.add(kKeyEnable, {(1 << 28) | 0x100 | 1});           // mouse off
  runScript(s);
  // Decide is off for both reads and the hero, while cancel stays enabled for reads but not for
  // the hero; turning the mouse off leaves the pad on.
  EXPECT_EQ(inputState.decideEnabled, 0);
  EXPECT_EQ(inputState.heroUseDecide, 0);
  EXPECT_EQ(inputState.cancelEnabled, 1);
  EXPECT_EQ(inputState.heroUseCancel, 0);
  EXPECT_EQ(inputState.keyEnabled[0], 0);
  EXPECT_EQ(inputState.keyEnabled[1], 1);
  EXPECT_EQ(inputState.mouseEnabled, 0);
  EXPECT_EQ(inputState.padEnabled, 1);

  // -1 as stored names every key; a variable holding -1 names key 0.
  variable(5) = -1;
  ScriptBuilder t;
  // A literal -1 names every key, so key 200 goes off too.
  t.add(kKeyEnable, {(1 << 28) | 0x100 | 0, -1});
  runScript(t);
  EXPECT_EQ(inputState.keyEnabled[200], 0);
  ScriptBuilder u;
  // Without bit 0x100 the key is turned back on, and only key 0 is named, so key 200 stays off.
  u.add(kKeyEnable, {(1 << 28) | 0, var(5)});
  runScript(u);
  EXPECT_EQ(inputState.keyEnabled[0], 1);
  EXPECT_EQ(inputState.keyEnabled[200], 0);
  ScriptBuilder v;
  // Bits 0 and 1 without bit 0x100 turn every key and the mouse back on.
  v.add(kKeyEnable, {(1 << 28) | 3});
  runScript(v);
  EXPECT_EQ(inputState.keyEnabled[200], 1);
  EXPECT_EQ(inputState.mouseEnabled, 1);
}

}  // namespace
