/*
 * Keeps at most one interpreter per parallel common event and runs them once a frame. The trigger
 * kind is the low four bits of the event's start condition. refreshParallelCommon creates or drops
 * the interpreter according to that kind. runParallelCommonEvents starts an idle interpreter (one
 * with no command list) from the top of its common event, then runs it.
 */
#include "interpreter/parallel_common_events.h"

#include <cstddef>

#include "data/common_events.h"
#include "interpreter/event_start.h"
#include "interpreter/interpreter_run_loop.h"

namespace {

constexpr int kParallelWhileConditionHolds = 2;
constexpr int kParallelAlways = 3;

int triggerKind(const CommonEvent& event) { return event.startCondition & 0x0F; }

const CommonEvent* commonEventOf(const ParallelCommonEntry& entry) {
  // An index outside commonEvents gives null; such an entry keeps no interpreter.
  if (entry.commonEvent < 0 || static_cast<size_t>(entry.commonEvent) >= commonEvents.size()) return nullptr;
  return &commonEvents[static_cast<size_t>(entry.commonEvent)];
}

bool keepsInterpreter(const ParallelCommonEntry& entry) {
  const CommonEvent* event = commonEventOf(entry);
  if (!event) return false;
  switch (triggerKind(*event)) {
    case kParallelAlways: return true;
    case kParallelWhileConditionHolds: return commonEventConditionHolds(*event, entry.commonEvent);
    default: return false;
  }
}

}  // namespace

void refreshParallelCommon(ParallelCommonEntry& entry) {
  if (!keepsInterpreter(entry)) {
    // The destructor lets go of any window or download that waits for it.
    entry.interpreters.clear();
    return;
  }
  // An interpreter already present is kept, so a running script is not restarted.
  if (!entry.interpreters.empty()) return;
  EventInterpreter& interpreter = entry.interpreters.emplace_back();
  interpreter.textInputHandle = 0;
  interpreter.callDepth = 0;
  interpreter.isMain = 0;
  resetInterpreter(interpreter);
  interpreter.isParallel = 1;
}

void addParallelCommonEntries(std::vector<ParallelCommonEntry>& entries) {
  if (!entries.empty()) return;
  for (size_t i = 0; i < commonEvents.size(); ++i) {
    const int kind = triggerKind(commonEvents[i]);
    // Common events with other trigger kinds get no entry.
    if (kind != kParallelWhileConditionHolds && kind != kParallelAlways) continue;
    ParallelCommonEntry entry;
    entry.commonEvent = static_cast<int32_t>(i);
    refreshParallelCommon(entry);
    entries.push_back(std::move(entry));
  }
}

void runParallelCommonEvents(std::vector<ParallelCommonEntry>& entries, int32_t mapId) {
  // By position: a script may end the game or load a save, which empties
  // the list under this loop.
  for (size_t e = 0; e < entries.size(); ++e) {
    ParallelCommonEntry& entry = entries[e];
    if (entry.interpreters.empty()) continue;
    EventInterpreter& interpreter = entry.interpreters.front();
    if (interpreter.commandList == nullptr) {
      const CommonEvent* event = commonEventOf(entry);
      if (!event) continue;
      startScript(interpreter, event->commands.share(), mapId, -1, entry.commonEvent);
    }
    runInterpreter(interpreter);
  }
}
