/*
 * Polls the keyboard, game pad and mouse once a frame into inputState and derives the held,
 * pushed, repeat and direction values the game reads. pollInput keeps a fixed order: raw device
 * reads, enabling and injected keys, then either live device polling (recorded into the replay) or
 * replay playback, then the derived values, function keys and the clearing of injections. Each
 * pushed and repeat value compares against PollMemory, which each step updates only after using
 * it, so the steps must keep their order. Focus comes from kitIsWindowActive unless
 * setWindowActiveSource gives another source.
 */
#include "state/input_state.h"

#include <algorithm>

#include "core/screen_geometry.h"
#include "platform/key_codes.h"
#include "platform/window.h"
#include "state/replay_recorder.h"
#include "state/system_state.h"

InputState inputState;

namespace {

// Stick axes count as a direction at 50 either side of the centre; a trigger counts as pressed
// from 10.
constexpr int32_t stickThreshold = 50;
constexpr uint8_t triggerThreshold = 10;
// Pressed triggers join padButtons under these bits, so key configuration masks can name them like
// buttons.
constexpr uint32_t leftTriggerBit = 0x4000;
constexpr uint32_t rightTriggerBit = 0x8000;
constexpr double padDeadZone = 0.15;

// Ties a key index to the InputState members that take its held and pushed flags; readFunctionKeys
// walks the table, and PollMemory keeps one previous flag per entry in the table's order.
struct FunctionKey {
  int code;
  uint8_t InputState::*held;
  uint8_t InputState::*pushed;
};

constexpr FunctionKey functionKeys[] = {
    {60, &InputState::f2Held, &InputState::f2Pushed},   {61, &InputState::f3Held, &InputState::f3Pushed},
    {62, &InputState::f4Held, &InputState::f4Pushed},   {63, &InputState::f5Held, &InputState::f5Pushed},
    {64, &InputState::f6Held, &InputState::f6Pushed},   {65, &InputState::f7Held, &InputState::f7Pushed},
    {67, &InputState::f9Held, &InputState::f9Pushed},   {66, &InputState::f8Held, &InputState::f8Pushed},
    {68, &InputState::f10Held, &InputState::f10Pushed}, {87, &InputState::f11Held, &InputState::f11Pushed},
    {88, &InputState::f12Held, &InputState::f12Pushed},
};
constexpr size_t functionKeyCount = std::size(functionKeys);

// What the poll keeps from one call to the next. The title/reset pass does
// not clear it: pushed flags must keep referring to the previous poll.
struct PollMemory {
  bool deadZoneSet = false;
  uint8_t up = 0, down = 0, left = 0, right = 0;
  uint8_t decide = 0, cancel = 0, sub = 0, extra = 0;
  uint8_t ctrl = 0, shift = 0, esc = 0, windowsKey = 0, printKey = 0;
  uint8_t functionKeys[functionKeyCount] = {};
  int32_t direction8 = 0;
  int32_t sameDirectionPolls = 0;
  // The window's focus in the previous poll and in the one before it.
  bool activeBefore[2] = {false, false};
};

PollMemory memory;
WindowActiveSource activeSource = nullptr;

uint8_t flag(bool value) { return value ? 1 : 0; }
// A press is a held flag that was clear in the previous poll: held 1 after 0 gives 1, held 1 after
// 1 gives 0.
uint8_t pushed(uint8_t held, uint8_t previous) { return flag(held && !previous); }

// A source set through setWindowActiveSource takes the place of the window's own focus.
bool windowActive() { return (activeSource ? activeSource() : kitIsWindowActive()) != 0; }

// Reads the pad's buttons and record; true when the pad has a standard
// layout (and so gives trigger values).
bool readPad(InputState& in, bool active) {
  // Without focus, or with the pad disabled, the record is emptied and the hat centred, which
  // resolveHat and readDirections then take as no hat input.
  in.padButtons = 0;
  if (!active || !in.padEnabled) {
    in.padRecord = {};
    in.padRecord.pov[0] = kitPovCentred;
    return false;
  }
  in.padButtons = kitGetJoypadButtons(1);
  kitGetJoypadDirectInputState(1, &in.padRecord);
  // Only a pad that answers the standard-layout query gives trigger values; for the others both
  // trigger bits stay clear.
  const bool standard = kitGetJoypadXInputState(1, &in.padXInputRecord) == 0;
  if (standard) {
    if (in.padXInputRecord.leftTrigger >= triggerThreshold) in.padButtons |= leftTriggerBit;
    if (in.padXInputRecord.rightTrigger >= triggerThreshold) in.padButtons |= rightTriggerBit;
  }
  // A centred hat marks the hat as trusted; nothing in this file clears the mark.
  if (in.padRecord.pov[0] == kitPovCentred) in.povTrusted = 1;
  return standard;
}

void readKeyboard(InputState& in, bool active) {
  // prevKeys keeps the last poll's filtered keys; rawKeys is read even without focus, which
  // windowsKeyHeld in readSpecialKeys relies on.
  in.prevKeys = in.keys;
  kitGetKeyboardState(in.rawKeys.data());
  if (active) {
    in.keys = in.rawKeys;
  } else {
    in.keys.fill(0);
  }
}

void readStickState(InputState& in, bool active, bool standardPad) {
  if (!active || !in.padEnabled) {
    in.stickX = in.stickY = in.stickZ = in.stickRX = in.stickRY = 0;
    // -1 marks the trigger values as not available, the same as for a pad without the standard
    // layout.
    in.leftTrigger = in.rightTrigger = -1;
    return;
  }
  in.stickX = in.padRecord.x;
  in.stickY = in.padRecord.y;
  in.stickZ = in.padRecord.z;
  in.stickRX = in.padRecord.rx;
  in.stickRY = in.padRecord.ry;
  in.leftTrigger = standardPad ? in.padXInputRecord.leftTrigger : -1;
  in.rightTrigger = standardPad ? in.padXInputRecord.rightTrigger : -1;
}

// A diagonal counts as the axis that was not held before it: sliding from
// up to up-right means right.
int32_t resolveDiagonal(uint32_t angle, int32_t lastPure, int32_t current) {
  // Angles run clockwise from up in hundredths of a degree, so 4500 is up-right; 4500 after a pure
  // up (0) resolves to right (9000), and after anything else to up.
  switch (angle) {
    case 4500: return lastPure == 0 ? 9000 : 0;
    case 13500: return lastPure == 18000 ? 9000 : 18000;
    case 22500: return lastPure == 18000 ? 27000 : 18000;
    case 31500: return lastPure == 0 ? 27000 : 0;
    default: return current;
  }
}

void resolveHat(InputState& in, bool active) {
  if (!active || !in.padEnabled) {
    in.padRecord.pov[0] = kitPovCentred;
    in.povRaw = in.povLastPure = in.povResolved = -1;
    return;
  }
  const uint32_t angle = in.padRecord.pov[0];
  in.povRaw = static_cast<int32_t>(angle);
  // A centred hat keeps the resolved and last pure directions of the previous poll.
  if (angle == kitPovCentred) return;
  if (angle % 9000 == 0) {
    in.povLastPure = in.povResolved = static_cast<int32_t>(angle);
  } else if (angle % 9000 == 4500) {
    in.povResolved = resolveDiagonal(angle, in.povLastPure, in.povResolved);
  }
}

void applyEnabledAndInjectedKeys(InputState& in) {
  for (size_t k = 0; k < in.keys.size(); ++k) {
    // A key counts when it is down and enabled, or injected for this poll; an injection passes
    // even a disabled key.
    in.keys[k] = flag((in.keys[k] && in.keyEnabled[k]) || in.injectKeys[k]);
  }
  in.enterInjected = flag(in.injectKeys[kitKeyEnter]);
  // Both directions start at 0 and are set again in deriveDirections.
  in.direction8 = 0;
  in.direction4 = 0;
}

void readDirections(InputState& in, bool active) {
  const SystemState& sys = systemState;
  const uint32_t angle = in.padRecord.pov[0];
  // The hat counts only once trusted and when the system settings allow it; an unfocused or
  // disabled pad was centred in resolveHat, so its hat never counts then.
  const bool hatUsed = in.povTrusted && sys.usePadHat && angle != kitPovCentred;
  auto hatWithin = [&](uint32_t low, uint32_t high) { return hatUsed && angle >= low && angle <= high; };
  const bool stick = sys.usePadStick != 0;
  const auto& k = in.keys;
  // Injected directions pass without focus or enabling; the hat's ranges are inclusive at both
  // ends, so 4500 holds both up and right.
  in.upHeld = flag(in.injectUp ||
                   (active && in.upEnabled && ((stick && in.stickY <= -stickThreshold) || k[200] || k[72])) ||
                   hatWithin(0, 4500) || hatWithin(31500, 36000));
  in.downHeld = flag(in.injectDown ||
                     (active && in.downEnabled && ((stick && in.stickY >= stickThreshold) || k[208] || k[80])) ||
                     hatWithin(13500, 22500));
  in.leftHeld = flag(in.injectLeft ||
                     (active && in.leftEnabled && ((stick && in.stickX <= -stickThreshold) || k[203] || k[75])) ||
                     hatWithin(22500, 31500));
  in.rightHeld = flag(in.injectRight ||
                      (active && in.rightEnabled && ((stick && in.stickX >= stickThreshold) || k[205] || k[77])) ||
                      hatWithin(4500, 13500));
}

void readMouseState(InputState& in, bool active) {
  const bool reading = active && in.mouseEnabled;
  int x = in.mouseX, y = in.mouseY;
  // Only coordinates read or injected in this poll are window pixels; a
  // kept position is already in game coordinates.
  bool freshX = false, freshY = false;
  if (reading) {
    kitGetMousePosition(&x, &y);
    freshX = freshY = true;
  }
  if (in.injectMouseX != notInjected) {
    x = in.injectMouseX;
    freshX = true;
  }
  if (in.injectMouseY != notInjected) {
    y = in.injectMouseY;
    freshY = true;
  }
  // The raw values keep the position before clamping and scaling, which the cursor visibility test
  // below uses.
  in.rawMouseX = x;
  in.rawMouseY = y;

  // A press outside the screen starts nothing, but a drag that started on
  // it goes on outside.
  const bool inScreen = x >= 0 && x <= screenWidth && y >= 0 && y <= screenHeight;
  // Without focus or with the mouse disabled the buttons read 0, so only injected presses are
  // held.
  const int buttons = reading ? kitGetMouseButtons() : 0;
  auto held = [&](uint8_t injected, int bit, uint8_t previous) {
    return flag(injected || ((buttons & bit) && (inScreen || previous)));
  };
  in.mouseLeftHeld = held(in.injectMouseLeft, kitMouseLeft, in.mousePrevLeft);
  in.mouseRightHeld = held(in.injectMouseRight, kitMouseRight, in.mousePrevRight);
  in.mouseMiddleHeld = held(in.injectMouseMiddle, kitMouseMiddle, in.mousePrevMiddle);
  in.mouseLeftPushed = pushed(in.mouseLeftHeld, in.mousePrevLeft);
  in.mouseRightPushed = pushed(in.mouseRightHeld, in.mousePrevRight);
  in.mouseMiddlePushed = pushed(in.mouseMiddleHeld, in.mousePrevMiddle);
  in.mousePrevLeft = in.mouseLeftHeld;
  in.mousePrevRight = in.mouseRightHeld;
  in.mousePrevMiddle = in.mouseMiddleHeld;

  if (in.injectWheelSet) {
    in.wheel = in.injectWheel;
  } else if (reading) {
    // Read (and so clear) the count even when it is dropped: turns made
    // while the focus came back must not arrive later.
    const int notches = kitGetMouseWheel(1);
    // The wheel counts only when the window had focus in both previous polls; on the first poll
    // after focus returns it reads 0.
    in.wheel = (memory.activeBefore[0] && memory.activeBefore[1]) ? notches : 0;
  } else {
    in.wheel = 0;
  }

  if (!systemState.mouseCursorVisible) {
    // Hidden over the game screen; shown over the title bar and while the
    // window has lost the focus.
    if (!active) {
      kitShowMouseCursor(1);
    } else if (in.rawMouseY <= -2 && !kitIsMouseCursorShown()) {
      kitShowMouseCursor(1);
    } else if (in.rawMouseY >= 0 && kitIsMouseCursorShown()) {
      kitShowMouseCursor(0);
    }
  }

  // Clamped into the screen before scaling; with screenScale 2 a fresh x of 600 inside the bounds
  // becomes 300, while a kept position is not scaled again.
  x = std::clamp(x, 0, std::max(0, screenWidth));
  y = std::clamp(y, 0, std::max(0, screenHeight));
  if (screenScale >= 2) {
    if (freshX) x /= screenScale;
    if (freshY) y /= screenScale;
  }
  in.mouseX = x;
  in.mouseY = y;
  // The deltas are taken in 64 bits, so extreme positions cannot overflow before the result is
  // narrowed.
  in.mouseDeltaX = static_cast<int32_t>(int64_t{x} - in.lastMouseX);
  in.mouseDeltaY = static_cast<int32_t>(int64_t{y} - in.lastMouseY);
  in.lastMouseX = x;
  in.lastMouseY = y;
}

void readSpecialKeys(InputState& in, bool active) {
  const auto& k = in.keys;
  in.ctrlHeld = flag(active && (k[kitKeyLeftCtrl] || k[kitKeyRightCtrl]));
  in.shiftHeld = flag(active && (k[kitKeyLeftShift] || k[kitKeyRightShift]));
  in.printKeyHeld = flag(active && (k[kitKeyPrintScreen] || k[kitKeyScrollLock] || k[197]));
  in.ctrlPushed = pushed(in.ctrlHeld, memory.ctrl);
  in.shiftPushed = pushed(in.shiftHeld, memory.shift);
  in.printKeyPushed = pushed(in.printKeyHeld, memory.printKey);
  memory.ctrl = in.ctrlHeld;
  memory.shift = in.shiftHeld;
  memory.printKey = in.printKeyHeld;
  // Read from rawKeys, so it is seen without focus and whatever keyEnabled says.
  in.windowsKeyHeld = flag(in.rawKeys[219] || in.rawKeys[220]);
  in.windowsKeyPushed = pushed(in.windowsKeyHeld, memory.windowsKey);
  memory.windowsKey = in.windowsKeyHeld;
}

// Configured keyboard slots 100 to 355 stand for key indices 0 to 255, so slot 128 reads key 28;
// any other slot never counts.
bool slotKeyDown(const InputState& in, int32_t slot) { return slot >= 100 && slot <= 355 && in.keys[slot - 100]; }
// A mask of 0 never counts; with several bits set, any one of them is enough.
bool slotButtonDown(const InputState& in, int32_t mask) { return (in.padButtons & static_cast<uint32_t>(mask)) != 0; }

void readVirtualButtons(InputState& in, bool active) {
  const KeyConfig& c = systemState.keyConfig;
  const auto& k = in.keys;
  // No focus test is needed: without focus the keys were zeroed and padButtons cleared in readPad.
  // An injection bypasses the enabled flag.
  in.decideKeyHeld =
      flag(in.injectDecide || (in.decideEnabled && (slotButtonDown(in, c.padDecide) || slotKeyDown(in, c.keyboardDecide) ||
                                                    k[kitKeyEnter] || k[kitKeySpace] || k[kitKeyNumpadEnter])));
  in.cancelKeyHeld =
      flag(in.injectCancel || (in.cancelEnabled && (slotButtonDown(in, c.padCancel) || slotKeyDown(in, c.keyboardCancel) ||
                                                    k[kitKeyNumpad0] || k[210] || k[kitKeyEscape] || k[kitKeyBackspace])));
  in.subKeyHeld = flag(in.injectSub || (in.subEnabled && (slotButtonDown(in, c.padSub) || k[kitKeyLeftShift] ||
                                                          k[kitKeyRightShift] || slotKeyDown(in, c.keyboardSub))));
  // The extra button comes only from the left trigger.
  in.extraKeyHeld = flag(active && (in.padButtons & leftTriggerBit));
  // escHeld follows the filtered key array, so with its key disabled it never shows unless
  // injected.
  in.escHeld = flag(k[kitKeyEscape]);
  in.escPushed = pushed(in.escHeld, memory.esc);
  memory.esc = in.escHeld;
}

// During replay the devices only drive the frame loop's speed keys.
void readSpeedKeys(InputState& in) {
  // Enabled flags and injections are not consulted here, and these key-held values are not copied
  // into the game's held values during playback.
  const KeyConfig& c = systemState.keyConfig;
  const auto& k = in.keys;
  in.decideKeyHeld = flag(slotButtonDown(in, c.padDecide) || slotKeyDown(in, c.keyboardDecide) || k[kitKeyEnter] ||
                          k[kitKeySpace]);
  in.cancelKeyHeld = flag(slotButtonDown(in, c.padCancel) || slotKeyDown(in, c.keyboardCancel) || k[kitKeyNumpad0] ||
                          k[210] || k[kitKeyKanji] || k[kitKeyEscape] || k[kitKeyBackspace]);
  in.subKeyHeld = flag(slotButtonDown(in, c.padSub) || k[kitKeyLeftShift] || k[kitKeyRightShift] ||
                       slotKeyDown(in, c.keyboardSub));
}

ReplayInputs gameInputs(const InputState& in) {
  return ReplayInputs{in.upHeld, in.downHeld, in.leftHeld, in.rightHeld,
                      in.decideHeld, in.cancelHeld, in.subHeld, in.extraHeld};
}

void pollDevices(InputState& in, bool active) {
  readDirections(in, active);
  readMouseState(in, active);
  readSpecialKeys(in, active);
  readVirtualButtons(in, active);
  // The key-held values become the game's held values only in live play; playBack takes them from
  // the replay instead.
  in.decideHeld = in.decideKeyHeld;
  in.cancelHeld = in.cancelKeyHeld;
  in.subHeld = in.subKeyHeld;
  in.extraHeld = in.extraKeyHeld;
  // Each live poll is recorded as the bits of the eight game inputs.
  replayRecorder.recordPoll(replayInputBits(gameInputs(in)));
}

void playBack(InputState& in) {
  readSpeedKeys(in);
  // Each game input comes from the replay; directions and buttons read from the devices in this
  // poll are overwritten.
  const ReplayInputs r = replayRecorder.playReplayInput();
  in.upHeld = r.up;
  in.downHeld = r.down;
  in.leftHeld = r.left;
  in.rightHeld = r.right;
  in.decideHeld = r.decide;
  in.cancelHeld = r.cancel;
  in.subHeld = r.sub;
  in.extraHeld = r.extra;
}

int32_t countHeld(int32_t frames, bool held) {
  if (!held) return 0;
  // Counts held polls, 1 on the first held poll, stopping at INT32_MAX; 0 once released.
  return frames < INT32_MAX ? frames + 1 : frames;
}

void deriveButtons(InputState& in) {
  // Each pushed value is derived before memory takes the new held value, because pushed needs the
  // previous poll's value.
  in.decidePushed = pushed(in.decideHeld, memory.decide);
  in.cancelPushed = pushed(in.cancelHeld, memory.cancel);
  in.subPushed = pushed(in.subHeld, memory.sub);
  in.extraPushed = pushed(in.extraHeld, memory.extra);
  memory.decide = in.decideHeld;
  memory.cancel = in.cancelHeld;
  memory.sub = in.subHeld;
  memory.extra = in.extraHeld;
  in.decideHoldFrames = countHeld(in.decideHoldFrames, in.decideHeld);
  in.cancelHoldFrames = countHeld(in.cancelHoldFrames, in.cancelHeld);
}

// The end of an axis pressed last is active; when both go down in one poll
// the second end (down, right) wins; releasing the active end hands over
// to the other one if it is still held.
void updateAxis(bool first, bool firstBefore, bool second, bool secondBefore, uint8_t& firstActive,
                uint8_t& secondActive) {
  // Example: with up held, pressing down makes down active; releasing down while up is still held
  // hands the axis back to up.
  if (first && !firstBefore) {
    firstActive = 1;
    secondActive = 0;
  } else if (!first) {
    firstActive = 0;
    if (second) secondActive = 1;
  }
  if (second && !secondBefore) {
    firstActive = 0;
    secondActive = 1;
  } else if (!second) {
    secondActive = 0;
    if (first) firstActive = 1;
  }
}

int32_t direction8Of(const InputState& in) {
  // Numbers follow a numeric keypad: 8 up, 2 down, 4 left, 6 right, 7, 9, 1 and 3 the diagonals, 0
  // none; up with right gives 7 + 2 = 9.
  const int32_t column = in.horizontalLeftActive ? 0 : in.horizontalRightActive ? 2 : 1;
  if (in.verticalUpActive) return 7 + column;
  if (in.verticalDownActive) return 1 + column;
  return column == 0 ? 4 : column == 2 ? 6 : 0;
}

void updateLatestDirection(InputState& in) {
  uint8_t* latest[4] = {&in.latestUp, &in.latestDown, &in.latestLeft, &in.latestRight};
  const bool held[4] = {in.upHeld != 0, in.downHeld != 0, in.leftHeld != 0, in.rightHeld != 0};
  const bool before[4] = {memory.up != 0, memory.down != 0, memory.left != 0, memory.right != 0};
  // Who takes over when the latest direction is let go: the opposite end
  // first, then the other axis.
  static constexpr int fallback[4][3] = {{1, 2, 3}, {0, 2, 3}, {3, 0, 1}, {2, 0, 1}};
  // Directions are scanned up, down, left, right, so of several pressed in one poll the last in
  // that order becomes the latest.
  for (int d = 0; d < 4; ++d) {
    if (held[d] && !before[d]) {
      for (uint8_t* l : latest) *l = 0;
      *latest[d] = 1;
    } else if (!held[d]) {
      *latest[d] = 0;
      if (!(in.latestUp || in.latestDown || in.latestLeft || in.latestRight)) {
        for (int f : fallback[d]) {
          if (held[f]) {
            *latest[f] = 1;
            break;
          }
        }
      }
    }
  }
  // direction4 takes the single latest direction, in keypad numbers.
  in.direction4 = in.latestUp ? 8 : in.latestDown ? 2 : in.latestLeft ? 4 : in.latestRight ? 6 : 0;
}

void deriveDirections(InputState& in) {
  updateAxis(in.upHeld, memory.up, in.downHeld, memory.down, in.verticalUpActive, in.verticalDownActive);
  updateAxis(in.leftHeld, memory.left, in.rightHeld, memory.right, in.horizontalLeftActive,
             in.horizontalRightActive);

  in.direction8 = direction8Of(in);
  // memory.direction8 still holds the previous poll's value here, since deriveRepeats updates it,
  // so the same-direction count and the changed value compare against the last poll.
  const bool sameDirection = in.direction8 != 0 && in.direction8 == memory.direction8;
  memory.sameDirectionPolls = sameDirection ? countHeld(memory.sameDirectionPolls, true) : 0;

  updateLatestDirection(in);

  in.verticalDirection = in.verticalUpActive ? 8 : in.verticalDownActive ? 2 : 0;
  in.horizontalDirection = in.horizontalLeftActive ? 4 : in.horizontalRightActive ? 6 : 0;

  in.upPushed = pushed(in.upHeld, memory.up);
  in.downPushed = pushed(in.downHeld, memory.down);
  in.leftPushed = pushed(in.leftHeld, memory.left);
  in.rightPushed = pushed(in.rightHeld, memory.right);
  // When several directions go down in one poll, right beats left, left beats down and down beats
  // up.
  in.direction4Pushed = in.rightPushed ? 6 : in.leftPushed ? 4 : in.downPushed ? 2 : in.upPushed ? 8 : 0;
  // Gives the new direction only on the poll in which it changes; a change to no direction gives 0
  // as well.
  in.direction8Changed = in.direction8 != memory.direction8 ? in.direction8 : 0;
  // Repeat values start as the pushed ones; deriveRepeats replaces them on a repeat tick.
  in.direction4Repeat = in.direction4Pushed;
  in.direction8Repeat = in.direction8Changed;
  in.verticalPushed = (in.verticalDirection == 2 && in.downPushed) ? 2 : (in.verticalDirection == 8 && in.upPushed) ? 8 : 0;
  in.horizontalPushed =
      (in.horizontalDirection == 4 && in.leftPushed) ? 4 : (in.horizontalDirection == 6 && in.rightPushed) ? 6 : 0;
  in.verticalRepeat = in.verticalPushed;
  in.horizontalRepeat = in.horizontalPushed;
}

void deriveRepeats(InputState& in) {
  const SystemState& sys = systemState;
  // Delay and interval are frame settings turned into polls through frameUnit, each at least 1:
  // with delay 24, interval 6 and unit 2, repeats fall on held polls 12, 15, 18 and so on.
  const int32_t unit = std::max(1, frameUnit);
  const int32_t delay = std::max(1, sys.keyRepeatDelay / unit);
  const int32_t interval = std::max(1, sys.keyRepeatInterval / unit);
  auto repeats = [&](int32_t polls) { return polls == delay || (polls > delay && (polls - delay) % interval == 0); };
  in.decideRepeatTick = flag(repeats(in.decideHoldFrames));
  in.cancelRepeatTick = flag(repeats(in.cancelHoldFrames));
  // A direction held unchanged repeats its current values on each tick, in place of the
  // first-press values.
  if (repeats(memory.sameDirectionPolls)) {
    in.direction4Repeat = in.direction4;
    in.direction8Repeat = in.direction8;
    in.verticalRepeat = in.verticalDirection;
    in.horizontalRepeat = in.horizontalDirection;
  }
  // Memory takes this poll's directions only now, after deriveDirections and the repeat test used
  // the previous ones.
  memory.direction8 = in.direction8;
  memory.up = in.upHeld;
  memory.down = in.downHeld;
  memory.left = in.leftHeld;
  memory.right = in.rightHeld;
}

void readFunctionKeys(InputState& in, bool active) {
  for (size_t i = 0; i < functionKeyCount; ++i) {
    const FunctionKey& key = functionKeys[i];
    // The filtered key array holds only 0 or 1, so a disabled key never counts here.
    const uint8_t held = flag(active && in.keys[key.code] == 1);
    in.*key.held = held;
    in.*key.pushed = pushed(held, memory.functionKeys[i]);
    // f10Released is set for the single poll in which the F10 entry goes up.
    if (key.code == kitKeyF10) in.f10Released = flag(memory.functionKeys[i] && !held);
    memory.functionKeys[i] = held;
  }
}

// Injected input lasts one poll: pollInput clears it after every value has been derived.
void clearInjectedInput(InputState& in) {
  in.injectDecide = in.injectCancel = in.injectSub = 0;
  in.injectUp = in.injectDown = in.injectLeft = in.injectRight = 0;
  in.injectKeys.fill(0);
  in.injectMouseLeft = in.injectMouseMiddle = in.injectMouseRight = in.injectWheelSet = 0;
  // notInjected marks the coordinates and the wheel as not set.
  in.injectMouseX = in.injectMouseY = in.injectWheel = notInjected;
}

}  // namespace

