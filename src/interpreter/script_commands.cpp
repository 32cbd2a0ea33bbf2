// Commands that act on the script itself or on plain settings: the end of
// a list, the debug log, the removed speech command, the transition
// settings, freezing the screen, back to the title, ending the game, the
// map display, waits, reservations, moving during events and yielding to
// the run loop.

#include <cstdint>

#include "core/error_report.h"
#include "core/globals.h"
#include "core/processing_location.h"
#include "core/screen_geometry.h"
#include "i18n/translate.h"
#include "interpreter/command_arguments.h"
#include "interpreter/command_dispatcher.h"
#include "interpreter/command_families.h"
#include "interpreter/common_event_call.h"
#include "interpreter/debug_log.h"
#include "interpreter/interpreter_services.h"
#include "platform/capture.h"
#include "state/screen_state.h"
#include "state/system_state.h"
#include "state/system_variables.h"

namespace {

bool endOfList(EventInterpreter& interpreter) {
  finishInterpreter(interpreter);
  return true;
}

bool clearDebugLog(EventInterpreter&) {
  if (!debugWindowIsOpen()) return true;
  emptyDebugLog();
  if (interpreterServices.debugLogChanged) interpreterServices.debugLogChanged();
  return true;
}

bool removedSpeech(EventInterpreter&) {
  reportError(true,
              translateUtf8(u"【合成音声】＜エラー＞ KOVA RPGエディターVer2.00より、合成音声機能は使用できなくなりました。"),
              translateUtf8(u"この処理は実行されません。"), formatProcessingLocation());
  return true;
}

bool transitionSettings(EventInterpreter& interpreter) {
  const EventCommand& command = *interpreter.currentCommand;
  const int32_t type = argumentAt(command, 1);
  const int32_t packed = argumentAt(command, 2);
  const int32_t time =
      command.intArgs.size() >= 4 ? resolveArgument(interpreter, argumentAt(command, 3)) : (packed & 0xFFFF);
  const auto waitFlag = static_cast<uint8_t>((packed >> 16) & 1);
  systemState.transitionRule = type;
  systemState.transitionValue = time;
  systemState.transitionFlag = waitFlag;
  screenState.loadTransitionRule(type, time, waitFlag);
  return true;
}

bool freezeScreen(EventInterpreter&) {
  if (screenState.windowOpen || screenState.transitionActive) return false;
  screenState.drawSuppressed = 1;
  kitCopyScreenToGraph(0, 0, screenWidth, screenHeight, screenState.transitionBuffer(), 1);
  return true;
}

bool backToTitle(EventInterpreter& interpreter) {
  screenState.sceneState = 0;
  titleReturnCause = 2;
  finishInterpreter(interpreter);
  return true;
}

// The application ends the program and does not come back; without it (in
// tests) the scene variable still ends the scene loop.
bool cmdEndGame(EventInterpreter& interpreter) {
  screenState.sceneState = -1;
  finishInterpreter(interpreter);
  if (interpreterServices.endProgram) interpreterServices.endProgram();
  return true;
}

bool mapDisplayOff(EventInterpreter&) {
  systemState.mapVisible = 0;
  kitCopyScreenToGraph(0, 0, screenWidth, screenHeight, screenState.savedScreenBuffer(), 1);
  return true;
}

bool mapDisplayOn(EventInterpreter&) {
  systemState.mapVisible = 1;
  return true;
}

// The argument is resolved a second time for the length: a random source
// decides with its first value whether there is a wait at all.
bool waitTicks(EventInterpreter& interpreter) {
  const int32_t argument = argumentAt(*interpreter.currentCommand, 1);
  interpreter.waitFrames = resolveArgument(interpreter, argument) < 0 ? 0 : resolveArgument(interpreter, argument);
  return true;
}

bool waitForForcedRoutes(EventInterpreter& interpreter) {
  interpreter.waitForcedRoutes = 1;
  return true;
}

// 600,100 names the running common event; 500,000 + k common event k;
// anything lower a map event.
bool reserveEvent(EventInterpreter& interpreter) {
  const EventCommand& command = *interpreter.currentCommand;
  const int32_t value = resolveArgument(interpreter, argumentAt(command, 1));
  if (value >= 600'000) {
    screenState.pendingCommonEvent = relativeCommonEvent(interpreter, value);
  } else if (value >= 500'000) {
    screenState.pendingCommonEvent = value - 500'000;
  } else if (interpreterServices.requestMapEventStart) {
    interpreterServices.requestMapEventStart(value, resolveArgument(interpreter, argumentAt(command, 2)));
  }
  return true;
}

bool moveDuringEventsOn(EventInterpreter&) {
  systemState.moveDuringEvents = 1;
  return true;
}

bool moveDuringEventsOff(EventInterpreter&) {
  systemState.moveDuringEvents = 0;
  return true;
}

bool yieldToRunLoop(EventInterpreter&) { return true; }

}  // namespace

void registerScriptCommands() {
  registerCommand(-1, endOfList, CommandOutcome::back);
  registerCommand(172, endOfList, CommandOutcome::back);
  registerCommand(107, clearDebugLog, CommandOutcome::next);
  registerCommand(141, removedSpeech, CommandOutcome::next);
  registerCommand(160, transitionSettings, CommandOutcome::back);
  registerCommand(161, freezeScreen, CommandOutcome::result);
  registerCommand(174, backToTitle, CommandOutcome::back);
  registerCommand(175, cmdEndGame, CommandOutcome::back);
  registerCommand(177, mapDisplayOff, CommandOutcome::back);
  registerCommand(178, mapDisplayOn, CommandOutcome::back);
  registerCommand(180, waitTicks, CommandOutcome::back);
  registerCommand(202, waitForForcedRoutes, CommandOutcome::back);
  registerCommand(211, reserveEvent, CommandOutcome::back);
  registerCommand(230, moveDuringEventsOn, CommandOutcome::back);
  registerCommand(231, moveDuringEventsOff, CommandOutcome::back);
  registerCommand(1002, yieldToRunLoop, CommandOutcome::back);
}
