// The call command: another event's commands run as a subroutine of the
// script, a common event with arguments and a return value or a page of a
// map event, in a child interpreter that the run loop runs first.

#include <memory>

#include "core/error_report.h"
#include "core/globals.h"
#include "core/processing_location.h"
#include "data/common_events.h"
#include "i18n/format_message.h"
#include "i18n/translate.h"
#include "interpreter/command_arguments.h"
#include "interpreter/command_dispatcher.h"
#include "interpreter/command_families.h"
#include "interpreter/common_event_call.h"
#include "interpreter/event_interpreter.h"
#include "interpreter/interpreter_services.h"

namespace {

// Targets from 500,000 up name common events by index (target mod 500,000). Targets from 600,000
// up are first resolved through relativeCommonEvent and then rebased onto 500,000.
constexpr int32_t kCommonEventBase = 500'000;
constexpr int32_t kRelativeCommonEvents = 600'000;

void callCommonEventByNumber(EventInterpreter& interpreter, const EventCommand& command, int32_t target) {
  // For example, if relativeCommonEvent gives 3, the target becomes 500,003 and the index 3.
  if (target >= kRelativeCommonEvents) target = kCommonEventBase + relativeCommonEvent(interpreter, target);
  const int32_t index = target % kCommonEventBase;
  // A negative index turns huge as size_t, so it fails this check too.
  if (static_cast<size_t>(index) >= commonEvents.size()) {
    // Only test play reports the missing event, naming argument 1 mod 500,000. In every case the
    // call is skipped and the command just finishes.
    if (testPlay)
      reportError(true, translateUtf8(u"【テストプレイ専用エラー】"),
                  formatMessage(translateUtf8(u"存在しないコモンEv%dを呼び出そうとしました"),
                                resolveArgument(interpreter, argumentAt(command, 1)) % kCommonEventBase),
                  "");
    return;
  }
  // The call is refused when either the common-event depth or the whole chain is too long.
  if (interpreter.callDepth > kReportedCallDepth || callChainFull(interpreter)) {
    reportCallTooDeep(index);
    return;
  }
  callCommonEvent(interpreter, command, argumentAt(command, 2), index);
}

// One shared list holding only the end-of-list code, built on first use and given to every page
// call that finds no commands.
std::shared_ptr<const CommandList> endOnlyList() {
  static const std::shared_ptr<const CommandList> list = [] {
    EventCommand end;
    end.intArgs = {kEndOfListCode};
    return std::make_shared<const CommandList>(CommandList{end});
  }();
  return list;
}

void callMapEventPage(EventInterpreter& interpreter, const EventCommand& command, int32_t eventId) {
  // -1 names the calling script's own map event.
  if (eventId == -1) eventId = interpreter.mapEventId;
  // With a negative id or no page-count service, pages is -1, and the check below refuses the
  // call.
  const int32_t pages =
      eventId >= 0 && interpreterServices.mapEventPageCount ? interpreterServices.mapEventPageCount(eventId) : -1;
  const int32_t page = resolveArgument(interpreter, argumentAt(command, 2));
  if (pages < 0 || page >= pages) {
    if (testPlay)
      reportError(true, translateUtf8(u"【テストプレイ専用エラー】"),
                  formatMessage(translateUtf8(u"存在しないマップEv%d,ページ%dを呼び出そうとしました"),
                                resolveArgument(interpreter, argumentAt(command, 1)), page + 1),
                  "");
    return;
  }
  // Page calls check only the chain length, not callDepth, because the page starts a fresh depth
  // count.
  if (callChainFull(interpreter)) {
    reportError(true, translateUtf8(u"コモンイベントの呼び出しが500階層を超えました、処理できません。"),
                formatProcessingLocation(), "");
    return;
  }
  // Resolved again: a random page is drawn anew. An empty page still ends.
  std::shared_ptr<const CommandList> commands;
  if (interpreterServices.mapEventPage)
    commands = interpreterServices.mapEventPage(eventId, resolveArgument(interpreter, argumentAt(command, 2)));
  if (!commands || commands->empty()) commands = endOnlyList();

  // Depth counts common-event calls only: the page starts a fresh count.
  startCallee(interpreter, std::move(commands), eventId, -1);
}

// Argument 1 chooses the callee: a number below 500,000 is a map event id (or -1), and anything
// else is a common event. The handler returns true whatever happened.
bool cmdCallEvent(EventInterpreter& interpreter) {
  const EventCommand& command = *interpreter.currentCommand;
  const int32_t target = resolveArgument(interpreter, argumentAt(command, 1));
  if (target >= kCommonEventBase) {
    callCommonEventByNumber(interpreter, command, target);
  } else {
    callMapEventPage(interpreter, command, target);
  }
  return true;
}

}  // namespace

void registerEventCallCommands() { registerCommand(210, cmdCallEvent, CommandOutcome::result); }