void setWindowActiveSource(WindowActiveSource source) { activeSource = source; }

// Clears the held keys, mouse motion, counters and injections and enables every key, button and
// device; PollMemory is left as it is, so the next poll's pushed values still compare against the
// last real poll.
void resetInputState() {
  InputState& in = inputState;
  in.wheel = in.mouseDeltaX = in.mouseDeltaY = 0;
  in.lastMouseX = in.lastMouseY = 0;
  in.decideRepeatTick = in.cancelRepeatTick = 0;
  in.decideHoldFrames = in.cancelHoldFrames = 0;
  in.verticalUpActive = in.verticalDownActive = 0;
  in.horizontalLeftActive = in.horizontalRightActive = 0;
  in.keys.fill(0);
  in.prevKeys.fill(0);
  in.printKeyHeld = in.printKeyPushed = 0;
  in.padButtons = 0;
  clearInjectedInput(in);
  in.keyEnabled.fill(1);
  in.decideEnabled = in.cancelEnabled = in.subEnabled = 1;
  in.upEnabled = in.downEnabled = in.leftEnabled = in.rightEnabled = 1;
  in.heroUseDecide = in.heroUseCancel = in.heroUseSub = 1;
  in.heroUseUp = in.heroUseDown = in.heroUseLeft = in.heroUseRight = 1;
  in.mouseEnabled = in.padEnabled = 1;
  in.escHeld = in.escPushed = 0;
  in.povTrusted = 1;
  in.povRaw = in.povLastPure = in.povResolved = -1;
  in.stickX = in.stickY = in.stickZ = in.stickRX = in.stickRY = 0;
  in.leftTrigger = 0;
}

