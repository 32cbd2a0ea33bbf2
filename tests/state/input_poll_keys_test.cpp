/*
 * These tests drive pollInput one poll at a time through the InputPoll fixture and check how
 * keyboard, pad and injected values turn into keys, rawKeys, the virtual decide, cancel, sub and
 * extra buttons, and their held, pushed and released flags. Each case sets device state on fixture
 * fields, polls, then reads inputState. An injected value lasts one poll: the poll that uses it
 * zeroes it. Without focus, keys read up while rawKeys keep following the device.
 * systemState.keyConfig decides which keyboard key and pad bit feed each virtual button, next to
 * the fixed keys.
 */
#include <vector>

#include "input_poll_fixture.h"
#include "platform/key_codes.h"
#include "state/input_state.h"
#include "state/key_config.h"

namespace {

// Both focus states are run to show that injection ignores focus. The second poll shows that
// nothing of the injection carries over once its slot has been zeroed.
TEST_F(InputPoll, InjectedKeyCountsInExactlyOnePoll) {
  for (bool focused : {true, false}) {
    windowFocused = focused;
    inputState.injectKeys[kitKeyEnter] = 1;
    poll();
    EXPECT_EQ(inputState.keys[kitKeyEnter], 1) << focused;
    EXPECT_EQ(inputState.enterInjected, 1) << focused;
    EXPECT_EQ(inputState.decideKeyHeld, 1) << focused;
    EXPECT_EQ(inputState.injectKeys[kitKeyEnter], 0) << focused;
    poll();
    EXPECT_EQ(inputState.keys[kitKeyEnter], 0) << focused;
    EXPECT_EQ(inputState.enterInjected, 0) << focused;
    EXPECT_EQ(inputState.decideKeyHeld, 0) << focused;
  }
}

TEST_F(InputPoll, InjectedButtonsAndDirectionsLastOnePoll) {
  windowFocused = false;
  inputState.injectDecide = 1;
  inputState.injectCancel = 1;
  inputState.injectSub = 1;
  inputState.injectDown = 1;
  poll();
  EXPECT_EQ(inputState.decideHeld, 1);
  EXPECT_EQ(inputState.cancelHeld, 1);
  EXPECT_EQ(inputState.subHeld, 1);
  EXPECT_EQ(inputState.downHeld, 1);
  EXPECT_EQ(inputState.decidePushed, 1);
  // Down alone yields 2 in direction8; in the replay test, up alone yields 8.
  EXPECT_EQ(inputState.direction8, 2);
  poll();
  EXPECT_EQ(inputState.decideHeld, 0);
  EXPECT_EQ(inputState.downHeld, 0);
  EXPECT_EQ(inputState.injectDecide, 0);
}

struct ButtonCase {
  const char* name;
  std::vector<int> keys;
  uint8_t decide, cancel, sub;
};

// Z, X and C come from the default slots 144, 145 and 146, which hold key code plus 100 (see the
// key configuration tests). The other keys are fixed to a button. Insert is given by its raw code
// 210, and Kanji counts only as a playback speed key.
TEST_F(InputPoll, FixedAndConfiguredKeysMakeTheVirtualButtons) {
  const ButtonCase cases[] = {
      {"Z (decide slot)", {kitKeyZ}, 1, 0, 0},
      {"X (cancel slot)", {kitKeyX}, 0, 1, 0},
      {"C (sub slot)", {kitKeyC}, 0, 0, 1},
      {"Enter", {kitKeyEnter}, 1, 0, 0},
      {"Space", {kitKeySpace}, 1, 0, 0},
      {"Numpad Enter", {kitKeyNumpadEnter}, 1, 0, 0},
      {"Escape", {kitKeyEscape}, 0, 1, 0},
      {"Backspace", {kitKeyBackspace}, 0, 1, 0},
      {"Numpad 0", {kitKeyNumpad0}, 0, 1, 0},
      {"Insert", {210}, 0, 1, 0},
      {"Kanji only in replay", {kitKeyKanji}, 0, 0, 0},
      {"Left Shift", {kitKeyLeftShift}, 0, 0, 1},
      {"Right Shift", {kitKeyRightShift}, 0, 0, 1},
      {"A (unbound)", {kitKeyA}, 0, 0, 0},
  };
  // Clearing the table first leaves only this case's keys down. With no injection or replay, each
  // held flag equals its key-held flag.
  for (const ButtonCase& c : cases) {
    keyboard.fill(0);
    for (int k : c.keys) hold(k);
    poll();
    EXPECT_EQ(inputState.decideKeyHeld, c.decide) << c.name;
    EXPECT_EQ(inputState.cancelKeyHeld, c.cancel) << c.name;
    EXPECT_EQ(inputState.subKeyHeld, c.sub) << c.name;
    EXPECT_EQ(inputState.decideHeld, c.decide) << c.name;
    EXPECT_EQ(inputState.cancelHeld, c.cancel) << c.name;
    EXPECT_EQ(inputState.subHeld, c.sub) << c.name;
  }
}

// decideEnabled only stops keys from feeding decideKeyHeld. injectDecide still sets both flags on
// the next poll.
TEST_F(InputPoll, DisabledDecideIgnoresKeysButNotInjection) {
  inputState.decideEnabled = 0;
  hold(kitKeyEnter);
  hold(kitKeyZ);
  poll();
  EXPECT_EQ(inputState.decideKeyHeld, 0);
  EXPECT_EQ(inputState.keys[kitKeyEnter], 1);  // the key itself still reads down
  inputState.injectDecide = 1;
  poll();
  EXPECT_EQ(inputState.decideKeyHeld, 1);
  EXPECT_EQ(inputState.decideHeld, 1);
}

// keyEnabled zeroes a key in keys while rawKeys keeps the device value, and an injection overrides
// it. After resetInputState the held key reads down again, so the reset enables keys again.
TEST_F(InputPoll, DisabledKeyReadsUpUnlessInjected) {
  inputState.keyEnabled[kitKeyEnter] = 0;
  hold(kitKeyEnter);
  poll();
  EXPECT_EQ(inputState.keys[kitKeyEnter], 0);
  EXPECT_EQ(inputState.rawKeys[kitKeyEnter], 1);
  EXPECT_EQ(inputState.decideKeyHeld, 0);
  inputState.injectKeys[kitKeyEnter] = 1;
  poll();
  EXPECT_EQ(inputState.keys[kitKeyEnter], 1);
  resetInputState();
  poll();
  EXPECT_EQ(inputState.keys[kitKeyEnter], 1);
}

TEST_F(InputPoll, KeyConfigurationChangesTheDecideKey) {
  // The swap moves the old decide value, 144, into cancel, the slot that held 145.
  setKeyConfig(145, 0, true);  // X to decide; Z moves to cancel
  holdOnly({kitKeyX});
  poll();
  EXPECT_EQ(inputState.decideKeyHeld, 1);
  EXPECT_EQ(inputState.cancelKeyHeld, 0);
  holdOnly({kitKeyZ});
  poll();
  EXPECT_EQ(inputState.decideKeyHeld, 0);
  EXPECT_EQ(inputState.cancelKeyHeld, 1);

  // Pad button 1 to decide: button 0 moves to cancel.
  holdOnly({});
  pad.connected = true;
  // 302 is stored as mask 0x20, and cancel, which held 0x20, takes decide's old 0x10.
  setKeyConfig(302, 0, false);
  pad.buttons = 1u << 1;
  poll();
  // Device bit 1 (value 2) arrives as 0x20, so device bits land four places higher in padButtons.
  // Device bit 0 accordingly reaches the 0x10 mask that cancel now holds.
  EXPECT_EQ(inputState.padButtons & 0x20u, 0x20u);
  EXPECT_EQ(inputState.decideKeyHeld, 1);
  EXPECT_EQ(inputState.cancelKeyHeld, 0);
  pad.buttons = 1u << 0;
  poll();
  EXPECT_EQ(inputState.decideKeyHeld, 0);
  EXPECT_EQ(inputState.cancelKeyHeld, 1);

  // A slot outside the keyboard range matches no key.
  systemState.keyConfig.keyboardSub = 99;
  pad.buttons = 0;
  holdOnly({255});
  poll();
  EXPECT_EQ(inputState.subKeyHeld, 0);
}

// A left trigger of 9 sets nothing and 10 does. With both triggers past that point, both 0xC000
// bits are set and the extra button is held and pushed. A pad without the standard layout reports
// -1 for the trigger values and no extra button.
TEST_F(InputPoll, PadTriggersAddButtonBitsAndTheExtraButton) {
  pad.connected = true;
  pad.standardLayout = true;
  pad.leftTrigger = 9;
  poll();
  EXPECT_EQ(inputState.padButtons & 0xC000u, 0u);
  EXPECT_EQ(inputState.leftTrigger, 9);
  EXPECT_EQ(inputState.extraKeyHeld, 0);
  pad.leftTrigger = 10;
  pad.rightTrigger = 200;
  poll();
  EXPECT_EQ(inputState.padButtons & 0xC000u, 0xC000u);
  EXPECT_EQ(inputState.extraKeyHeld, 1);
  EXPECT_EQ(inputState.extraHeld, 1);
  EXPECT_EQ(inputState.extraPushed, 1);
  EXPECT_EQ(inputState.rightTrigger, 200);
  pad.standardLayout = false;  // no trigger values from a generic pad
  poll();
  EXPECT_EQ(inputState.leftTrigger, -1);
  EXPECT_EQ(inputState.extraKeyHeld, 0);
}

// Key 220 feeds the windows-key flags. When focus is lost, prevKeys keeps the last focused poll
// while keys and ctrlHeld drop. The windows key stays held without focus, but is not pushed again
// because it was already down.
TEST_F(InputPoll, WithoutFocusKeysReadUpButRawKeysAndWindowsKeyStay) {
  hold(kitKeyEnter);
  hold(kitKeyLeftCtrl);
  hold(220);
  poll();
  EXPECT_EQ(inputState.ctrlHeld, 1);
  EXPECT_EQ(inputState.windowsKeyHeld, 1);
  EXPECT_EQ(inputState.windowsKeyPushed, 1);
  windowFocused = false;
  poll();
  EXPECT_EQ(inputState.keys[kitKeyEnter], 0);
  EXPECT_EQ(inputState.prevKeys[kitKeyEnter], 1);
  EXPECT_EQ(inputState.rawKeys[kitKeyEnter], 1);
  EXPECT_EQ(inputState.decideKeyHeld, 0);
  EXPECT_EQ(inputState.ctrlHeld, 0);
  EXPECT_EQ(inputState.windowsKeyHeld, 1);
  EXPECT_EQ(inputState.windowsKeyPushed, 0);
}

// On the second poll all three keys are still down, so the pushed flags fall to 0 while the held
// flags stay.
TEST_F(InputPoll, ModifierAndSpecialKeysHaveHeldAndPushedFlags) {
  hold(kitKeyRightShift);
  hold(kitKeyEscape);
  hold(197);  // Pause counts as the print key
  poll();
  EXPECT_EQ(inputState.shiftHeld, 1);
  EXPECT_EQ(inputState.shiftPushed, 1);
  EXPECT_EQ(inputState.escHeld, 1);
  EXPECT_EQ(inputState.escPushed, 1);
  EXPECT_EQ(inputState.printKeyHeld, 1);
  EXPECT_EQ(inputState.printKeyPushed, 1);
  poll();
  EXPECT_EQ(inputState.shiftHeld, 1);
  EXPECT_EQ(inputState.shiftPushed, 0);
  EXPECT_EQ(inputState.escPushed, 0);
  EXPECT_EQ(inputState.printKeyPushed, 0);
}

// F1 to F10 are consecutive from kitKeyF1, and F12 has its own constant. Released is set only in
// the first poll after F10 goes up. A function key held without focus does not count.
TEST_F(InputPoll, FunctionKeysHoldPushAndReleaseF10) {
  hold(kitKeyF1 + 9);  // F10
  hold(kitKeyF1 + 7);  // F8
  hold(kitKeyF12);
  poll();
  EXPECT_EQ(inputState.f10Held, 1);
  EXPECT_EQ(inputState.f10Pushed, 1);
  EXPECT_EQ(inputState.f10Released, 0);
  EXPECT_EQ(inputState.f8Held, 1);
  EXPECT_EQ(inputState.f9Held, 0);
  EXPECT_EQ(inputState.f12Pushed, 1);
  poll();
  EXPECT_EQ(inputState.f10Pushed, 0);
  EXPECT_EQ(inputState.f12Held, 1);
  holdOnly({});
  poll();
  EXPECT_EQ(inputState.f10Held, 0);
  EXPECT_EQ(inputState.f10Released, 1);
  poll();
  EXPECT_EQ(inputState.f10Released, 0);
  hold(kitKeyF1 + 1);  // F2, but the window has no focus
  windowFocused = false;
  poll();
  EXPECT_EQ(inputState.f2Held, 0);
}

// resetInputState keeps the previous-poll history, so keys held across the reset are not pushed
// again.
TEST_F(InputPoll, ResetLeavesThePreviousPollAlone) {
  hold(kitKeyEnter);
  hold(200);  // Up
  poll();
  resetInputState();
  poll();
  // Still held since the previous poll: not pushed again after a reset.
  EXPECT_EQ(inputState.decidePushed, 0);
  EXPECT_EQ(inputState.upPushed, 0);
  EXPECT_EQ(inputState.decideHeld, 1);
}

}  // namespace
