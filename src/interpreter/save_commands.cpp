#include "interpreter/save_commands.h"

#include <cstdint>
#include <string>

#include "core/error_report.h"
#include "core/path_helpers.h"
#include "core/processing_location.h"
#include "core/screen_geometry.h"
#include "core/text_helpers.h"
#include "i18n/format_message.h"
#include "i18n/translate.h"
#include "interpreter/command_arguments.h"
#include "interpreter/command_dispatcher.h"
#include "interpreter/command_families.h"
#include "interpreter/event_interpreter.h"
#include "interpreter/screen_commands.h"
#include "platform/capture.h"
#include "state/save_file.h"
#include "state/save_file_names.h"
#include "state/save_snapshot.h"
#include "state/save_to_slot.h"
#include "state/save_variables.h"
#include "state/screen_state.h"
#include "state/storage_location.h"
#include "state/variable_store.h"

namespace {

// The save file a command names: the default prefix with a slot number, or
// a whole path from a text with slot 0.
struct SaveFileChoice {
  std::string prefix;
  int32_t slot = 0;
};

enum SaveMode : int32_t { kSaveGame = 0, kLoadGame = 1, kLoadForReplay = 2 };

SaveFileChoice fromSlot(const EventInterpreter& interpreter, int32_t argument) {
  return {kDefaultSavePrefix, resolveArgument(interpreter, argument)};
}

SaveFileChoice fromText(const std::string& text) { return {pathFromScriptText(text), 0}; }

// The save command tells a slot from a path by reading the argument as a
// text: a numeric location has none.
SaveFileChoice fileOfSaveCommand(const EventInterpreter& interpreter, int32_t argument) {
  const std::string text = resolveStringArgument(interpreter, argument);
  return text == kLocationErrorText ? fromSlot(interpreter, argument) : fromText(text);
}

SaveFileChoice fileOfValueCommand(const EventInterpreter& interpreter, int32_t argument) {
  if (variableStore.isNumericLocation(argument)) return fromSlot(interpreter, argument);
  return fromText(resolveStringArgument(interpreter, argument));
}

// True, after the report, when the file would lie outside the game folder.
bool pathRefused(const SaveFileChoice& file) {
  if (isSafeGamePath(file.prefix, 1)) return false;
  reportError(true,
              translateUtf8(u"エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]も使えません)"),
              file.prefix, formatProcessingLocation());
  return true;
}

// A load replaces the game under every running script; a parallel script
// (or one it called) would go on inside the state that was freed.
bool runsInParallel(const EventInterpreter& interpreter) {
  for (const EventInterpreter* i = &interpreter; i != nullptr; i = i->parent)
    if (i->isParallel >= 1) return true;
  return false;
}

// What a read or write of one value inside a save names: the file, the
// code inside it (argument 3, or the value at argument 3 when a long form of
// the command marks it indirect) and argument 1, the value's own location.
struct ValueInSave {
  SaveFileChoice file;
  int32_t code = 0;
  int32_t argument = 0;
};

// False, after the report, when the file would lie outside the game folder.
bool valueInSave(const EventInterpreter& interpreter, ValueInSave& target) {
  const EventCommand& command = *interpreter.currentCommand;
  target.file = fileOfValueCommand(interpreter, argumentAt(command, 2));
  target.code = argumentAt(command, 3);
  if (command.intArgs.size() >= 5 && (argumentAt(command, 4) & 1) != 0)
    target.code = resolveArgument(interpreter, target.code);
  target.argument = argumentAt(command, 1);
  return !pathRefused(target.file);
}

void loadAndGoOn(EventInterpreter& interpreter, const SaveFileChoice& file) {
  if (runsInParallel(interpreter)) {
    reportError(true,
                translateUtf8(u"【エラー】クラッシュの危険があるため、並列実行イベント内でのロードはできません！"),
                formatProcessingLocation(), "");
    return;
  }
  if (!loadSaveFile(saveManager, file.slot, true, false, file.prefix)) return;
  // The transition starts from the screen as last drawn, which still shows
  // the game before the load. The load made the capture graph anew, so a
  // freeze or an open window must not keep it empty: it is taken here.
  if (screenState.transitionActive == 0) {
    kitCopyScreenToGraph(0, 0, screenWidth, screenHeight, screenState.transitionBuffer(), 1);
    screenState.drawSuppressed = 1;
  }
  cmdPrepareTransition();
  saveJustLoaded = 1;
  mainInterpreter.commandList = nullptr;
}

}  // namespace

bool cmdSave(EventInterpreter& interpreter) {
  flushDirtySaves();
  const EventCommand& command = *interpreter.currentCommand;
  const int32_t mode = argumentAt(command, 1);
  const SaveFileChoice file = fileOfSaveCommand(interpreter, argumentAt(command, 2));
  if (pathRefused(file)) return true;
  if (mode != kSaveGame && mode != kLoadGame && mode != kLoadForReplay) return true;
  if (file.slot < 0) {
    reportError(true, formatMessage(translateUtf8(u"【セーブ/ロード】0より小さい番号のセーブデータは扱えません: %d"), file.slot),
                formatProcessingLocation(), "");
    return true;
  }
  switch (mode) {
    case kSaveGame:
      saveToSlot(file.slot, file.prefix);
      break;
    case kLoadGame:
      loadAndGoOn(interpreter, file);
      break;
    case kLoadForReplay:
      if (loadSaveFile(saveManager, file.slot, false, true, file.prefix)) saveJustLoaded = 1;
      break;
  }
  return true;
}

bool cmdReadSaveVariable(EventInterpreter& interpreter) {
  ValueInSave target;
  if (!valueInSave(interpreter, target)) return true;
  const auto& [file, code, argument] = target;
  if (variableStore.isNumericLocation(argument)) {
    storeIntToLocation(interpreter, argument, readSaveVariable(saveManager, file.slot, code, file.prefix));
  } else {
    storeStringToLocation(interpreter, argument, readSaveString(saveManager, file.slot, code, file.prefix));
  }
  return true;
}

bool cmdWriteSaveVariable(EventInterpreter& interpreter) {
  ValueInSave target;
  if (!valueInSave(interpreter, target)) return true;
  const auto& [file, code, argument] = target;
  if (variableStore.isNumericLocation(argument)) {
    writeSaveVariable(saveManager, file.slot, code, resolveArgument(interpreter, argument), file.prefix);
  } else {
    writeSaveString(saveManager, file.slot, code, resolveStringArgument(interpreter, argument), file.prefix);
  }
  return true;
}

void registerSaveCommands() {
  registerCommand(220, cmdSave, CommandOutcome::result);
  registerCommand(221, cmdReadSaveVariable, CommandOutcome::result);
  registerCommand(222, cmdWriteSaveVariable, CommandOutcome::result);
}