void pollInput() {
  // Once a replay has played to its end, polling stops and each value stays as the last poll left
  // it.
  if (replayPlayback && replayFinished) return;
  InputState& in = inputState;
  // Held directions and modifier flags start clear, so a step that does not set them leaves them
  // released.
  in.upHeld = in.downHeld = in.leftHeld = in.rightHeld = 0;
  in.ctrlHeld = in.shiftHeld = in.escHeld = 0;
  const bool active = windowActive();
  // The pad's dead zone is set on the first poll only.
  if (!memory.deadZoneSet) {
    kitSetJoypadDeadZone(1, padDeadZone);
    memory.deadZoneSet = true;
  }

  // readPad fills the pad record that readStickState and resolveHat then use, so it must run
  // first; the key filter follows the keyboard read.
  const bool standardPad = readPad(in, active);
  readKeyboard(in, active);
  readStickState(in, active, standardPad);
  resolveHat(in, active);
  applyEnabledAndInjectedKeys(in);

  if (replayPlayback) {
    playBack(in);
  } else {
    pollDevices(in, active);
  }

  deriveButtons(in);
  deriveDirections(in);
  deriveRepeats(in);
  readFunctionKeys(in, active);
  clearInjectedInput(in);

  // Shifts the focus history that the wheel test in readMouseState uses.
  memory.activeBefore[1] = memory.activeBefore[0];
  memory.activeBefore[0] = active;
}
