/*
 * Carries out command 201: finds the target character from the command's argument 1 and copies the
 * first route stored in the command. From data version 230 on, it rewrites that copy's arguments
 * through the interpreter as seen from the target. It then installs the copy as the target's
 * forced route and advances it at once. The target's previous route and index are set aside only
 * when nothing is set aside yet, so a forced route given over another forced route keeps the first
 * saved route.
 */
#include "data/game_basic_data.h"
#include "interpreter/character_lookup.h"
#include "interpreter/command_arguments.h"
#include "interpreter/command_dispatcher.h"
#include "interpreter/event_interpreter.h"
#include "state/system_state.h"
#include "world/game_character.h"
#include "world/move_route.h"
#include "world/world_settings.h"

namespace {

constexpr int32_t kResolvedRoutesVersion = 230;
constexpr uint8_t kAssignCode = 28;
constexpr uint8_t kAddCode = 55;

// Relative codes in the route's arguments name the target's own values.
void resolveRoute(EventInterpreter& interpreter, MoveRoute& route, int32_t targetId) {
  // Restored at the end, so the running event's own id is back in place for the commands after
  // 201.
  const int32_t ownEvent = interpreter.mapEventId;
  interpreter.mapEventId = targetId;
  for (MoveCommand& command : route.commands) {
    const bool variableCommand = command.code == kAssignCode || command.code == kAddCode;
    for (size_t i = 0; i < command.intArgs.size(); ++i) {
      int32_t& argument = command.intArgs[i];
      if (variableCommand && i == 0) continue;  // the destination stays a location
      argument = resolveArgument(interpreter, argument);
      // For codes 28 and 55, each argument after the first passes through resolveArgument twice;
      // for every other code, each argument passes once.
      if (variableCommand) argument = resolveArgument(interpreter, argument);
    }
  }
  interpreter.mapEventId = ownEvent;
}

}  // namespace

bool cmdMoveRoute(EventInterpreter& interpreter) {
  const EventCommand& command = *interpreter.currentCommand;
  const int32_t who = argumentAt(command, 1);
  Game_Character* target = findCharacterById(interpreter, who);
  // A character that can't be found, or a command holding no route, ends the command with nothing
  // changed.
  if (!target || command.moveRoute.empty()) return true;
  MoveRoute route = command.moveRoute.front();
  if (route.bytes[5] & kRouteWait) interpreter.awaitedCharacter = who;
  if (worldDataVersion() >= kResolvedRoutesVersion) resolveRoute(interpreter, route, target->id);
  if (target->savedRoute.commands.empty()) {
    target->savedRoute = target->currentRoute;
    target->savedRouteIndex = target->routeIndex;
  }
  target->currentRoute = std::move(route);
  target->forcedRouteActive = 1;
  target->routeIndex = 0;
  target->waitCounter = 0;
  runMoveRoute(*target);
  if (systemState.systemValue50 != 0) runMoveRoute(*target);
  return true;
}

void registerWorldCommands() { registerCommand(201, cmdMoveRoute, CommandOutcome::result); }
