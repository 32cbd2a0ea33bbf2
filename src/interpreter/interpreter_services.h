#pragma once
// What the interpreter asks of the folders above it. The map world and the
// application fill these at start-up (installSubsystemLinks); an empty
// entry answers as if no map, character or debug window were there.

#include <cstdint>
#include <memory>

#include "data/event_command.h"
#include "state/game_state_links.h"

struct EventInterpreter;
// A character of the map world; only the world knows what it holds.
struct Game_Character;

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
  // Chooses every map event's page again and keeps or drops the parallel
  // common events' interpreters; clears the flag above.
  void (*refreshAllEvents)() = nullptr;
  // The first map event with a start request that may start now: its
  // request is taken (an auto-start event keeps it) and it faces the hero;
  // false when none waits.
  bool (*takeMapEventStart)(int32_t& eventId, std::shared_ptr<const CommandList>& commands) = nullptr;
  // The number of pages of a map event, -1 when there is no such event.
  int32_t (*mapEventPageCount)(int32_t eventId) = nullptr;
  // The commands of a map event's page; a negative page names the page it
  // shows now. Null when there is none.
  std::shared_ptr<const CommandList> (*mapEventPage)(int32_t eventId, int32_t page) = nullptr;
  // The character behind a reference, null when it is not there.
  Game_Character* (*findCharacter)(CharacterRef who) = nullptr;

  // --- Application
  bool (*debugWindowOpen)() = nullptr;
  // The debug log changed: the window shows it again.
  void (*debugLogChanged)() = nullptr;
  // The orderly end of the program; it does not come back when the
  // application fills it.
  void (*endProgram)() = nullptr;
};

extern InterpreterServices interpreterServices;

inline void requestPageRefresh() {
  if (interpreterServices.pageRefreshPending) *interpreterServices.pageRefreshPending = 1;
}
inline bool debugWindowIsOpen() { return interpreterServices.debugWindowOpen && interpreterServices.debugWindowOpen(); }
