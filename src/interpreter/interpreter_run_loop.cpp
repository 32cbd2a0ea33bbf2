// The per-frame run of one interpreter: its child first, an open text
// entry, the waits in their order, starting the next event when idle, and
// the dispatcher, within the frame's step budget and time bound.

#include <string>

#include "core/error_report.h"
#include "core/processing_location.h"
#include "core/screen_geometry.h"
#include "i18n/format_message.h"
#include "i18n/translate.h"
#include "interpreter/command_arguments.h"
#include "interpreter/command_dispatcher.h"
#include "interpreter/database_miss.h"
#include "interpreter/event_start.h"
#include "interpreter/interpreter_run_loop.h"
#include "interpreter/interpreter_services.h"
#include "interpreter/key_input_wait.h"
#include "interpreter/script_watch.h"
#include "platform/clock.h"
#include "platform/text_input.h"
#include "state/game_state_links.h"
#include "state/input_state.h"
#include "state/save_snapshot.h"
#include "state/screen_state.h"
#include "state/system_state.h"

namespace {

// Ticks the next running script is paused after the step limit; waiting() counts them down by
// frameUnit each frame.
constexpr int32_t kPauseAfterStepLimit = 3;  // ticks
// Return sources whose last two digits fall in 5–9 are text self variables, so takeReturnValue
// copies them as strings.
constexpr int32_t kTextSelfSlotFirst = 5;
constexpr int32_t kTextSelfSlotLast = 9;

void publishLocation(const EventInterpreter& interpreter) {
  currentMapEventId = interpreter.mapEventId;
  currentCommonEventId = interpreter.commonEventIndex;
  currentLine = interpreter.line;
}

void reportStepLimit(EventInterpreter& interpreter) {
  // Microseconds since the frame began, as milliseconds; the time line is added only from 17 ms
  // per frame unit, e.g. 34 ms when frameUnit is 2.
  const int64_t ms = (kitGetUs() - screenState.updateTimes[0]) / 1000;
  std::string timeLine;
  if (ms >= 17 * int64_t{frameUnit})
    timeLine = formatMessage(
        translateUtf8(u"1フレームの処理時間が %d msになっています、1フレームの処理はなるべく%dms以下にしてください"), ms,
        16 * frameUnit);
  reportError(true, translateUtf8(u"1フレームあたりの処理が500万回を越えました！ 無限ループに入った疑いがあります"),
              timeLine, formatProcessingLocation());
  // The pause goes to the script that runs next: the bottom of the chain of
  // calls, or the caller of one that has just ended. Paused anywhere else,
  // that script would go on at once with a fresh budget.
  EventInterpreter* running = &interpreter;
  while (!running->children.empty()) running = &running->children.front();
  while (running->commandList == nullptr && running->parent) running = running->parent;
  running->waitFrames = kPauseAfterStepLimit;
  // Restarting the count keeps the report from repeating on every further step of this frame.
  screenState.frameCommandSteps = 0;
  noteStepLimitPause();
}

// A called event ended: its return value goes to the caller's destination.
void takeReturnValue(EventInterpreter& interpreter) {
  // Destination 0 means the call asked for no return value.
  if (interpreter.returnDestination == 0) return;
  const int32_t slot = interpreter.returnSource % 100;
  if (slot >= kTextSelfSlotFirst && slot <= kTextSelfSlotLast) {
    storeStringToLocation(interpreter, interpreter.returnDestination,
                          resolveStringArgument(interpreter, interpreter.returnSource));
  } else {
    storeIntToLocation(interpreter, interpreter.returnDestination,
                       resolveArgument(interpreter, interpreter.returnSource));
  }
  // Cleared so that a later child ending does not deliver the same value again.
  interpreter.returnDestination = 0;
  interpreter.returnSource = 0;
}

// Typed text cannot form control codes: its backslashes become the
// backslash marker and marker bytes are dropped.
std::string neutralizedTypedText(const std::string& typed) {
  std::string text;
  text.reserve(typed.size());
  for (char c : typed) {
    if (c == '\x01') continue;
    if (c == '\\') {
      // Each typed backslash becomes three marker bytes, and typed byte 1s are dropped above, so
      // only this sequence carries the marker.
      text += "\x01\x02\x01";
    } else {
      text += c;
    }
  }
  return text;
}

// False while the player is still typing.
bool finishTextEntry(EventInterpreter& interpreter) {
  const bool escape = inputState.escPushed != 0;
  const bool accept = inputState.enterInjected != 0;
  // Escape ends the entry at once only for data version 202 or lower or when cancelling is
  // allowed; otherwise the text box is polled, where 0 means still typing.
  const bool escapeEnds = escape && (gameDataVersion() <= 202 || interpreter.textInputNoCancel == 0);
  int answer = -1;
  if (!escapeEnds && !accept) {
    answer = kitCheckTextInput(interpreter.textInputHandle);
    if (answer == 0) return false;
  }
  screenState.stringInputActive = 0;
  // Once entry is over, a pushed escape or answer 2 cancels: the destination gets the prefix alone
  // and the string input state becomes -1.
  if (escape || answer == 2) {
    kitDeleteTextInput(interpreter.textInputHandle);
    systemState.stringInputState = -1;
    storeStringToLocation(interpreter, interpreter.textInputDestination, interpreter.textInputPrefix);
    interpreter.textInputHandle = 0;
    interpreter.textInputNoCancel = 0;
    return true;
  }
  systemState.stringInputState = 0;
  std::string typed;
  kitGetTextInputText(typed, interpreter.textInputHandle);
  kitDeleteTextInput(interpreter.textInputHandle);
  // Accepted text is appended to the prefix, so the stored string is the prefix followed by the
  // neutralized input.
  interpreter.textInputPrefix += neutralizedTypedText(typed);
  storeStringToLocation(interpreter, interpreter.textInputDestination, interpreter.textInputPrefix);
  interpreter.textInputHandle = 0;
  return true;
}

// True while one of the waits holds the interpreter for this frame.
bool waiting(EventInterpreter& interpreter) {
  if (interpreter.waitDownload) return true;
  if (interpreter.waitMessage) return true;
  if (screenState.transitionActive && screenState.transitionFlag) return true;
  if (interpreter.awaitedCharacter != kNoAwaitedCharacter) {
    if (interpreterServices.characterRunsForcedRoute && interpreter.currentCommand &&
        interpreterServices.characterRunsForcedRoute(interpreter, argumentAt(*interpreter.currentCommand, 1)))
      return true;
    // The awaited character's route has ended, or no map world answers, so this wait is over.
    interpreter.awaitedCharacter = kNoAwaitedCharacter;
  }
  if (interpreter.waitForcedRoutes) {
    if (interpreterServices.anyForcedRouteRunning && interpreterServices.anyForcedRouteRunning()) return true;
    interpreter.waitForcedRoutes = 0;
  }
  if (interpreter.waitScroll) {
    if (interpreterServices.mapScrolling && interpreterServices.mapScrolling()) return true;
    interpreter.waitScroll = 0;
  }
  if (interpreter.waitKey) {
    // The key wait polls once per frame and holds this frame even when the poll ends it, so the
    // script goes on next frame.
    waitKeyInput(interpreter);
    return true;
  }
  if (interpreter.waitFrames > 0) {
    // Counts down by frame units: 3 ticks with frameUnit 2 hold two frames (3, then 1, then -1
    // releases).
    interpreter.waitFrames -= frameUnit;
    return true;
  }
  if (screenState.transferRequested && screenState.transferMapId != runningMapId()) return true;
  return screenState.sceneState == 0;
}

}  // namespace

