/*
 * Reads the device a key-input command names and stores a code in the command's destination, both
 * for an immediate read and for a wait the run loop repeats once per frame. The command is found
 * again from the interpreter's line; its options give the device in bits 8–11 and a sub-mode in
 * the low four bits. Helpers turn the shared input state into codes such as 10–12 for decide,
 * cancel and sub, 2/4/6/8 for directions and 20–22 for mouse buttons. The interpreter's waitKey
 * chooses fresh presses over held state and is cleared once a value is stored.
 */
#include "interpreter/key_input_wait.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/screen_geometry.h"
#include "interpreter/command_arguments.h"
#include "interpreter/event_interpreter.h"
#include "platform/input_devices.h"
#include "state/input_state.h"
#include "state/key_config.h"
#include "state/save_snapshot.h"
#include "state/system_state.h"

namespace {

// Device numbers, taken from bits 8–11 of the command's options.
enum KeyInputDevice { kBasicKeys = 0, kKeyboard = 1, kPadButtons = 2, kMouse = 3, kSticks = 4, kHat = 5, kTouch = 6 };
constexpr int32_t kDecideBit = 0x10, kCancelBit = 0x20, kSubBit = 0x40;

// The command being waited for: the run loop has already passed its line.
const EventCommand* waitedCommand(const EventInterpreter& interpreter) {
  if (!interpreter.commandList) return nullptr;
  // During a wait the run loop has already moved one line on, so the command is one line back; an
  // immediate read runs inside its own command.
  const int32_t line = interpreter.waitKey ? interpreter.line - 1 : interpreter.line;
  if (line < 0 || static_cast<size_t>(line) >= interpreter.commandList->size()) return nullptr;
  return &(*interpreter.commandList)[static_cast<size_t>(line)];
}

int32_t mouseInputValue(int32_t options, int32_t subMode, bool pushedOnly) {
  const InputState& in = inputState;
  switch (subMode) {
    case 0:
      // Left, right, middle in that order, each only if its option bit is set; a wait looks at
      // fresh presses, an immediate read at held buttons.
      if ((options & 0x10) && (pushedOnly ? in.mouseLeftPushed : in.mouseLeftHeld)) return 20;
      if ((options & 0x20) && (pushedOnly ? in.mouseRightPushed : in.mouseRightHeld)) return 21;
      if ((options & 0x40) && (pushedOnly ? in.mouseMiddlePushed : in.mouseMiddleHeld)) return 22;
      return 0;
    case 1: return in.mouseX;
    case 2: return in.mouseY;
    case 3: return in.wheel;
    default: return 0;
  }
}

int32_t stickMagnitude(int32_t x, int32_t y) {
  // Truncated length of the stick vector: (3, 4) gives 5.
  return static_cast<int32_t>(std::trunc(std::sqrt(static_cast<double>(x) * x + static_cast<double>(y) * y)));
}

// A trigger's pull 0-255 as 0-1000; a pad without triggers reads 0.
int32_t triggerValue(int32_t pull) { return std::max(0, pull) * 1000 / 255; }

int32_t stickInputValue(int32_t subMode) {
  const InputState& in = inputState;
  switch (subMode) {
    case 1: return in.stickY;
    case 2: return in.stickX;
    case 3: return stickAngle(in.stickX, in.stickY);
    case 4: return stickMagnitude(in.stickX, in.stickY);
    case 5: return in.stickRY;
    case 6: return in.stickRX;
    case 7: return stickAngle(in.stickRX, in.stickRY);
    case 8: return stickMagnitude(in.stickRX, in.stickRY);
    case 9: return triggerValue(in.leftTrigger);
    case 10: return triggerValue(in.rightTrigger);
    case 11: return in.stickZ;
    default: return 0;
  }
}

bool angleWithin(int32_t angle, int32_t low, int32_t high) { return angle >= low && angle <= high; }

int32_t readHat(int32_t subMode) {
  const int32_t angle = inputState.povRaw;
  if (subMode == 1) {
    // Sub-mode 1 reads the resolved hat and knows only the four straight directions; any other
    // value gives 0.
    switch (inputState.povResolved) {
      case 0: return 8;
      case 9000: return 6;
      case 18000: return 2;
      case 27000: return 4;
      default: return 0;
    }
  }
  if (angle < 0) return 0;
  // The ranges share their ends, so a diagonal counts for both of its directions: 4500 is up and
  // right.
  const bool up = angle <= 4500 || angle >= 31500;
  const bool down = angleWithin(angle, 13500, 22500);
  const bool left = angleWithin(angle, 22500, 31500);
  const bool right = angleWithin(angle, 4500, 13500);
  switch (subMode) {
    case 2:
      switch (angle) {
        case 0: return 8;
        case 4500: return 9;
        case 9000: return 6;
        case 13500: return 3;
        case 18000: return 2;
        case 22500: return 1;
        case 27000: return 4;
        case 31500: return 7;
        default: return 0;
      }
    case 3: return up ? 8 : 0;
    case 4: return down ? 2 : 0;
    case 5: return left ? 4 : 0;
    case 6: return right ? 6 : 0;
    case 7: return down ? 2 : up ? 8 : 0;
    case 8: return left ? 4 : right ? 6 : 0;
    default: return 0;
  }
}

int32_t readTouch(const EventInterpreter& interpreter, const EventCommand& command, int32_t subMode) {
  const int32_t index = resolveArgument(interpreter, argumentAt(command, 3));
  // A negative index, an index at or past the touch count, or a failed point read gives 0.
  if (index < 0 || kitGetTouchCount() <= index) return 0;
  int x = 0, y = 0, id = 0, device = 0, time = 0;
  if (kitGetTouchPoint(index, &x, &y, &id, &device, &time) != 0) return 0;
  const int32_t scale = std::max(1, screenScale);
  switch (subMode) {
    // Positions are divided by the screen scale (at least 1) and clamped to the scaled screen: x
    // 700 at scale 2 on a 640-wide screen gives 320.
    case 1: return std::clamp(x / scale, 0, screenWidth / scale);
    case 2: return std::clamp(y / scale, 0, screenHeight / scale);
    // The absolute value of INT32_MIN has no int32 form, so it reads INT32_MAX.
    case 3: return id == INT32_MIN ? INT32_MAX : std::abs(id);
    default: return 0;
  }
}

// A direction of the basic keys. A waiting command takes the repeating
// value, except while a decide or cancel key that the command also asks
// for (with its repeat on) is held, so holding it never moves as well.
int32_t directionInputValue(int32_t options, int32_t subMode, bool waiting) {
  const InputState& in = inputState;
  if (!waiting) {
    switch (subMode) {
      case 1: return in.direction4;
      case 2: return in.direction8;
      case 3: return in.upHeld ? 8 : 0;
      case 4: return in.downHeld ? 2 : 0;
      case 5: return in.leftHeld ? 4 : 0;
      case 6: return in.rightHeld ? 6 : 0;
      case 7: return in.verticalDirection;
      case 8: return in.horizontalDirection;
      default: return 0;
    }
  }
  if (in.decideHeld && (options & kDecideBit) && systemState.systemValue59 == 1) return 0;
  if (in.cancelHeld && (options & kCancelBit) && systemState.systemValue60 == 1) return 0;
  auto pushedOrRepeating = [&](uint8_t pushed, uint8_t held, int32_t code) {
    // A held direction counts only on ticks when the four-way repeat value is nonzero.
    return pushed || (held && in.direction4Repeat != 0) ? code : 0;
  };
  switch (subMode) {
    case 1: return in.direction4Repeat;
    case 2: return in.direction8Repeat;
    case 3: return pushedOrRepeating(in.upPushed, in.upHeld, 8);
    case 4: return pushedOrRepeating(in.downPushed, in.downHeld, 2);
    case 5: return pushedOrRepeating(in.leftPushed, in.leftHeld, 4);
    case 6: return pushedOrRepeating(in.rightPushed, in.rightHeld, 6);
    case 7: return in.verticalRepeat;
    case 8: return in.horizontalRepeat;
    default: return 0;
  }
}

int32_t readBasicKeys(int32_t options, int32_t subMode, bool waiting) {
  const InputState& in = inputState;
  if (options & kDecideBit) {
    // With system value 59 at 1, repeat ticks of the held decide key count too; system value 60
    // does the same for cancel.
    const bool found = waiting ? in.decidePushed || (systemState.systemValue59 == 1 && in.decideRepeatTick)
                               : in.decideHeld != 0;
    if (found) return 10;
  }
  if (options & kCancelBit) {
    const bool found = waiting ? in.cancelPushed || (systemState.systemValue60 == 1 && in.cancelRepeatTick)
                               : in.cancelHeld != 0;
    if (found) return 11;
  }
  if ((options & kSubBit) && (waiting ? in.subPushed : in.subHeld)) return 12;
  // Decide, cancel and sub are checked before directions, so the first of them found wins.
  return directionInputValue(options, subMode, waiting);
}

}  // namespace

