// Command 124, the variable operation plus: one value of the map world or
// the running game, combined with a variable by the assignment operators.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "interpreter/command_arguments.h"
#include "interpreter/command_dispatcher.h"
#include "interpreter/event_interpreter.h"
#include "world/map_state.h"
#include "world/position_warning.h"
#include "world/variable_plus.h"
#include "world/world_commands.h"
#include "world/world_units.h"

namespace {

constexpr int32_t kLimitBit = 0x1;
constexpr int32_t kIndirectBit = 0x10;
constexpr int32_t kHalfTileOperandsBit = 0x20;
// Add, subtract and multiply are clamped to ±2,000,000,000. The limit bit clamps the final result
// to ±999,999.
constexpr int64_t kSumLimit = 2'000'000'000;
constexpr int64_t kShortLimit = 999'999;
constexpr int32_t kNormalVariableBase = 2'000'000;

// With the indirect bit, the argument is resolved to a code. Codes below kFirstLocationCode are
// normal variable numbers and are offset by 2,000,000, so a resolved 5 becomes 2000005.
int32_t destinationCode(const EventInterpreter& interpreter, int32_t argument, int32_t option) {
  if (!(option & kIndirectBit)) return argument;
  const int32_t code = resolveArgument(interpreter, argument);
  return code < kFirstLocationCode ? kNormalVariableBase + code : code;
}

// False for the operators that store nothing.
bool combineByOperator(int32_t operatorCode, int32_t old, int32_t value, int32_t& result) {
  const int64_t a = old;
  const int64_t b = value;
  // Dividing by 0 uses 1 instead, so x / 0 leaves x and x % 0 gives 0.
  const int64_t divisor = b == 0 ? 1 : b;
  switch (operatorCode) {
    case 0: result = value; return true;
    case 1: result = static_cast<int32_t>(std::clamp(a + b, -kSumLimit, kSumLimit)); return true;
    case 2: result = static_cast<int32_t>(std::clamp(a - b, -kSumLimit, kSumLimit)); return true;
    case 3: result = static_cast<int32_t>(std::clamp(a * b, -kSumLimit, kSumLimit)); return true;
    case 4: result = clampTo32(a / divisor); return true;
    // The remainder keeps the sign of the old value, as the C++ % operator does.
    case 5: result = static_cast<int32_t>(a % divisor); return true;
    case 6: result = std::max(old, value); return true;
    case 7: result = std::min(old, value); return true;
    // Operator 8 stores the absolute value of the read value and ignores the old one.
    case 8: result = clampTo32(std::llabs(b)); return true;
    default: return false;
  }
}

constexpr int32_t kPictureShownProperty = 9;

}  // namespace

VariablePlusSources variablePlusSources;

int32_t readPicturePlus(int32_t picture, int32_t property) {
  int32_t value = 0;
  if (variablePlusSources.pictureProperty && variablePlusSources.pictureProperty(picture, property, value))
    return value;
  return property == kPictureShownProperty ? 0 : -1;
}

bool cmdVariablePlus(EventInterpreter& interpreter) {
  const EventCommand& command = *interpreter.currentCommand;
  const int32_t option = argumentAt(command, 2);
  const int32_t destination = destinationCode(interpreter, argumentAt(command, 1), option);
  // The old value is read before the source, from the same destination that is written later.
  const int32_t old = resolveArgument(interpreter, destination);
  int32_t value = 0;
  // Bits 12-15 pick the source: 1 character, 2 map position, 3 other information, 4 picture. Any
  // other value changes nothing.
  switch ((option >> 12) & 0xF) {
    case 1:
      value = readCharacterPlus(interpreter, resolveArgument(interpreter, argumentAt(command, 3)),
                                argumentAt(command, 4));
      break;
    case 2: {
      const int32_t x = resolveArgument(interpreter, argumentAt(command, 3));
      const int32_t y = resolveArgument(interpreter, argumentAt(command, 4));
      const bool halfTiles = (option & kHalfTileOperandsBit) != 0;
      // The warning's bounds are in half tiles when the operands are.
      const int64_t scale = halfTiles ? 2 : 1;
      warnPositionOutsideMap(x, y, scale * mapState.getMapWidth(), scale * mapState.getMapHeight());
      // Bits 16-23 pick which map-position value is read.
      value = readMapPositionPlus((option >> 16) & 0xFF, x, y, halfTiles);
      break;
    }
    case 3: value = readOtherInformationPlus(interpreter, argumentAt(command, 3)); break;
    case 4:
      value = readPicturePlus(resolveArgument(interpreter, argumentAt(command, 3)), argumentAt(command, 4));
      break;
    default: return true;
  }
  // The page refresh is marked once a source has been read, even when the operator then stores
  // nothing.
  mapState.pageRefreshPending = 1;
  int32_t result = 0;
  // Bits 8-11 pick the operator. An unknown operator leaves the variable untouched.
  if (!combineByOperator((option >> 8) & 0xF, old, value, result)) return true;
  if (option & kLimitBit) result = static_cast<int32_t>(std::clamp<int64_t>(result, -kShortLimit, kShortLimit));
  storeIntToLocation(interpreter, destination, result);
  return true;
}

void registerVariablePlusCommands() { registerCommand(124, cmdVariablePlus, CommandOutcome::next); }