void runInterpreter(EventInterpreter& interpreter) {
  // A save was just loaded: nothing runs this frame.
  if (saveJustLoaded) return;
  publishLocation(interpreter);
  for (;;) {
    lookAtScriptWatch();
    if (frameScriptsHeld()) return;
    // The step count lives in screen state, so every interpreter run this frame adds to it.
    if (++screenState.frameCommandSteps > kFrameStepLimit) reportStepLimit(interpreter);

    if (!interpreter.children.empty()) {
      // The first child runs before its parent; when it has ended, its return value is taken and
      // it is removed, and the parent resumes in the same frame only once no child is left.
      runInterpreter(interpreter.children.front());
      if (saveJustLoaded || screenState.sceneState <= 0) return;
      if (interpreter.children.front().commandList == nullptr) {
        takeReturnValue(interpreter);
        interpreter.children.erase(interpreter.children.begin());
      }
      if (!interpreter.children.empty()) return;
    }

    if (interpreter.textInputHandle != 0 && !finishTextEntry(interpreter)) return;
    if (waiting(interpreter)) return;

    if (interpreter.commandList == nullptr) {
      // Only the main interpreter at call depth 0 starts new events; any other stops once its list
      // has ended.
      if (interpreter.isMain && interpreter.callDepth == 0) startNextEvent(interpreter);
      if (interpreter.commandList == nullptr) return;
    }

    publishLocation(interpreter);
    // Every command run marks a page refresh, which startNextEvent carries out before the next
    // event is chosen.
    requestPageRefresh();
    // Read by the call chain that error reports show.
    screenState.runningInterpreter = &interpreter;
    if (!executeCommands(interpreter)) return;
    if (screenState.sceneState <= 0) return;

    // A database miss during the command is reported afterwards, naming the event and line.
    if (takeDatabaseAccessFailure()) {
      reportError(true,
                  formatMessage(translateUtf8(u"Ev%d Common%d Line%d DBの存在しない部分を読みに行こうとしました"),
                                interpreter.mapEventId, interpreter.commonEventIndex, interpreter.line),
                  "", "");
    }
    if (saveJustLoaded) return;
    // The line advances after the command; a key wait relies on this to find its command one line
    // back.
    interpreter.line += 1;
  }
}
