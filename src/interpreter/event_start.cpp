/*
 * Chooses and starts the next script for the idle main interpreter, trying three sources in a
 * fixed order and stopping at the first that starts: a reserved common event, then a map event
 * whose start the map world hands over, then the first auto-start common event whose condition
 * holds. A pending page refresh runs before the choice, so values changed by the last script pick
 * map pages first.
 */
#include "interpreter/event_start.h"

#include <cstddef>
#include <memory>

#include "interpreter/event_interpreter.h"
#include "interpreter/flow_control.h"
#include "interpreter/interpreter_services.h"
#include "state/game_state_links.h"
#include "state/screen_state.h"
#include "state/storage_location.h"
#include "state/variable_store.h"

namespace {

// Condition codes in this range name the event's own relative self variables; the last two digits
// pick the slot, so code 1600005 on common event 3 reads kCommonSelfFirst + 305.
constexpr int32_t kRelativeSelfFirst = 1'600'000;
constexpr int32_t kRelativeSelfLast = 1'699'999;

bool startReservedCommonEvent(EventInterpreter& interpreter) {
  const int32_t reserved = screenState.pendingCommonEvent;
  if (reserved < 0) return false;
  // Cleared before the bounds check, so a reservation past the common events is dropped rather
  // than tried again on every frame.
  screenState.pendingCommonEvent = -1;
  if (static_cast<size_t>(reserved) >= commonEvents.size()) return false;
  // The reserved event speaks for the map event the interpreter last ran
  // (normally none, since the end of a script lets go of it).
  startScript(interpreter, commonEvents[static_cast<size_t>(reserved)].commands.share(), runningMapId(),
              interpreter.mapEventId, reserved);
  return true;
}

bool startRequestedMapEvent(EventInterpreter& interpreter) {
  if (!interpreterServices.takeMapEventStart) return false;
  int32_t eventId = -1;
  std::shared_ptr<const CommandList> commands;
  if (!interpreterServices.takeMapEventStart(eventId, commands) || !commands) return false;
  startScript(interpreter, std::move(commands), runningMapId(), eventId, -1);
  return true;
}

bool startAutoStartCommonEvent(EventInterpreter& interpreter) {
  for (const CommonEvent& event : interpreter.autoStartCommons) {
    if (!commonEventConditionHolds(event, event.id)) continue;
    startScript(interpreter, event.commands.share(), runningMapId(), -1, event.id);
    return true;
  }
  return false;
}

}  // namespace

bool commonEventConditionHolds(const CommonEvent& event, int32_t index) {
  int32_t code = event.conditionCode;
  if (code >= kRelativeSelfFirst && code <= kRelativeSelfLast)
    code = static_cast<int32_t>(static_cast<uint32_t>(storageLocation::kCommonSelfFirst) +
                                static_cast<uint32_t>(index) * 100u + static_cast<uint32_t>(code % 100));
  variableStore.mapOverride = -1;
  const int32_t value = variableStore.readLocationInt(code);
  // The operator sits in the high four bits of the start byte: 0x21 gives operator 2, equality.
  return compareNumbers(event.startCondition >> 4, value, event.conditionValue);
}

void startNextEvent(EventInterpreter& interpreter) {
  if (interpreterServices.pageRefreshPending && *interpreterServices.pageRefreshPending &&
      interpreterServices.refreshAllEvents)
    interpreterServices.refreshAllEvents();
  if (startReservedCommonEvent(interpreter)) return;
  if (startRequestedMapEvent(interpreter)) return;
  startAutoStartCommonEvent(interpreter);
}
