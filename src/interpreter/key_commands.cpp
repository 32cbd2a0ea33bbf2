/*
 * Implements event commands 123, 125 and 126 and registers them in the command table. Each decodes
 * a packed options argument whose low bits hold button masks or a sub-mode and whose top four
 * bits, for commands 125 and 126, give the kind. Key input either reads its device at once through
 * waitKeyInput or sets the interpreter's key wait, which the run loop polls each frame; key state
 * and key enable only write flags in the shared input state.
 */
#include "interpreter/key_commands.h"

#include <algorithm>
#include <array>

#include "interpreter/command_arguments.h"
#include "interpreter/command_dispatcher.h"
#include "interpreter/command_families.h"
#include "interpreter/event_interpreter.h"
#include "interpreter/key_input_wait.h"
#include "state/input_state.h"
#include "state/key_config.h"

namespace {

constexpr int32_t kWaitBit = 0x80;
// Asks key input to test one key, whose code the fourth argument gives; without that argument no
// key is set.
constexpr int32_t kTestOneKeyBit = 0x1000;
constexpr int32_t kFirstPadCode = 301;
constexpr int kPadButtonCount = 15;
constexpr uint32_t kFirstPadButtonBit = 0x10;

// The unsigned shift keeps a set top bit from sign-extending: 0x1000000F gives kind 1 and
// 0xF0000000 gives 15.
int32_t kindOf(int32_t options) { return (static_cast<uint32_t>(options) >> 28) & 0xF; }

// The key number a key code names, limited to the keyboard's 256 keys.
size_t keyNumber(const EventInterpreter& interpreter, int32_t argument) {
  // Key codes start at 100: code 165 gives key 65, and anything outside 100–355 is clamped to 0 or
  // 255.
  const int64_t number = int64_t{resolveArgument(interpreter, argument)} - 100;
  return static_cast<size_t>(std::clamp<int64_t>(number, 0, 255));
}

// The seven virtual buttons by their bit of the button mask: decide,
// cancel, sub, then down, left, right, up (bit 3 names none).
struct ButtonFlags {
  uint8_t* decide;
  uint8_t* cancel;
  uint8_t* sub;
  uint8_t* down;
  uint8_t* left;
  uint8_t* right;
  uint8_t* up;
};

// Bit 3 of the mask is skipped; mask 0x11 sets decide and down.
void setMasked(const ButtonFlags& flags, int32_t mask, uint8_t value) {
  const std::array<std::pair<int32_t, uint8_t*>, 7> bits = {{{0, flags.decide},
                                                            {1, flags.cancel},
                                                            {2, flags.sub},
                                                            {4, flags.down},
                                                            {5, flags.left},
                                                            {6, flags.right},
                                                            {7, flags.up}}};
  for (const auto& [bit, flag] : bits)
    if (mask & (1 << bit)) *flag = value;
}

ButtonFlags simulatedButtons() {
  InputState& in = inputState;
  return {&in.injectDecide, &in.injectCancel, &in.injectSub, &in.injectDown,
          &in.injectLeft,   &in.injectRight,  &in.injectUp};
}
ButtonFlags buttonInputEnabled() {
  InputState& in = inputState;
  return {&in.decideEnabled, &in.cancelEnabled, &in.subEnabled, &in.downEnabled,
          &in.leftEnabled,   &in.rightEnabled,  &in.upEnabled};
}
ButtonFlags buttonControlEnabled() {
  InputState& in = inputState;
  return {&in.heroUseDecide, &in.heroUseCancel, &in.heroUseSub, &in.heroUseDown,
          &in.heroUseLeft,   &in.heroUseRight,  &in.heroUseUp};
}

// The lowest pad button held now, as its code; 0 for none.
int32_t heldPadCode() {
  // Button bit 4+n maps to code 301+n: padButtons 0x30 gives 301, the lowest bit set.
  for (int n = 0; n < kPadButtonCount; ++n)
    if (inputState.padButtons & (kFirstPadButtonBit << n)) return kFirstPadCode + n;
  return 0;
}

}  // namespace

