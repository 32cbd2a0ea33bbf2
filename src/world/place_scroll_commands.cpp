// Placing a character (130), which for the hero is a transfer request the
// frame body carries out, and moving the map's view (281).

#include <cstdint>

#include "core/screen_geometry.h"
#include "data/database_access.h"
#include "data/database_model.h"
#include "interpreter/character_lookup.h"
#include "interpreter/command_arguments.h"
#include "interpreter/command_dispatcher.h"
#include "interpreter/event_interpreter.h"
#include "interpreter/screen_commands.h"
#include "state/screen_state.h"
#include "state/system_state.h"
#include "world/camera_origin.h"
#include "world/game_player.h"
#include "world/map_state.h"
#include "world/world_commands.h"
#include "world/world_units.h"

namespace {

// Character argument of 130 as written.
constexpr int32_t kWrittenHero = -1;
constexpr int32_t kWrittenThisEvent = -2;
constexpr int32_t kWrittenRegisteredPosition = -10001;
// ... and as a variable resolves it.
constexpr int32_t kResolvedHero = -2;
constexpr int32_t kResolvedNobody = -1000;  // and below
constexpr int32_t kWrittenCurrentMap = -1;

constexpr int kRegisteredPositionType = 7;
constexpr int32_t kHalfTilePositionBit = 0x1;
constexpr int32_t kTransitionStart = 1;
constexpr int32_t kTransitionStartAndWait = 2;

constexpr int32_t kScrollByDistance = 0;
constexpr int32_t kScrollToHero = 1;
constexpr int32_t kLockView = 2;
constexpr int32_t kUnlockView = 3;
constexpr int32_t kScrollWaitBit = 0x100;
constexpr int32_t kScrollPixelsBit = 0x200;

enum class Placement { nothing, character, heroTransfer, heroHere, registeredPosition };

// Literal codes are matched before any resolving, so a written -1 always means a hero transfer.
// Other values go through resolveArgument: a result of -2 places the hero on the current map, and
// -1000 or less places no one.
Placement placementOf(const EventInterpreter& interpreter, int32_t written, int32_t& characterArgument) {
  switch (written) {
    case kWrittenHero: return Placement::heroTransfer;
    case kWrittenRegisteredPosition: return Placement::registeredPosition;
    case kWrittenThisEvent: characterArgument = -1; return Placement::character;
    default: break;
  }
  const int32_t resolved = resolveArgument(interpreter, written);
  if (resolved == kResolvedHero) return Placement::heroHere;
  if (resolved <= kResolvedNobody) return Placement::nothing;
  characterArgument = resolved;
  return Placement::character;
}

// Cells are tiles unless the option says half tiles; the request holds
// half tiles.
int32_t toHalfTiles(int32_t value, bool halfTiles) { return halfTiles ? value : wrap32(int64_t{value} * 2); }

void fillTransferRequest(const EventInterpreter& interpreter, const EventCommand& command, Placement placement,
                         bool halfTiles) {
  ScreenState& s = screenState;
  s.transferRequested = 1;
  if (placement == Placement::registeredPosition) {
    // The registered position's map, X and Y are fields 0 to 2 of database type 7's entry `data`,
    // each resolved. X and Y are always doubled, so tile 5 becomes 10, whatever the half-tile
    // option says.
    const int data = resolveArgument(interpreter, argumentAt(command, 2));
    auto field = [&](int number) {
      return resolveArgument(interpreter, getDatabaseInt(systemDatabase, kRegisteredPositionType, data, number));
    };
    s.transferMapId = field(0);
    s.transferX = toHalfTiles(field(1), false);
    s.transferY = toHalfTiles(field(2), false);
    return;
  }
  const int32_t mapArgument = argumentAt(command, 4);
  // A hero placed by a resolved -2, or a written map of -1, stays on the current map.
  s.transferMapId = placement == Placement::heroHere || mapArgument == kWrittenCurrentMap
                        ? mapState.mapId
                        : resolveArgument(interpreter, mapArgument);
  s.transferX = toHalfTiles(resolveArgument(interpreter, argumentAt(command, 2)), halfTiles);
  s.transferY = toHalfTiles(resolveArgument(interpreter, argumentAt(command, 3)), halfTiles);
}

void startTransition(int32_t mode) {
  // Mode 1 starts the prepared transition, mode 2 also sets the wait flag first, and any other
  // mode starts nothing.
  if (mode != kTransitionStart && mode != kTransitionStartAndWait) return;
  if (mode == kTransitionStartAndWait) screenState.transitionFlag = 1;
  startPreparedTransitionFromScreen();
}

bool cmdPlaceCharacter(EventInterpreter& interpreter) {
  const EventCommand& command = *interpreter.currentCommand;
  // Options in argument 5 exist only when the command has more than five arguments; without them,
  // positions are whole tiles and no transition starts.
  const bool hasOptions = command.intArgs.size() > 5;
  const int32_t options = hasOptions ? argumentAt(command, 5) : 0;
  const bool halfTiles = (options & kHalfTilePositionBit) != 0;

  int32_t characterArgument = 0;
  const Placement placement = placementOf(interpreter, argumentAt(command, 1), characterArgument);
  if (placement == Placement::nothing) return true;
  if (placement == Placement::character) {
    Game_Character* character = findCharacterById(interpreter, characterArgument);
    if (!character) return true;
    // Characters other than the hero are placed directly, with the half-tile option passed
    // through.
    character->setCharacterPosition(resolveArgument(interpreter, argumentAt(command, 2)),
                                    resolveArgument(interpreter, argumentAt(command, 3)), halfTiles ? 1 : 0);
  } else {
    // One transfer at a time, and none under a running transition: the
    // command asks again next frame.
    if (screenState.transferRequested || screenState.transitionActive) return false;
    fillTransferRequest(interpreter, command, placement, halfTiles);
    // Sets a one-frame wait once the request is filed.
    interpreter.waitFrames = 1;
  }
  // The transition starts for both kinds of placement, after the position is set or requested.
  if (hasOptions) startTransition((options >> 4) & 0xF);
  return true;
}

bool cmdScroll(EventInterpreter& interpreter) {
  const EventCommand& command = *interpreter.currentCommand;
  const int32_t options = argumentAt(command, 1);
  // The low 4 bits choose the mode, and bits 4 to 7 give the speed passed to startMapScroll.
  const int32_t mode = options & 0xF;
  const int32_t speed = (options >> 4) & 0xF;
  switch (mode) {
    case kScrollByDistance: {
      // Distances are multiplied by 4 in pixel mode and by tileSize times 4 otherwise, formed in
      // 64 bits before wrap32; with a tileSize of 16, 3 tiles give 192.
      const int64_t unit = (options & kScrollPixelsBit) != 0 ? 4 : int64_t{tileSize} * 4;
      mapState.startMapScroll(wrap32(resolveArgument(interpreter, argumentAt(command, 2)) * unit),
                              wrap32(resolveArgument(interpreter, argumentAt(command, 3)) * unit), speed);
      break;
    }
    case kScrollToHero:
      // Scrolls by the difference between the hero's camera origin and the current display origin.
      mapState.startMapScroll(wrap32(int64_t{cameraOriginX(player.x)} - mapState.displayX),
                              wrap32(int64_t{cameraOriginY(player.y)} - mapState.displayY), speed);
      break;
    // Locking and unlocking return before the wait bit is read, so they never set waitScroll.
    case kLockView: systemState.scrollSetting = 1; return true;
    case kUnlockView: systemState.scrollSetting = 0; return true;
    // An unknown mode does nothing and leaves waitScroll as it was.
    default: return true;
  }
  interpreter.waitScroll = (options & kScrollWaitBit) != 0 ? 1 : 0;
  return true;
}

}  // namespace

void registerPlaceAndScrollCommands() {
  registerCommand(130, cmdPlaceCharacter, CommandOutcome::result);
  registerCommand(281, cmdScroll, CommandOutcome::result);
}
