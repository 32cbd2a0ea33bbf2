/*
 * Carries out command 250. Type, data and field come from arguments 1 to 3 and options from
 * argument 4, with names swapped for numbers where the option bits ask. Direction 0 writes into
 * the Changeable Database or resets an entry or type. Direction 1 reads a cell, a name or a count
 * into the location in argument 5. Option bits 0-3 pick the source mode, and bits 4-7 pick the
 * operator that applyDatabaseOperator applies to the destination's old number. Both directions
 * refuse negative and oversized numbers before a cell code is built.
 */
#include "interpreter/database_command.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "core/error_report.h"
#include "core/processing_location.h"
#include "core/text_helpers.h"
#include "data/database_access.h"
#include "data/database_model.h"
#include "data/database_names.h"
#include "i18n/format_message.h"
#include "i18n/translate.h"
#include "interpreter/command_arguments.h"
#include "interpreter/command_dispatcher.h"
#include "interpreter/command_families.h"
#include "interpreter/database_command_names.h"
#include "interpreter/database_form_reports.h"
#include "media/control_code_expansion.h"
#include "media/control_codes.h"
#include "state/database_cells.h"
#include "state/storage_location.h"

namespace {

// Write-direction source modes and the read direction's indirect mode.
constexpr int32_t kSourceOwnValue = 0;
constexpr int32_t kSourceIndirect = 1;
constexpr int32_t kSourceLiteralText = 2;

// The largest numbers a cell code can carry without naming another cell.
constexpr int32_t kLastTypeInCode = 99;
constexpr int32_t kLastDataInCode = 9999;
constexpr int32_t kLastFieldInCode = 99;

// The System Database's sound lists carry ten spare entries after the
// game's own.
constexpr int32_t kSpareSoundEntries = 10;

// Each number has its own digits in the code: type in millions, data in hundreds, field in units.
// Base B with type 3, data 12 and field 5 gives B + 3,000,000 + 1,200 + 5. The sum is taken
// unsigned, so a sum out of range wraps instead of overflowing a signed int.
int32_t databaseCellCode(int32_t base, int32_t type, int32_t data, int32_t field) {
  return static_cast<int32_t>(static_cast<uint32_t>(base) + static_cast<uint32_t>(type) * 1'000'000u +
                              static_cast<uint32_t>(data) * 100u + static_cast<uint32_t>(field));
}

// The type and field reports: the read direction gives the location on
// line 2, the write direction the number.
void reportNegative(const char16_t* key, int32_t number, bool readDirection) {
  if (readDirection)
    reportError(true, translateUtf8(key), formatProcessingLocation(), "");
  else
    reportError(true, translateUtf8(key), intToText(number), formatProcessingLocation());
}

// Negative numbers, each reported; true when any was found.
bool negativeNumbersReported(int32_t type, int32_t data, int32_t field, bool readDirection) {
  // All three numbers are checked before the result is returned, so each negative one gets its own
  // report. The data number uses the shared report.
  if (type < 0) reportNegative(u"DB操作：タイプ番号がマイナスです！", type, readDirection);
  if (data < 0) reportNegativeDataNumber(data);
  if (field < 0) reportNegative(u"DB操作：内容番号がマイナスです！", field, readDirection);
  return type < 0 || data < 0 || field < 0;
}

// A number too large for its place in a cell code would name a cell of
// another entry or type (or of another database): refused, reported.
bool addressTooLarge(int32_t type, int32_t data, int32_t field) {
  // The limits keep each number inside its own digits. Field 100 on data 5 would add 500 + 100 =
  // 600, which is the code of data 6, field 0.
  if (type <= kLastTypeInCode && data <= kLastDataInCode && field <= kLastFieldInCode) return false;
  reportError(true, formatMessage(translateUtf8(u"DB操作：タイプ%d データ%d 内容%d はDBの番地にできません（タイプ0～99、データ0～9999、内容0～99）"),
                       type, data, field),
         formatProcessingLocation(), "");
  return true;
}

// --- Write direction: the cell of the Changeable Database is the
// destination.

void resetType(int32_t type) {
  // A type can be reset only when it lies within both the Changeable Database and the recorded
  // entry counts. Otherwise the type number is reported and nothing changes.
  if (type < 0 || type >= changeableDatabase.typeCount() ||
      static_cast<size_t>(type) >= changeableEntryCounts.size()) {
    reportError(true, formatMessage(translateUtf8(u"DB初期化:初期化しようとしたタイプ番号%dがありません"), type), formatProcessingLocation(), "");
    return;
  }
  // A negative recorded count is taken as 0. The type is resized to the recorded count, and then
  // each entry 0 .. count - 1 is reset.
  const int32_t count = std::max(0, changeableEntryCounts[static_cast<size_t>(type)]);
  resizeDatabaseType(changeableDatabase, type, count);
  for (int32_t data = 0; data < count; ++data) resetDatabaseEntry(type, data);
}

// Mode 0 takes the source argument's own number. Mode 1 first resolves the source to another
// location and takes that location's number. Mode 2 offers text, which a number cell cannot hold.
// Unknown modes do nothing. The operator then combines the value with the cell's current number.
void writeNumberCell(EventInterpreter& interpreter, int32_t cell, int32_t op, int32_t source, int32_t mode) {
  int32_t value = 0;
  if (mode == kSourceOwnValue) {
    if (!isNumericArgument(interpreter, source)) {
      reportError(true, translateUtf8(u"DB書込 ERROR1：変数を格納すべき場所に文字列を代入しようとしました"), formatProcessingLocation(), "");
      return;
    }
    value = resolveArgument(interpreter, source);
  } else if (mode == kSourceIndirect) {
    const int32_t named = resolveArgument(interpreter, source);
    if (!isNumericArgument(interpreter, named)) {
      reportError(true, translateUtf8(u"DB書込 ERROR3.5：変数を格納すべき場所に文字列を代入しようとしました"),
             formatMessage(translateUtf8(u"代入先 %d"), cell), formatProcessingLocation());
      return;
    }
    value = resolveArgument(interpreter, named);
  } else if (mode == kSourceLiteralText) {
    reportError(true, translateUtf8(u"DB書込 ERROR5：変数を格納すべき場所に文字列を代入しようとしました"), formatProcessingLocation(), "");
    return;
  } else {
    return;
  }
  int32_t result = 0;
  // Operators 8-15 make applyDatabaseOperator return false, so the cell keeps its number.
  if (applyDatabaseOperator(op, resolveArgument(interpreter, cell), value, result))
    storeIntToLocation(interpreter, cell, result);
}

// Works like writeNumberCell, but for text cells. A numeric source is refused in modes 0 and 1,
// and mode 2 stores the command's text 0 after its control codes are expanded.
void writeTextCell(EventInterpreter& interpreter, int32_t cell, int32_t op, int32_t source, int32_t mode) {
  const EventCommand& command = *interpreter.currentCommand;
  std::string text;
  if (mode == kSourceOwnValue) {
    if (isNumericArgument(interpreter, source)) {
      reportError(true, translateUtf8(u"DB書込 ERROR2：文字列を格納すべき場所に変数を代入しようとしました"), formatProcessingLocation(),
             intToText(cell));
      return;
    }
    text = resolveStringArgument(interpreter, source);
  } else if (mode == kSourceIndirect) {
    const int32_t named = resolveArgument(interpreter, source);
    if (isNumericArgument(interpreter, named)) {
      reportError(true, translateUtf8(u"DB書込 ERROR4：文字列を格納すべき場所に変数を代入しようとしました"), formatProcessingLocation(), "");
      return;
    }
    text = resolveStringArgument(interpreter, named);
  } else if (mode == kSourceLiteralText) {
    text = expandedFor(interpreter, textAt(command, 0));
  } else {
    return;
  }
  // Operator 0 replaces the text and 1 appends to it; any other operator leaves the cell as it
  // was.
  if (op == 0) {
    storeStringToLocation(interpreter, cell, text);
  } else if (op == 1) {
    appendStringToLocation(interpreter, cell, text);
  }
}

void writeDirection(EventInterpreter& interpreter, int32_t type, int32_t data, int32_t field, uint32_t options) {
  const EventCommand& command = *interpreter.currentCommand;
  // A raw -2 in argument 2 or 3 marks a reset, which is then decided on the resolved numbers. Data
  // -2 resets the whole type; otherwise field -2 resets one entry. Any other pair does nothing,
  // and no write follows in either case.
  if (argumentAt(command, 2) == -2 || argumentAt(command, 3) == -2) {
    if (data == -2) {
      resetType(type);
    } else if (field == -2) {
      resetDatabaseEntry(type, data);
    }
    return;
  }
  if (negativeNumbersReported(type, data, field, false)) return;
  if (addressTooLarge(type, data, field)) return;
  const int32_t cell = databaseCellCode(storageLocation::kChangeableDatabaseBase, type, data, field);
  const auto op = static_cast<int32_t>((options >> 4) & 0x0F);
  const auto mode = static_cast<int32_t>(options & 0x0F);
  const int32_t source = argumentAt(command, 5);
  // Whether the destination cell holds a number or a text picks the path, and the source must be
  // of the same kind.
  if (variableStore.isNumericLocation(cell)) {
    writeNumberCell(interpreter, cell, op, source, mode);
  } else {
    writeTextCell(interpreter, cell, op, source, mode);
  }
}

// --- Read direction: a database cell, name or count is the source.

struct ReadTarget {
  // The destination is a location code as the variable store reads it; op is the operator taken
  // from option bits 4-7.
  int32_t destination = 0;
  int32_t op = 0;
};

// Stores `value` combined with the destination's old number.
void storeNumber(EventInterpreter& interpreter, const ReadTarget& target, int32_t value) {
  int32_t result = 0;
  // A variable is read and written through one look-up, as the store
  // would read and write it.
  if (int32_t* cell = variableStore.variableSetCell(target.destination); cell && watchedLocations.empty()) {
    clearMapOverride();
    if (applyDatabaseOperator(target.op, *cell, value, result)) *cell = result;
    return;
  }
  if (applyDatabaseOperator(target.op, resolveArgument(interpreter, target.destination), value, result))
    storeIntToLocation(interpreter, target.destination, result);
}

// Operator 0 stores the text, 1 appends it; the others do nothing.
void storeText(EventInterpreter& interpreter, const ReadTarget& target, const std::string& text) {
  if (target.op == 0) {
    storeStringToLocation(interpreter, target.destination, text);
  } else if (target.op == 1) {
    appendStringToLocation(interpreter, target.destination, text);
  }
}

// Every "\d[n]" of a field name becomes n + `offset`; a marker without
// its "]" loses the marker and the number after it.
std::string withDataMarkers(const std::string& name, int32_t offset) {
  // For example, "A\d[2]B" with offset 10 becomes "A12B", while "X\d[ 3Y" loses "\d[ 3" and
  // becomes "XY".
  static constexpr std::string_view kMarker = "\\d[";
  // Built piece by piece: each marker's replacement leaves what follows it
  // as it stood, so the search goes on in the name itself. Once no "]" is
  // left behind a marker there is none behind any later one either.
  std::string result;
  bool closeLeft = true;
  size_t from = 0;
  for (size_t at; (at = name.find(kMarker, from)) != std::string::npos;) {
    result.append(name, from, at - from);
    const size_t close = closeLeft ? name.find(']', at + kMarker.size()) : std::string::npos;
    if (close == std::string::npos) {
      closeLeft = false;
      // After a marker with no "]", the spaces, signs and digits that follow are skipped, so the
      // number is dropped along with the marker.
      size_t end = at + kMarker.size();
      while (end < name.size() && (name[end] == ' ' || name[end] == '-' || name[end] == '+')) ++end;
      while (end < name.size() && name[end] >= '0' && name[end] <= '9') ++end;
      from = end;
      continue;
    }
    const int32_t n = leadingNumberAt(name, at + kMarker.size());
    result += intToText(static_cast<int32_t>(static_cast<uint32_t>(n) + static_cast<uint32_t>(offset)));
    from = close + 1;
  }
  result.append(name, from, std::string::npos);
  return result;
}

// The three name modes. `number` is what the name bit asks for instead.
void readName(EventInterpreter& interpreter, const ReadTarget& target, bool byNumber, int32_t number,
              const std::string& name, const char16_t* wrongKindKey) {
  // With the name bit set, the number the name stood for goes into a numeric destination. Without
  // it, the name goes into a text destination with its control codes expanded. A destination of
  // the other kind is reported and left as it was.
  const bool numericDestination = isNumericArgument(interpreter, target.destination);
  if (byNumber) {
    if (!numericDestination) {
      reportError(true, translateUtf8(u"DB書込 ERROR3.5：変数を格納すべき場所に文字列を代入しようとしました"), formatProcessingLocation(), "");
      return;
    }
    storeNumber(interpreter, target, number);
    return;
  }
  if (numericDestination) {
    reportError(true, formatMessage(translateUtf8(wrongKindKey), target.destination), formatProcessingLocation(), "");
    return;
  }
  storeText(interpreter, target, expandedFor(interpreter, name));
}

void readCount(EventInterpreter& interpreter, const ReadTarget& target, const Database& database, int32_t selector,
               int32_t type, bool fields) {
  // The value -1 marks a type that does not exist. Field counts are read only for types in range,
  // while data counts come straight from getDatabaseDataCount.
  int32_t n = -1;
  if (fields) {
    if (type >= 0 && type < database.typeCount()) n = getDatabaseFieldCount(database, type);
  } else {
    n = getDatabaseDataCount(database, type);
    // System Database types 1-3 lose their ten spare entries, so 25 stored entries read as 15.
    if (n != -1 && selector == kSelectSystem && type >= 1 && type <= 3) n -= kSpareSoundEntries;
  }
  if (n == -1) {
    const char16_t* key = selector == kSelectChangeable ? u"可変DB タイプ%d"
                          : selector == kSelectSystem   ? u"ｼｽﾃﾑDB タイプ%d"
                                                        : u"ユーザDB タイプ%d";
    reportError(true, translateUtf8(u"DB読込 ERROR：読み込もうとしたタイプ番号が存在しません "),
           formatMessage(translateUtf8(key), type), formatProcessingLocation());
    return;
  }
  storeNumber(interpreter, target, n);
}

int32_t baseOfSelector(int32_t selector) {
  // Any selector other than System or User falls back to the Changeable Database. readFromDatabase
  // has already refused selectors outside the three.
  switch (selector) {
    case kSelectSystem: return storageLocation::kSystemDatabaseBase;
    case kSelectUser: return storageLocation::kUserDatabaseBase;
    default: return storageLocation::kChangeableDatabaseBase;
  }
}

int32_t kindOfSelector(int32_t selector) {
  switch (selector) {
    case kSelectSystem: return kSystemDatabase;
    case kSelectUser: return kUserDatabase;
    default: return kChangeableDatabase;
  }
}

void readCell(EventInterpreter& interpreter, const ReadTarget& target, int32_t selector, int32_t type, int32_t data,
              int32_t field) {
  if (negativeNumbersReported(type, data, field, true)) return;
  if (addressTooLarge(type, data, field)) return;
  // The numbers are checked: the cell is read as its code names it,
  // without making the code and taking it apart again.
  const DatabaseCellCode address{kindOfSelector(selector), type, data, field};
  // The cell code is built only for reports and for reading a text cell through the store.
  const int32_t cell = databaseCellCode(baseOfSelector(selector), type, data, field);
  const bool numericDestination = isNumericArgument(interpreter, target.destination);
  // A number cell needs a numeric destination and a text cell needs a text one. Each mismatch is
  // reported, and nothing is stored.
  if (isNumericDatabaseCell(address)) {
    if (!numericDestination) {
      reportError(true, translateUtf8(u"DB読込 ERROR6：文字列を格納すべき場所に変数を代入しようとしました"),
             formatMessage(translateUtf8(u"代入先 %d 代入元 %d"), target.destination, cell), formatProcessingLocation());
      return;
    }
    // As a read of the cell's code through the store leaves the one-shot
    // map.
    variableStore.mapOverride = interpreter.mapId;
    storeNumber(interpreter, target, readDatabaseCellInt(address, nullptr));
    return;
  }
  if (numericDestination) {
    reportError(true, formatMessage(translateUtf8(u"DB読込 ERROR7：変数を格納すべき場所に文字列を代入しようとしました (%dを%dに)"),
                         cell, target.destination),
           formatProcessingLocation(), "");
    return;
  }
  // The text read from the cell has its control codes expanded before it is stored.
  storeText(interpreter, target, expandedFor(interpreter, resolveStringArgument(interpreter, cell)));
}

void readFromDatabase(EventInterpreter& interpreter, int32_t type, int32_t data, int32_t field, uint32_t options) {
  const int32_t selector = databaseSelectorOf(options);
  // Only the three databases can be read; other selectors read nothing.
  if (selector < kSelectChangeable || selector > kSelectUser) return;
  const Database& database = databaseOfSelector(selector);
  const EventCommand& command = *interpreter.currentCommand;
  const int32_t argument2 = argumentAt(command, 2);
  const int32_t argument3 = argumentAt(command, 3);
  ReadTarget target;
  target.destination = argumentAt(command, 5);
  // Source mode 1 makes argument 5 name the destination indirectly: it is resolved once to get the
  // location that is written.
  if ((options & 0x0F) == kSourceIndirect) target.destination = resolveArgument(interpreter, target.destination);
  target.op = static_cast<int32_t>((options >> 4) & 0x0F);

  // Raw -3 and -1 in arguments 2 and 3 choose what is read, and -3 is tested first. Both -3 reads
  // the type name; only argument 3 at -3 reads the data name; only argument 2 at -3 reads the
  // field name. A -1 in either reads a count, and it is the field count when argument 3 is -1. For
  // example, argument 2 at -3 with argument 3 at -1 reads the field name. Anything else reads the
  // cell.
  if (argument2 == -3 && argument3 == -3) {
    // The type name uses argument 1 resolved again, without the name look-up, while the number
    // branch uses `type`.
    const int32_t typeAgain = resolveArgument(interpreter, argumentAt(command, 1));
    readName(interpreter, target, (options & kTypeByName) != 0, type, getDatabaseTypeName(database, typeAgain),
             u"DB読込 ERROR7：変数を格納すべき場所に文字列を代入しようとしました (タイプ名を%dに)");
  } else if (argument3 == -3) {
    readName(interpreter, target, (options & kDataByName) != 0, data, getDatabaseDataName(database, type, data),
             u"DB読込 ERROR7：変数を格納すべき場所に文字列を代入しようとしました (データ名を%dに)");
  } else if (argument2 == -3) {
    readName(interpreter, target, (options & kFieldByName) != 0, field,
             withDataMarkers(getDatabaseFieldName(database, type, field), field),
             u"DB読込 ERROR7：変数を格納すべき場所に文字列を代入しようとしました (項目名を%dに)");
  } else if (argument2 == -1 || argument3 == -1) {
    readCount(interpreter, target, database, selector, type, argument3 == -1);
  } else {
    readCell(interpreter, target, selector, type, data, field);
  }
}

}  // namespace

bool cmdDatabase(EventInterpreter& interpreter) {
  const EventCommand& command = *interpreter.currentCommand;
  int32_t type = resolveArgument(interpreter, argumentAt(command, 1));
  int32_t data = resolveArgument(interpreter, argumentAt(command, 2));
  int32_t field = resolveArgument(interpreter, argumentAt(command, 3));
  const auto options = static_cast<uint32_t>(argumentAt(command, 4));
  // A name that was not found ends the command with nothing done.
  if (!lookUpDatabaseNames(command, options, type, data, &field)) return true;
  // Directions other than 0 and 1 do nothing, and the command always returns true.
  switch (databaseDirectionOf(options)) {
    case 0: writeDirection(interpreter, type, data, field, options); break;
    case 1: readFromDatabase(interpreter, type, data, field, options); break;
    default: break;
  }
  return true;
}

void registerDatabaseCommands() { registerCommand(250, cmdDatabase, CommandOutcome::next, InlineStep::database); }
