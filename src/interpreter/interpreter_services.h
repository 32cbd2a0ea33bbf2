#pragma once
// What the interpreter asks of the folders above it. The map world and the
// application fill these at start-up (installSubsystemLinks); an empty
// entry answers as if no map, character or debug window were there.

#include <cstdint>

struct EventInterpreter;

struct InterpreterServices {
  // --- Map world
  // The character a command argument names (resolved for `interpreter`)
  // exists and runs a forced move route.
  bool (*characterRunsForcedRoute)(EventInterpreter& interpreter, int32_t argument) = nullptr;
  // The hero, a follower or any map event runs a forced move route.
  bool (*anyForcedRouteRunning)() = nullptr;
  // A map scroll has distance left to go.
  bool (*mapScrolling)() = nullptr;
  // A script of the map event ended: an event that turned to the hero
  // faces back.
  void (*endEventTurn)(int32_t mapEventId) = nullptr;
  // Asks the map event to start when it exists, has a page below `page`
  // count and no erase fade runs.
  void (*requestMapEventStart)(int32_t eventId, int32_t page) = nullptr;
  // The map's flag that makes every event page be chosen again before the
  // next event starts; set by scripts that change values.
  uint8_t* pageRefreshPending = nullptr;

  // --- Application
  bool (*debugWindowOpen)() = nullptr;
  // The debug log changed: the window shows it again.
  void (*debugLogChanged)() = nullptr;
};

extern InterpreterServices interpreterServices;

inline void requestPageRefresh() {
  if (interpreterServices.pageRefreshPending) *interpreterServices.pageRefreshPending = 1;
}
inline bool debugWindowIsOpen() { return interpreterServices.debugWindowOpen && interpreterServices.debugWindowOpen(); }
