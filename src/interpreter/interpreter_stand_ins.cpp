#include "interpreter/interpreter_stand_ins.h"

#include <cstddef>

#include "data/common_events.h"
#include "interpreter/event_interpreter.h"
#include "interpreter/flow_control.h"
#include "state/game_state_links.h"
#include "state/screen_state.h"
#include "state/variable_store.h"

namespace {

// The condition of an auto-start common event; its own relative self
// variables name its self variables.
bool conditionHolds(const CommonEvent& event) {
  int32_t code = event.conditionCode;
  if (code >= 1'600'000 && code <= 1'699'999) code = 15'000'000 + event.id * 100 + code % 100;
  const int32_t value = variableStore.readLocationInt(code);
  return compareNumbers(event.startCondition >> 4, value, event.conditionValue);
}

}  // namespace

void startNextEvent(EventInterpreter& interpreter) {
  const int32_t reserved = screenState.pendingCommonEvent;
  if (reserved >= 0) {
    screenState.pendingCommonEvent = -1;
    // A reservation past the list names nothing to start.
    if (static_cast<size_t>(reserved) < commonEvents.size()) {
      const int32_t mapEventId = interpreter.mapEventId;
      resetInterpreter(interpreter);
      interpreter.mapEventId = mapEventId;
      interpreter.mapId = runningMapId();
      interpreter.commonEventIndex = reserved;
      startCommands(interpreter, commonEvents[static_cast<size_t>(reserved)].commands.share());
      return;
    }
  }
  for (const CommonEvent& event : interpreter.autoStartCommons) {
    if (!conditionHolds(event)) continue;
    resetInterpreter(interpreter);
    interpreter.mapId = runningMapId();
    interpreter.mapEventId = -1;
    interpreter.commonEventIndex = event.id;
    startCommands(interpreter, event.commands.share());
    return;
  }
}

void precompileCommonEvents() {}

void drawTextInputBox(EventInterpreter&) {}
