// The common-file command: calls a common event named by a text, or
// inserts the common events of a ".common" file once per file name and
// calls the first of them. The call itself is that of the call command.

#include <cstddef>
#include <string>

#include "core/error_report.h"
#include "core/globals.h"
#include "core/path_helpers.h"
#include "core/processing_location.h"
#include "data/common_events.h"
#include "i18n/translate.h"
#include "interpreter/command_arguments.h"
#include "interpreter/command_dispatcher.h"
#include "interpreter/command_families.h"
#include "interpreter/common_event_call.h"
#include "interpreter/event_interpreter.h"
#include "interpreter/common_event_precompile.h"
#include "media/control_code_expansion.h"
#include "state/game_state_links.h"
#include "state/variable_store.h"

namespace {

constexpr int32_t kExpandName = 1 << 8;
// Recorded for a file that holds no common events: nothing to call.
constexpr int32_t kNoInsertedEvents = -1;

// Reads the file into the end of the list; false (the list as it was)
// when it cannot be read.
bool insertFile(const std::string& fileName, int32_t& first) {
  // The name comes from a script: it must stay inside the game folder.
  if (!isSafeGamePath(fileName)) return false;
  const size_t start = commonEvents.size();
  const int read = importCommonEventFile(fileName, static_cast<int>(start));
  if (read < 0) {
    // A file damaged part-way leaves no half-read events behind.
    resizeCommonEvents(static_cast<int>(start));
    return false;
  }
  first = read > 0 ? static_cast<int32_t>(start) : kNoInsertedEvents;
  importedCommonFiles[fileName] = first;
  for (size_t i = start; i < commonEvents.size(); ++i)
    commonEventIndexByName[commonEvents[i].name] = static_cast<int32_t>(i);
  return true;
}

// The index of the file's first common event, inserting the file the first
// time; false when nothing is to be called.
bool commonEventOfFile(EventInterpreter& interpreter, const std::string& fileName, int32_t& index) {
  if (!interpreter.isMain) {
    reportError(true, translateUtf8(u"【エラー】並列イベント中では.commonファイルの読み込みはできません。"),
                formatProcessingLocation(), "");
    return false;
  }
  if (testPlay)
    reportError(true,
                translateUtf8(u"【テストプレイ専用メッセージ】.commonファイル読み込み機能は2.00でサポート対象外になりました。"),
                translateUtf8(u"正常動作は保証できませんのでご了承ください"), formatProcessingLocation());
  const uint32_t storage = variableStorageGeneration;
  const auto known = importedCommonFiles.find(fileName);
  const bool inserting = known == importedCommonFiles.end();
  if (!inserting) {
    index = known->second;
  } else if (!insertFile(fileName, index)) {
    return false;
  }
  // Running interpreters hold their lists by shared reference, so a list
  // that grew moved none of them. The rows grow even when the file was
  // inserted before: a save loaded since then brought self variables for
  // fewer common events.
  growCommonSelfRows(variableStore, commonEvents.size());
  // Then every common event is bound again: the new ones to their own
  // rows, the others because rows that grew moved their cells. Nothing
  // changed, nothing to bind: the pass over all of them is not free.
  if (inserting || storage != variableStorageGeneration) precompileCommonEvents();
  return true;
}

bool cmdInsertCommonFile(EventInterpreter& interpreter) {
  const EventCommand& command = *interpreter.currentCommand;
  const int32_t options = argumentAt(command, 2);
  std::string name = textAt(command, 0);
  if (options & kExpandName)
    name = expandControlCodes(name, interpreter.mapEventId, interpreter.commonEventIndex, runningMapId(), true);

  int32_t index = 0;
  if (name.find(".common") == std::string::npos) {
    const auto found = commonEventIndexByName.find(name);
    if (found == commonEventIndexByName.end()) return true;
    index = found->second;
  } else if (!commonEventOfFile(interpreter, name, index)) {
    return true;
  }
  // An empty file, or a name left from a list since reloaded: nothing.
  if (index < 0 || static_cast<size_t>(index) >= commonEvents.size()) return true;

  if (interpreter.callDepth >= kCallDepthLimit || callChainFull(interpreter)) {
    reportCallTooDeep(index);
    return true;
  }
  if (interpreter.callDepth > kReportedCallDepth)
    reportError(true, translateUtf8(u"コモン挿入：500階層以上呼び出そうとしています！処理を見直してください。"),
                formatProcessingLocation(), "");
  callCommonEvent(interpreter, command, options, index);
  return true;
}

}  // namespace

void registerCommonFileCommands() { registerCommand(300, cmdInsertCommonFile, CommandOutcome::result); }