bool cmdKeyInput(EventInterpreter& interpreter) {
  const EventCommand& command = *interpreter.currentCommand;
  const int32_t options = argumentAt(command, 2);
  // Reset each time so a key tested by an earlier command does not carry over.
  interpreter.testedKeyCode = 0;
  if ((options & kTestOneKeyBit) && command.intArgs.size() >= 4)
    interpreter.testedKeyCode = resolveArgument(interpreter, argumentAt(command, 3));
  // Without the wait bit the device is read once now and the value, 0 included, is stored.
  if (!(options & kWaitBit)) {
    waitKeyInput(interpreter);
    return true;
  }
  interpreter.waitKey = 1;
  // Keyboard and pad waits first record what is held now in lastKeyCode or lastPadCode, which the
  // wait later hands to its key finder.
  switch ((options >> 8) & 0xF) {
    case 1: findPressedKey(true, false, &interpreter.lastKeyCode, -1); break;
    case 2: interpreter.lastPadCode = heldPadCode(); break;
    default: break;
  }
  return true;
}

bool cmdKeyState(EventInterpreter& interpreter) {
  const EventCommand& command = *interpreter.currentCommand;
  const int32_t options = argumentAt(command, 1);
  InputState& in = inputState;
  switch (kindOf(options)) {
    case 0: setMasked(simulatedButtons(), options, 1); break;
    case 1: in.injectKeys[keyNumber(interpreter, argumentAt(command, 2))] = 1; break;
    case 2:
      if (options & 1) in.injectMouseLeft = 1;
      if (options & 2) in.injectMouseRight = 1;
      if (options & 4) in.injectMouseMiddle = 1;
      // Bit 8 sets the mouse position from arguments 2 and 3; bit 16 sets the wheel from argument
      // 2, so both share that argument.
      if (options & 8) {
        in.injectMouseX = resolveArgument(interpreter, argumentAt(command, 2));
        in.injectMouseY = resolveArgument(interpreter, argumentAt(command, 3));
      }
      if (options & 16) {
        in.injectWheelSet = 1;
        in.injectWheel = resolveArgument(interpreter, argumentAt(command, 2));
      }
      break;
    default: break;
  }
  return true;
}

bool cmdKeyEnable(EventInterpreter& interpreter) {
  const EventCommand& command = *interpreter.currentCommand;
  const int32_t options = argumentAt(command, 1);
  InputState& in = inputState;
  switch (kindOf(options)) {
    case 0: {
      // Mode 0 enables input and hero use, mode 1 input only, modes 2 and 3 neither.
      const int32_t mode = (options >> 8) & 3;
      setMasked(buttonInputEnabled(), options, mode <= 1 ? 1 : 0);
      setMasked(buttonControlEnabled(), options, mode == 0 ? 1 : 0);
      break;
    }
    case 1: {
      // Bit 0x100 switches off, otherwise on; a key argument of -1 means every key.
      const uint8_t value = (options & 0x100) ? 0 : 1;
      switch (options & 0xF) {
        case 0:
          if (argumentAt(command, 2) == -1)
            in.keyEnabled.fill(value);
          else
            in.keyEnabled[keyNumber(interpreter, argumentAt(command, 2))] = value;
          break;
        case 1: in.mouseEnabled = value; break;
        case 2: in.padEnabled = value; break;
        case 3:
          in.keyEnabled.fill(value);
          in.mouseEnabled = in.padEnabled = value;
          break;
        default: break;
      }
      break;
    }
    default: break;
  }
  return true;
}

void registerKeyCommands() {
  registerCommand(123, cmdKeyInput, CommandOutcome::result);
  registerCommand(125, cmdKeyState, CommandOutcome::next);
  registerCommand(126, cmdKeyEnable, CommandOutcome::next);
}
