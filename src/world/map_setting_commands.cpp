// Commands that change the running map's settings in place: a chip's
// attribute bits (240), the tileset (241) and the map shake (280).

#include <cstdint>

#include "interpreter/command_arguments.h"
#include "interpreter/command_dispatcher.h"
#include "interpreter/event_interpreter.h"
#include "state/screen_state.h"
#include "state/system_state.h"
#include "world/chip_numbers.h"
#include "world/map_state.h"
#include "world/tile_set_use.h"
#include "world/world_commands.h"

namespace {

// This argument value restores the attributes as loaded with the map instead of setting a single
// chip.
constexpr int32_t kRestoreAttributes = -1'000'000;

bool wholeChipDrawing() { return systemState.tileGraphicsMode == 1; }

bool cmdChipSetting(EventInterpreter& interpreter) {
  const EventCommand& command = *interpreter.currentCommand;
  const int32_t argument = argumentAt(command, 1);
  if (argument == kRestoreAttributes) {
    mapState.tileAttributes = mapState.loadedTileAttributes;
  } else {
    int64_t chip = resolveChipArgument(interpreter, argument);
    // In whole-chip drawing the resolved chip is shifted by one in the attribute table: chip 5
    // writes entry 6.
    if (wholeChipDrawing()) chip += 1;
    // An index outside the table writes nothing, yet the tileset refresh below is still requested.
    if (chip >= 0 && static_cast<uint64_t>(chip) < mapState.tileAttributes.size())
      mapState.tileAttributes[static_cast<size_t>(chip)] = argumentAt(command, 2);
  }
  screenState.tilesetRefreshRequest = 1;
  return true;
}

bool cmdChangeTileSet(EventInterpreter& interpreter) {
  const int32_t number = resolveArgument(interpreter, argumentAt(*interpreter.currentCommand, 1));
  // A failed tileset change requests nothing and the command still completes.
  if (!useTileSet(mapState, number)) return true;
  screenState.spriteReloadRequest = 1;
  screenState.tilesetRefreshRequest = 1;
  // The chip runs are marked invalid only under whole-chip drawing.
  if (wholeChipDrawing()) screenState.chipRunsInvalid = 1;
  return true;
}

void startShake(int32_t& strength, int32_t& speed, int32_t& duration, int32_t& sign, int32_t option, int32_t length) {
  // The low four bits of the option are the strength exponent and the next four the speed
  // exponent: option 0x23 gives strength 8 and speed 4. The duration is the length plus one, added
  // unsigned so the maximum wraps rather than overflowing.
  strength = 1 << (option & 0xF);
  speed = 1 << ((option >> 4) & 0xF);
  duration = static_cast<int32_t>(static_cast<uint32_t>(length) + 1u);
  sign = 1;
}

bool cmdShakeScreen(EventInterpreter& interpreter) {
  const EventCommand& command = *interpreter.currentCommand;
  const int32_t option = argumentAt(command, 1);
  MapState& map = mapState;
  // Bits 8 to 11 pick the axis: 0 shakes vertically, 1 horizontally, 2 stops both by zeroing the
  // durations, and any other value does nothing.
  switch ((option >> 8) & 0xF) {
    case 0:
      startShake(map.shakeStrengthY, map.shakeSpeedY, map.shakeDurationY, map.shakeSignY, option,
                 resolveArgument(interpreter, argumentAt(command, 2)));
      break;
    case 1:
      startShake(map.shakeStrengthX, map.shakeSpeedX, map.shakeDurationX, map.shakeSignX, option,
                 resolveArgument(interpreter, argumentAt(command, 2)));
      break;
    case 2:
      map.shakeDurationX = 0;
      map.shakeDurationY = 0;
      break;
    default:
      break;
  }
  return true;
}

}  // namespace

void registerMapSettingCommands() {
  registerCommand(240, cmdChipSetting, CommandOutcome::back);
  registerCommand(241, cmdChangeTileSet, CommandOutcome::back);
  registerCommand(280, cmdShakeScreen, CommandOutcome::back);
}
