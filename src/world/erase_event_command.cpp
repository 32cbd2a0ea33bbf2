// Command 173: a map event fades out and stays away until the map is set up
// again; erasing the script's own event also ends the script.

#include <cstdint>

#include "core/error_report.h"
#include "core/processing_location.h"
#include "i18n/translate.h"
#include "interpreter/command_arguments.h"
#include "interpreter/command_dispatcher.h"
#include "interpreter/event_interpreter.h"
#include "interpreter/event_start.h"
#include "world/map_state.h"
#include "world/world_commands.h"

namespace {

// The fade time is read a second time for the value used: a random source
// decides with its first value only whether the fade is negative.
void startEraseFade(Game_Event& event, EventInterpreter& interpreter, int32_t argument) {
  const int32_t duration = resolveArgument(interpreter, argument) < 0 ? 0 : resolveArgument(interpreter, argument);
  event.eraseStartOpacity = event.opacity;
  event.eraseDuration = duration;
  event.eraseTimer = duration;
  if (duration <= 0) event.opacity = 0;
}

void eraseRunningEvent(EventInterpreter& interpreter, int32_t fadeArgument) {
  if (interpreter.mapId != mapState.mapId) {
    finishInterpreter(interpreter);
    return;
  }
  // The script outlives its event when a map reload dropped it.
  if (Game_Event* event = mapState.findEvent(interpreter.mapEventId))
    startEraseFade(*event, interpreter, fadeArgument);
  finishInterpreter(interpreter);
  if (interpreter.isMain && interpreter.callDepth == 0) startNextEvent(interpreter);
}

}  // namespace

bool cmdEraseEvent(EventInterpreter& interpreter) {
  const EventCommand& command = *interpreter.currentCommand;
  const int32_t target = argumentAt(command, 1);
  const int32_t fadeArgument = argumentAt(command, 2);
  const int32_t id = resolveArgument(interpreter, target);
  if (target >= 0) {
    if (Game_Event* event = mapState.findEvent(id)) startEraseFade(*event, interpreter, fadeArgument);
    interpreter.line += 1;
    return false;
  }
  if (interpreter.mapEventId == -1) {
    if (interpreter.commonEventIndex != -1)
      reportError(true, translateUtf8(u"【エラー】イベントの一時消去：コモンイベントを一時消去することはできません。"),
                  formatProcessingLocation(), "");
    interpreter.line += 1;
    return false;
  }
  eraseRunningEvent(interpreter, fadeArgument);
  return false;
}

void registerEraseCommands() { registerCommand(173, cmdEraseEvent, CommandOutcome::result); }