int stickAngle(int x, int y) {
  if (x == 0 && y == 0) return 0;
  // Angle in tenths of a degree, always 0–3599: (1, 0) gives 0, (0, 1) 900, (-1, 0) 1800 and (0,
  // -1) 2700; a centred stick also reads 0.
  const double turn = std::atan2(static_cast<double>(x), -static_cast<double>(y)) / -3.1415926535 * 1800;
  return (2700 - static_cast<int>(std::trunc(turn))) % 3600;
}

void waitKeyInput(EventInterpreter& interpreter) {
  // No read while a save was just loaded or text entry is on (state 1).
  if (saveJustLoaded || systemState.stringInputState == 1) return;
  const EventCommand* command = waitedCommand(interpreter);
  if (!command) {
    // Nothing left to wait for: a script must not hang on a missing line.
    interpreter.waitKey = 0;
    return;
  }
  const bool waiting = interpreter.waitKey != 0;
  const int32_t options = argumentAt(*command, 2);
  const int32_t subMode = options & 0xF;
  int32_t found = 0;
  switch ((options >> 8) & 0xF) {
    case kBasicKeys: found = readBasicKeys(options, subMode, waiting); break;
    case kKeyboard:
      found = findPressedKey(false, waiting, &interpreter.lastKeyCode, interpreter.testedKeyCode);
      break;
    case kPadButtons:
      found = findPressedPadButton(false, waiting, &interpreter.lastPadCode, interpreter.testedKeyCode);
      break;
    case kMouse: found = mouseInputValue(options, subMode, waiting); break;
    case kSticks: found = stickInputValue(subMode); break;
    case kHat: found = readHat(subMode); break;
    case kTouch: found = readTouch(interpreter, *command, subMode); break;
    default: break;
  }
  // A wait ends only on a nonzero reading; an immediate read stores whatever it found, 0 included.
  if (waiting && found == 0) return;
  storeIntToLocation(interpreter, argumentAt(*command, 1), found);
  interpreter.waitKey = 0;
}
