#pragma once
// The state of one running script: where it is, what it waits for, the
// branch and loop state of the script and at most one called child.
//
// The interpreter whose command is running (`runningInterpreter`) and the
// step count of the frame (`frameCommandSteps`) are fields of `screenState`
// (state/screen_state.h), because the title/reset pass renews them with it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/common_events.h"
#include "data/event_command.h"

// Branch slots per indent level; a script start clears only the first 50.
inline constexpr size_t kBranchSlots = 500;
inline constexpr size_t kBranchSlotsClearedAtStart = 50;
// `awaitedCharacter` while no forced move route is awaited.
inline constexpr int32_t kNoAwaitedCharacter = -1000;

struct EventInterpreter {
  uint8_t isMain = 0;
  // Common-event calls above this one; 0 for top-level interpreters and for
  // the child of a map-event call.
  int32_t callDepth = 0;
  // The command being (or last) executed; -1 after the list ended. While
  // waiting for a called child, one past the calling command.
  int32_t line = 0;
  uint8_t waitMessage = 0;
  uint8_t waitForcedRoutes = 0;
  uint8_t waitKey = 0;
  // The map the script was started on: its map-event self variables.
  int32_t mapId = 0;
  int32_t mapEventId = -1;        // -1: no map event runs or called this
  int32_t commonEventIndex = -1;  // -1: not a common event's script
  int32_t waitFrames = 0;         // ticks
  // Empty, or the one event this interpreter called and waits for.
  std::vector<EventInterpreter> children;
  // The interpreter that called this one; null for a top-level one.
  EventInterpreter* parent = nullptr;
  // Per indent level: the branch a condition chose, or -100 once entered.
  std::array<int32_t, kBranchSlots> branchState{};
  // The script being run, shared with the game data; null while idle. The
  // interpreter keeps it alive whatever is reloaded meanwhile.
  std::shared_ptr<const CommandList> commandList;
  // Main interpreter only: the auto-start common events, taken at set-up.
  std::vector<CommonEvent> autoStartCommons;
  // The open loops, innermost last: their indents and remaining passes.
  std::vector<int32_t> loopIndents;
  std::vector<int32_t> loopCounters;
  int32_t lastKeyCode = 0;
  int32_t lastPadCode = 0;
  // An open text entry of the kit (0 none): only the interpreter that
  // opened it owns it; a copy starts without one.
  int32_t textInputHandle = 0;
  int32_t textInputDestination = 0;
  std::string textInputPrefix;
  int32_t textInputNoCancel = 0;
  int32_t testedKeyCode = 0;
  int32_t waitDownload = 0;
  int32_t awaitedCharacter = kNoAwaitedCharacter;
  int32_t isParallel = 0;
  // The command being executed, inside `commandList`.
  const EventCommand* currentCommand = nullptr;
  int32_t returnDestination = 0;
  int32_t returnSource = 0;
  uint8_t waitScroll = 0;

  EventInterpreter() = default;
  // Copies and moves carry the whole call chain along; the children are
  // re-pointed at their new parent so that a copied chain never reaches
  // back into the original. A move hands the waits that name the source
  // (message, choice, download) to the new object; a copy takes none.
  EventInterpreter(const EventInterpreter& other);
  EventInterpreter(EventInterpreter&& other) noexcept;
  EventInterpreter& operator=(const EventInterpreter& other);
  EventInterpreter& operator=(EventInterpreter&& other) noexcept;
  // Closes an open text entry (storing its prefix) and detaches from every
  // wait that names this interpreter.
  ~EventInterpreter();

  // Appends a called child and links it back to this interpreter.
  EventInterpreter& addChild(EventInterpreter child);

 private:
  void adoptChildren();
  void takeFrom(EventInterpreter& other) noexcept;
};

// The interpreter of the map's events and auto-start common events. The
// title/reset pass renews it together with the system state; it lives here
// because the game state, below the interpreter, cannot hold one.
extern EventInterpreter mainInterpreter;

// Text entry 0, call depth 0; isMain 1 also collects the auto-start common
// events of `commonEvents`. Then resets.
void setUpInterpreter(EventInterpreter& interpreter, int isMain);
// Back to idle: no map, no events, no waits, no list, no children, branch
// slots 0-49 cleared, no open loops. The loop counters stay, the latest
// kBranchSlots of them.
void resetInterpreter(EventInterpreter& interpreter);
// The end of a script: no list, line -1, no open loops; the main
// interpreter's map event lets go of the hero.
void finishInterpreter(EventInterpreter& interpreter);
// Starts `commands` from its first line (branch slots 0-49 cleared).
void startCommands(EventInterpreter& interpreter, std::shared_ptr<const CommandList> commands);
// Resets the interpreter and starts `commands` as the script of map event
// `mapEventId` and common event `commonEventIndex` (-1 none) on `mapId`.
void startScript(EventInterpreter& interpreter, std::shared_ptr<const CommandList> commands, int32_t mapId,
                 int32_t mapEventId, int32_t commonEventIndex);

// Holders of a pointer to a waiting interpreter above this folder (the
// download's wait flag) register here: `to` is the interpreter that now
// owns the wait, or null when the interpreter went away or was reset.
using InterpreterWaitHolder = void (*)(const EventInterpreter* from, EventInterpreter* to);
void addInterpreterWaitHolder(InterpreterWaitHolder holder);
