#pragma once
// The state of one running script, as far as the rest of the program reads
// and sets it. The command loop, the auto-start list and the command
// handlers grow here; for now this holds what the error report, the
// processing-location text and the game-state records rely on.
//
// The interpreter whose command is running (`runningInterpreter`) and the
// step count of the frame (`frameCommandSteps`) are fields of `screenState`
// (state/screen_state.h), because the title/reset pass renews them with it.

#include <array>
#include <cstdint>
#include <vector>

#include "data/event_command.h"

struct EventInterpreter {
  int32_t mapId = 0;
  // The commands being run; null while idle. Points into map or
  // common-event data that outlives the run.
  const CommandList* commands = nullptr;
  int32_t mapEventId = -1;     // -1: not a map event's script
  int32_t commonEventId = -1;  // -1: not a common event's script
  // While waiting for a called child, one past the calling command.
  int32_t line = 0;
  // Empty, or the one event this interpreter called and waits for.
  std::vector<EventInterpreter> children;
  // The interpreter that called this one; null for a top-level one.
  EventInterpreter* caller = nullptr;
  std::array<uint8_t, 200> localValues{};
  uint8_t runningEvent = 0;

  EventInterpreter() = default;
  // Copies and moves carry the whole call chain along; the children are
  // re-pointed at their new caller so that a copied chain never reaches
  // back into the original.
  EventInterpreter(const EventInterpreter& other);
  EventInterpreter(EventInterpreter&& other) noexcept;
  EventInterpreter& operator=(const EventInterpreter& other);
  EventInterpreter& operator=(EventInterpreter&& other) noexcept;
  ~EventInterpreter() = default;

  // Appends a called child and links it back to this interpreter.
  EventInterpreter& addChild(EventInterpreter child);

 private:
  void adoptChildren();
};

// Map id 0, no map event, no common event, waits cleared, line 0.
void resetInterpreter(EventInterpreter& interpreter);
