/*
 * Re-bases codes relative to the running script's map event or common event, then reads or writes
 * through variableStore, setting its one-shot mapOverride to the script's map just before each
 * access. Numeric stores refuse map-event self codes when no map event runs the script, and writes
 * to watched codes are logged. Appending to a database text cell tries growing it in place first,
 * else reads, joins and stores, refusing a database result past kMaxTextBytes.
 */
#include "interpreter/command_arguments.h"

#include "core/error_report.h"
#include "core/globals.h"
#include "core/processing_location.h"
#include "core/text_encoding.h"
#include "core/text_helpers.h"
#include "data/database_access.h"
#include "i18n/format_message.h"
#include "i18n/translate.h"
#include "interpreter/debug_log.h"
#include "interpreter/interpreter_services.h"
#include "interpreter/variable_operation.h"
#include "media/control_code_expansion.h"
#include "state/database_cells.h"

namespace {

// Ids come from game data: the re-based code wraps as 32-bit arithmetic
// does instead of overflowing.
using variableArithmetic::wrapped;

bool isMapSelfRelative(int32_t code) { return code >= 1'100'000 && code <= 1'199'999; }

// Writes to watched locations are logged while the debug window is open,
// with the script and line that wrote them.
bool isWatched(int32_t code) {
  // The emptiness test comes first, so with nothing watched the debug window is never asked about.
  return !watchedLocations.empty() && debugWindowIsOpen() && watchedLocations.contains(code);
}

void logWatchedWrite(int32_t code, const std::string& valueText) {
  appendDebugLogLine(formatMessage(translateUtf8(u"# ValWatch=>  %d = %s"), code, valueText) + "\r\n    " +
                     debugLogLocation());
  noteDebugLogChanged();
}

// A map-event self variable relative to the script, in a script that no
// map event runs or called: reported.
bool lacksCallingMapEvent(const EventInterpreter& interpreter, int32_t code) {
  if (!isMapSelfRelative(code) || interpreter.mapEventId != -1) return false;
  reportError(true,
              formatMessage(translateUtf8(u"マップEvのセルフ変数に格納しようとしましたが、呼出元マップEvがありませんでした => %d"),
                            code),
              formatProcessingLocation(), "");
  return true;
}

}  // namespace

std::string expandedFor(const EventInterpreter& interpreter, std::string text) {
  return expandControlCodes(std::move(text), interpreter.mapEventId, interpreter.commonEventIndex, interpreter.mapId,
                            false);
}

const std::string& textAt(const EventCommand& command, size_t k) {
  static const std::string empty;
  return k < command.stringArgs.size() ? command.stringArgs[k] : empty;
}

int32_t rebaseLocation(const EventInterpreter& interpreter, int32_t code) {
  // Only the last digit (self variables) or last two digits (common) survive: with map event 7,
  // 1,100,003 becomes 1,000,073 and 9,190,005 becomes 9,100,075; with common event 4, 1,600,012
  // becomes 15,000,412.
  if (isMapSelfRelative(code)) return wrapped(1'000'000 + int64_t{interpreter.mapEventId} * 10 + code % 10);
  if (code >= 1'600'000 && code <= 1'699'999)
    return wrapped(15'000'000 + int64_t{interpreter.commonEventIndex} * 100 + code % 100);
  if (code >= 9'190'000 && code <= 9'199'999)
    return wrapped(9'100'000 + int64_t{interpreter.mapEventId} * 10 + code % 10);
  return code;
}

std::string resolveStringArgument(const EventInterpreter& interpreter, int32_t code) {
  // Here a map-event self code reaches the store as given; only the other relative ranges are
  // re-based.
  if (isRelativeLocation(code) && !isMapSelfRelative(code)) code = rebaseLocation(interpreter, code);
  variableStore.mapOverride = interpreter.mapId;
  return variableStore.readLocationString(code);
}

int32_t readLocationFor(const EventInterpreter& interpreter, int32_t code) {
  if (isRelativeLocation(code)) code = rebaseLocation(interpreter, code);
  // Set just before the read, which leaves it cleared again.
  variableStore.mapOverride = interpreter.mapId;
  return variableStore.readLocationInt(code);
}

bool rebaseStoreLocation(const EventInterpreter& interpreter, int32_t code, int32_t& rebased) {
  if (lacksCallingMapEvent(interpreter, code)) return false;
  rebased = isRelativeLocation(code) ? rebaseLocation(interpreter, code) : code;
  return true;
}

void storeIntToLocationFor(EventInterpreter& interpreter, int32_t code, int32_t value) {
  // On failure rebased is left untouched, which is why one variable can serve as both code and
  // result.
  if (!rebaseStoreLocation(interpreter, code, code)) return;
  if (isWatched(code)) logWatchedWrite(code, intToText(value));
  variableStore.mapOverride = interpreter.mapId;
  variableStore.writeLocationInt(code, value);
}

void storeStringToLocation(EventInterpreter& interpreter, int32_t code, const std::string& text) {
  if (isRelativeLocation(code) && !isMapSelfRelative(code)) code = rebaseLocation(interpreter, code);
  if (isWatched(code)) logWatchedWrite(code, text);
  variableStore.mapOverride = interpreter.mapId;
  variableStore.writeLocationString(code, nullptr, text);
}

void appendStringToLocation(EventInterpreter& interpreter, int32_t code, const std::string& text) {
  if (isRelativeLocation(code) && !isMapSelfRelative(code)) code = rebaseLocation(interpreter, code);
  const bool databaseCell = decodeDatabaseCell(code).has_value();
  // A watched cell logs its whole new text: it goes the general way.
  if (databaseCell && !isWatched(code)) {
    const DatabaseAppend appended = appendDatabaseCellString(code, text);
    // Any result but missing means the store dealt with the cell itself; the override is cleared
    // as a read would leave it.
    if (appended != DatabaseAppend::missing) {
      clearMapOverride();
      return;
    }
  }
  variableStore.mapOverride = interpreter.mapId;
  std::string whole = variableStore.readLocationString(code);
  // Written as two tests so the size sum cannot overflow: with a limit L, a text of L-2 bytes and
  // 3 added bytes fails 3 > 2 and is refused, the cell keeping its text.
  if (databaseCell && (whole.size() > kMaxTextBytes || text.size() > kMaxTextBytes - whole.size())) {
    refusedWrites |= kDatabaseTextTooLong;
    return;
  }
  whole += text;
  if (isWatched(code)) logWatchedWrite(code, whole);
  // Set again because the read above left the one-shot map cleared.
  variableStore.mapOverride = interpreter.mapId;
  variableStore.writeLocationString(code, nullptr, whole);
}
