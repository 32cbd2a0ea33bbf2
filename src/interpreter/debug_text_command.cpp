// The debug text (command 106): a message box, watching picture numbers or
// storage locations, or a line of the debug log, by the text's prefix.

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "core/globals.h"
#include "core/text_helpers.h"
#include "i18n/format_message.h"
#include "i18n/translate.h"
#include "interpreter/command_arguments.h"
#include "interpreter/command_dispatcher.h"
#include "interpreter/command_families.h"
#include "interpreter/debug_log.h"
#include "interpreter/interpreter_services.h"
#include "media/control_code_expansion.h"
#include "media/control_codes.h"
#include "platform/system.h"

namespace {

// These prefixes are tried, in this order, against the start of the first string argument; text
// with none of them goes to the debug log as it is.
constexpr std::string_view kMessageBox = "MessageBox:";
constexpr std::string_view kPictureWatch = "PictureWatch:";
constexpr std::string_view kValueWatch = "ValWatch:";
// These come after a watch prefix; a number with neither is read as a bare number, which stops the
// watch.
constexpr std::string_view kOn = "ON=";
constexpr std::string_view kOff = "OFF=";

// The number after "ON=" or "OFF=" (or bare, which stops the watch);
// true for "ON=".
bool readWatchForm(const EventInterpreter& interpreter, std::string_view rest, int32_t& number) {
  // Stays false for "OFF=" and for a bare number, so both of them remove the watch.
  bool on = false;
  if (rest.starts_with(kOn)) {
    on = true;
    rest.remove_prefix(kOn.size());
  } else if (rest.starts_with(kOff)) {
    rest.remove_prefix(kOff.size());
  }
  // Control codes in the rest are expanded before the leading number is read; for example, "ON=12"
  // sets number to 12 and returns true.
  number = leadingNumberAt(expandedFor(interpreter, std::string(rest)), 0);
  return on;
}

// Writing the line does nothing unless the debug window is open, but the window is still told to
// show the log again.
void logWatchChange(const char16_t* key, int32_t number) {
  appendDebugLogLine(formatMessage(translateUtf8(key), number));
  noteDebugLogChanged();
}

void watchPicture(const EventInterpreter& interpreter, std::string_view rest) {
  int32_t number = 0;
  if (readWatchForm(interpreter, rest, number)) {
    // watchedPictures is a set, so watching one number twice keeps a single entry, and stopping a
    // number that is not watched changes nothing.
    watchedPictures.insert(number);
    logWatchChange(u"# 開始 ﾋﾟｸﾁｬ番号監視 %d", number);
  } else {
    watchedPictures.erase(number);
    logWatchChange(u"# 終了 ﾋﾟｸﾁｬ番号監視 %d", number);
  }
}

void watchLocation(const EventInterpreter& interpreter, std::string_view rest) {
  int32_t code = 0;
  const bool on = readWatchForm(interpreter, rest, code);
  // The code is rebased before it is stored; when rebasing fails, the watched set stays the same
  // and nothing is logged.
  if (!rebaseStoreLocation(interpreter, code, code)) return;
  if (on) {
    watchedLocations.insert(code);
    logWatchChange(u"# 開始 変数監視=> %d", code);
  } else {
    watchedLocations.erase(code);
    logWatchChange(u"# 停止 変数監視=> %d", code);
  }
}

void logText(const EventInterpreter& interpreter, const std::string& text) {
  // While the window is closed, the text is never expanded, so its control codes are not
  // evaluated.
  if (!debugWindowIsOpen()) return;
  // Newlines become CR LF to match the line ending that appendDebugLogLine adds after the location
  // suffix.
  const std::string shown = toPlainText(replaceAll(expandedFor(interpreter, text), "\n", "\r\n"));
  appendDebugLogLine(shown + debugLogLocation());
  noteDebugLogChanged();
}

bool cmdDebugText(EventInterpreter& interpreter) {
  const EventCommand& command = *interpreter.currentCommand;
  // A command with no string argument does nothing.
  if (command.stringArgs.empty()) return true;
  const std::string& text = command.stringArgs[0];
  const std::string_view view(text);
  if (view.starts_with(kMessageBox)) {
    // This branch does not return, so after the box closes, the whole text (prefix included) is
    // also logged.
    kitShowMessageBox("Message", expandedFor(interpreter, text.substr(kMessageBox.size())),
                      KitMessageBoxKind::Information);
  } else if (view.starts_with(kPictureWatch)) {
    watchPicture(interpreter, view.substr(kPictureWatch.size()));
    return true;
  } else if (view.starts_with(kValueWatch)) {
    watchLocation(interpreter, view.substr(kValueWatch.size()));
    return true;
  }
  logText(interpreter, text);
  return true;
}

}  // namespace

void registerDebugTextCommands() { registerCommand(106, cmdDebugText, CommandOutcome::next); }
