#pragma once
// A map event brought to life: a character that shows the look and runs
// the script of the highest of its pages whose conditions hold, starts by
// its trigger and, on a parallel page, runs an interpreter of its own.

#include <cstdint>
#include <vector>

#include "data/map_data.h"
#include "interpreter/event_interpreter.h"
#include "world/game_character.h"

// Page trigger codes.
inline constexpr int32_t kTriggerActionKey = 0;
inline constexpr int32_t kTriggerAutoStart = 1;
inline constexpr int32_t kTriggerParallel = 2;
inline constexpr int32_t kTriggerHeroTouch = 3;
inline constexpr int32_t kTriggerEventTouch = 4;

struct Game_Event : Game_Character {
  int32_t eventMapId = -1;
  // Empty, or the interpreter of a parallel page. Copies of an event (save
  // snapshots) take the interpreter's state but share only the immutable
  // script; the live event re-binds its own when it arms it.
  std::vector<EventInterpreter> interpreters;
  int32_t activePage = -1;
  EventPage page;
  int32_t trigger = 0;
  uint8_t startRequested = 0;
  MapEventData definition;
  SharedCommandList commands{CommandList{}};
  int32_t eraseTimer = -1;
  int32_t eraseDuration = -1;  // -1: no erase fade runs
  int32_t eraseStartOpacity = 0;

  // An event without a definition (a save record fills it).
  Game_Event();
  Game_Event(int32_t mapId, const MapEventData& eventDefinition);

  void refresh() override;
  bool isWalkOnEvent() const;
  void checkEventTouchAt(int32_t cellX, int32_t cellY);
  void checkEventSelfTriggers();
  void updateEvent();

  void eventStepDown(bool turn);
  void eventStepLeft(bool turn);
  void eventStepRight(bool turn);
  void eventStepUp(bool turn);
  void eventStepDownLeft(bool turn);
  void eventStepDownRight(bool turn);
  void eventStepUpLeft(bool turn);
  void eventStepUpRight(bool turn);
  // The event step of a direction code 1-9 (5 and others: none).
  void eventStepToward(int32_t stepDirection, bool turn);

  // Horizontal and vertical touch-area extensions of the page in use.
  int32_t touchExtensionX() const;
  int32_t touchExtensionY() const;

 private:
  int32_t choosePage() const;
  void applyPage(int32_t index);
  void clearPage();
  bool heroInTouchArea() const;
  void runParallelInterpreter();
};

// The live events of a range are destroyed (their interpreters first let go
// of every wait). While a parallel event's script runs, the list is kept
// aside until `releaseRetiredEvents` after the map update.
void destroyGameEvents(std::vector<Game_Event>& events);
void releaseRetiredEvents();
// Marks a parallel event's script as running for its lifetime.
struct ParallelRunScope {
  ParallelRunScope();
  ~ParallelRunScope();
  ParallelRunScope(const ParallelRunScope&) = delete;
  ParallelRunScope& operator=(const ParallelRunScope&) = delete;
};

// Set around the first map update after a save was applied: page changes
// then keep the look and move settings the save restored.
extern uint8_t restoringSavedMap;
