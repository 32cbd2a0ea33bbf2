/*
 * Rewrites common-event command lists into the dispatcher's fast forms before they run. Comment
 * runs get a jump past them, and continues, breaks and loops get their partner lines. Label jumps
 * with fixed text get their target and the loop operations on the way, and case markers get their
 * next line. Conditions, variable operations and database commands are bound through precompile
 * bindings. Each list is rewritten on a copy. A "ValWatch:" debug text in test play cancels the
 * install and sets a flag that stops later range and single-list passes until
 * precompileCommonEvents runs again.
 */
#include "interpreter/common_event_precompile.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/globals.h"
#include "data/common_events.h"
#include "i18n/translate.h"
#include "interpreter/bound_forms.h"
#include "interpreter/command_codes.h"
#include "interpreter/flow_control.h"
#include "interpreter/label_search.h"
#include "interpreter/precompile_bindings.h"
#include "platform/clock.h"
#include "platform/window.h"

namespace {

using commandCode::kCase;
using commandCode::kElse;
using commandCode::kNumberCondition;
using commandCode::kVariable;
constexpr int32_t kComment = 103;
constexpr int32_t kCommentRun = 103000;
constexpr int32_t kDebugText = 106;
constexpr int32_t kClearDebugLog = 107;
constexpr int32_t kLoop = 170;
constexpr int32_t kBreak = 171;
constexpr int32_t kBreakFast = 171000;
constexpr int32_t kContinue = 176;
constexpr int32_t kContinueFast = 176000;
constexpr int32_t kCountedLoop = 179;
constexpr int32_t kZeroLoop = 179000;
constexpr int32_t kJumpToLabel = 213;
constexpr int32_t kDatabase = 250;
constexpr int32_t kDatabaseWrite = 250100;
constexpr int32_t kDatabaseRead = 250101;
constexpr int32_t kElseFast = 420000;
constexpr int32_t kEndlessLoopEnd = 498000;
constexpr int32_t kCountedLoopEnd = 498001;
// Window messages are processed every 40 events, at the 0th, 40th, 80th and so on, during a long
// pass.
constexpr int kEventsBetweenMessages = 40;
constexpr int kNoticeMs = 400;

// Set when a value-watch text switched the pass off; the next pass over
// every common event looks again.
bool valueWatchInUse = false;

// valueWatch means the list must not be installed.
enum class ListOutcome { rewritten, valueWatch };

// rfind from position 0 tests only the prefix, never scanning the rest of the text.
bool beginsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

const std::string& firstText(const EventCommand& command) {
  // Lets a reference be returned for commands without texts.
  static const std::string empty;
  return command.stringArgs.empty() ? empty : command.stringArgs[0];
}

// The new command code goes into the first integer argument; an empty argument list gets one
// first, so the write stays in range.
int32_t& rewrittenCode(EventCommand& command) {
  if (command.intArgs.empty()) command.intArgs.push_back(0);
  return command.intArgs[0];
}

int32_t lineOf(size_t at) { return static_cast<int32_t>(at); }

// Outside test play, log clearing and debug text that is not a message box join comment runs too.
bool isCommentLike(const EventCommand& command) {
  const int32_t code = command.commandCode();
  if (code == kComment || code == kCommentRun) return true;
  if (testPlay) return false;
  if (code == kClearDebugLog) return true;
  return code == kDebugText && !beginsWith(firstText(command), "MessageBox:");
}

// A run of two or more comments is jumped over from its first command.
void markCommentRuns(CommandList& list) {
  size_t runStart = 0;
  size_t runLength = 0;
  auto closeRun = [&] {
    if (runLength >= 2) {
      rewrittenCode(list[runStart]) = kCommentRun;
      list[runStart].jumpTargets = {lineOf(runStart + runLength - 1)};
    }
    runLength = 0;
  };
  for (size_t at = 0; at < list.size(); ++at) {
    if (!isCommentLike(list[at])) {
      closeRun();
      continue;
    }
    if (runLength == 0) runStart = at;
    ++runLength;
  }
  // Closes a run that reaches the end of the list.
  closeRun();
}

// A continue learns its loop command.
void markContinues(CommandList& list) {
  // A stack of open loop starts, so a continue pairs with its innermost loop; a continue outside
  // every loop is left plain.
  std::vector<size_t> loops;
  for (size_t at = 0; at < list.size(); ++at) {
    const int32_t code = list[at].commandCode();
    if (isLoopStartCode(code)) {
      loops.push_back(at);
    } else if (isLoopEndCode(code)) {
      if (!loops.empty()) loops.pop_back();
    } else if (code == kContinue && !loops.empty()) {
      rewrittenCode(list[at]) = kContinueFast;
      // The second target is a placeholder that markLoopEnds fills with the loop end.
      list[at].jumpTargets = {lineOf(loops.back()), 0};
    }
  }
}

// Loop ends learn their loop commands; breaks, continues and loops of the
// literal count 0 learn their loop ends.
void markLoopEnds(CommandList& list) {
  std::vector<size_t> ends;
  // Walks backwards, so each loop start pops the nearest unmatched end below it, and breaks and
  // continues see their innermost end on top.
  for (size_t at = list.size(); at-- > 0;) {
    EventCommand& command = list[at];
    const int32_t code = command.commandCode();
    if (isLoopEndCode(code)) {
      ends.push_back(at);
    } else if (code == kLoop) {
      if (ends.empty()) continue;
      rewrittenCode(list[ends.back()]) = kEndlessLoopEnd;
      list[ends.back()].jumpTargets = {lineOf(at)};
      ends.pop_back();
    } else if (code == kBreak) {
      if (ends.empty()) continue;
      rewrittenCode(command) = kBreakFast;
      command.jumpTargets = {lineOf(ends.back())};
    } else if (code == kCountedLoop || code == kZeroLoop) {
      if (ends.empty()) continue;
      // A counted loop whose count argument is the literal 0 jumps straight to its end.
      if (command.intArgs.size() > 1 && command.intArgs[1] == 0) {
        rewrittenCode(command) = kZeroLoop;
        command.jumpTargets = {lineOf(ends.back())};
      }
      rewrittenCode(list[ends.back()]) = kCountedLoopEnd;
      list[ends.back()].jumpTargets = {lineOf(at)};
      ends.pop_back();
    } else if (code == kContinueFast) {
      // A continue whose loop has no end goes back to the plain command, so no half-filled target
      // survives.
      if (ends.empty()) {
        rewrittenCode(command) = kContinue;
        command.jumpTargets.clear();
      } else {
        // Example: loop at 2, continue at 4, end at 7 gives the continue the targets {2, 7}.
        command.jumpTargets.resize(2);
        command.jumpTargets[1] = lineOf(ends.back());
      }
    }
  }
}

// A jump to a label with a fixed text learns the label and the loop
// operations on the way; one whose text holds a control code searches at
// run time.
void resolveLabelJump(CommandList& list, size_t at) {
  EventCommand& command = list[at];
  const std::string& wanted = firstText(command);
  // Cleared first, so an unfound label or a control-code text leaves no targets and the search
  // happens at run time.
  command.jumpTargets.clear();
  if (wanted.find('\\') != std::string::npos) return;
  const LabelJump jump = findLabelJump(list, at, wanted, [](const EventCommand& label) { return firstText(label); });
  if (jump.target < 0) return;
  // Layout: 1, the label line, the operation count, then two values per operation. A closing
  // operation gets -1, -1; an opening one gets its indent and 0 for counted loops or
  // kEndlessLoopPasses. One closing operation to label 12 gives {1, 12, 1, -1, -1}.
  std::vector<int32_t> targets{1, jump.target, static_cast<int32_t>(jump.operations.size())};
  for (const LoopOperation& operation : jump.operations) {
    if (operation.close) {
      targets.insert(targets.end(), {-1, -1});
    } else {
      targets.insert(targets.end(), {operation.indent, operation.counted ? 0 : kEndlessLoopPasses});
    }
  }
  command.jumpTargets = std::move(targets);
}

bool isCaseMarker(int32_t code) { return code == kCase || code == kElse || code == kElseFast; }

ListOutcome rewriteCommands(CommandList& list, int32_t commonIndex) {
  // Markers are worked out afresh on every pass, so that a condition that
  // no longer binds leaves no marker that expects it to.
  for (EventCommand& command : list) {
    if (!isCaseMarker(command.commandCode())) continue;
    if (command.commandCode() == kElseFast) rewrittenCode(command) = kElse;
    command.jumpTargets.clear();
  }
  for (size_t at = 0; at < list.size(); ++at) {
    EventCommand& command = list[at];
    const int32_t code = command.commandCode();
    if (code == kDebugText && !command.stringArgs.empty()) {
      const std::string& text = firstText(command);
      // Returning at once leaves the copy half rewritten, and the caller discards it.
      if (testPlay && beginsWith(text, "ValWatch:")) return ListOutcome::valueWatch;
      // Outside test play such text becomes a plain comment.
      if (!testPlay && !beginsWith(text, "MessageBox:")) rewrittenCode(command) = kComment;
    } else if (code == kJumpToLabel) {
      resolveLabelJump(list, at);
    } else if (code == kCase || code == kElse) {
      // The loop above cleared every marker, so targets here come from a condition bound earlier
      // in this walk; they are kept.
      if (!command.jumpTargets.empty()) continue;
      // Otherwise the marker jumps to the next line at its indent, and an else takes the fast code
      // 420000.
      command.jumpTargets = {boundForm::kMarkerNext, lineOf(nextOfIndent(list, at))};
      if (code == kElse) rewrittenCode(command) = kElseFast;
    } else if (code == kNumberCondition || (code >= 111000 && code <= 111006)) {
      bindNumberCondition(list, at, commonIndex);
    } else if (code == kVariable || (code >= 210000 && code <= 210099)) {
      bindVariableOperation(command, commonIndex);
    } else if (code == kDatabase || code == kDatabaseWrite || code == kDatabaseRead) {
      // Bound again like the other forms: a load or an insertion since the
      // last pass moved the cells they were bound to.
      rewrittenCode(command) = kDatabase;
      bindDatabaseCommand(command, commonIndex);
    }
  }
  return ListOutcome::rewritten;
}

ListOutcome rewriteList(CommandList& list, int32_t commonIndex) {
  // Continues are marked before loop ends, which fill in or undo their second target. Comment runs
  // come first, while the debug texts are still unrewritten; isCommentLike already counts them.
  markCommentRuns(list);
  markContinues(list);
  markLoopEnds(list);
  return rewriteCommands(list, commonIndex);
}

void showValueWatchNotice() {
  // Shown in the window title. Messages are processed so the title appears, then it waits 400 ms.
  kitSetWindowTitle(translateUtf8(u"* ValWatch機能が使われているためコモンイベント高速化「オフ」で起動します。"));
  kitProcessMessages();
  kitWaitMs(kNoticeMs);
}

// Rewrites events first .. last - 1 and installs the new lists only when
// no value-watch text turned up in any of them.
void rewriteEvents(size_t first, size_t last) {
  // Every list is rewritten on a copy, and none is installed until all succeed; a value-watch text
  // leaves every event with its old list.
  std::vector<CommandList> rewritten;
  rewritten.reserve(last - first);
  for (size_t i = first; i < last; ++i) {
    if ((i - first) % kEventsBetweenMessages == 0) kitProcessMessages();
    CommandList list = commonEvents[i].commands.list();
    if (rewriteList(list, static_cast<int32_t>(i)) == ListOutcome::valueWatch) {
      valueWatchInUse = true;
      showValueWatchNotice();
      return;
    }
    rewritten.push_back(std::move(list));
  }
  for (size_t i = first; i < last; ++i) commonEvents[i].commands = std::move(rewritten[i - first]);
}

}  // namespace

void precompileCommonEvents() {
  // Clearing the flag lets a full pass look for value-watch texts again.
  valueWatchInUse = false;
  rewriteEvents(0, commonEvents.size());
}

void precompileCommonEventRange(size_t first, size_t count) {
  if (valueWatchInUse || first >= commonEvents.size()) return;
  // The count is cut at the list end: 100 events, first 90 and count 50 rewrite 90 to 99.
  rewriteEvents(first, first + std::min(count, commonEvents.size() - first));
}

bool precompileCommandList(CommandList& list, int32_t commonIndex) {
  if (valueWatchInUse) return false;
  // Works on a copy, so `list` stays untouched whenever the result is false.
  CommandList rewritten = list;
  if (rewriteList(rewritten, commonIndex) == ListOutcome::valueWatch) {
    valueWatchInUse = true;
    showValueWatchNotice();
    return false;
  }
  list = std::move(rewritten);
  return true;
}
