// The database entry command (252): inserts fresh entries into a type of
// the Changeable Database, removes a run of them, or copies one entry over
// another, keeping the type's data-name index in step.

#include <algorithm>
#include <cstdint>

#include "core/error_report.h"
#include "core/processing_location.h"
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

namespace {

bool changeableTypeExists(int32_t type) { return type >= 0 && type < changeableDatabase.typeCount(); }

// The type may hold at most kMaxInsertedEntries entries in all. A type with E entries takes at
// most kMaxInsertedEntries - E more, and a missing type's -1 counts as 0. Name indices shift only
// when the insertion succeeded.
void insertEntries(int32_t type, int32_t data, int32_t count, int32_t entries) {
  if (count <= 0) return;
  if (!changeableTypeExists(type)) {
    // A negative type was already reported by cmdDatabaseInsert.
    if (type >= 0) reportMissingType(type);
    return;
  }
  const int32_t room = kMaxInsertedEntries - std::max(0, entries);
  count = std::min(count, room);
  if (count <= 0) return;
  if (insertDatabaseEntries(type, data, count)) shiftDatabaseNameIndices(kSelectChangeable, type, data, count);
}

void removeEntries(int32_t type, int32_t data, int32_t count, int32_t entries) {
  if (count <= 0) return;
  if (!changeableTypeExists(type)) {
    if (type >= 0) reportMissingType(type);
    return;
  }
  // Removal stops at the last entry: with 10 entries, data 7 and count 5, three entries are
  // removed. The difference is worked in 64 bits so that a negative data number cannot overflow
  // it.
  count = static_cast<int32_t>(std::min<int64_t>(count, int64_t{entries} - data));
  if (count <= 0) return;
  if (removeDatabaseEntries(type, data, count)) shiftDatabaseNameIndices(kSelectChangeable, type, data, -count);
}

void copyEntry(int32_t type, int32_t data, int32_t source) {
  // A negative source entry is copied as entry 0.
  source = std::max(0, source);
  if (!copyDatabaseEntry(type, data, source)) {
    reportError(true,
                formatMessage(translateUtf8(u"DB操作：タイプ%d のデータ%d にデータ%d をコピーできません（存在しないタイプかデータ、またはデータ番号が0～9999の外です）"),
                              type, data, source),
                formatProcessingLocation(), "");
  }
}

bool cmdDatabaseInsert(EventInterpreter& interpreter) {
  const EventCommand& command = *interpreter.currentCommand;
  int32_t type = resolveArgument(interpreter, argumentAt(command, 1));
  int32_t data = resolveArgument(interpreter, argumentAt(command, 2));
  const auto options = static_cast<uint32_t>(argumentAt(command, 4));
  // Entries can be inserted, removed or copied only in the Changeable Database.
  if (databaseSelectorOf(options) != kSelectChangeable) {
    reportError(true, translateUtf8(u"DB操作：データの挿入/抜き取り\u3000CDB以外のデータベース操作はできません"),
                formatProcessingLocation(), "");
    return true;
  }
  // No field takes part, so only type and data names are looked up.
  if (!lookUpDatabaseNames(command, options, type, data, nullptr)) return true;
  // Negative numbers are reported, but the command goes on. Insert and remove refuse a missing
  // type themselves, and copy reports a failed copy.
  if (type < 0) reportError(true, translateUtf8(u"DB操作：タイプ番号がマイナスです！"), formatProcessingLocation(), "");
  if (data < 0) reportNegativeDataNumber(data);
  // Argument 5 is the count for insert and remove, and the source entry for copy.
  const int32_t x = resolveArgument(interpreter, argumentAt(command, 5));
  const int32_t entries = getDatabaseDataCount(changeableDatabase, type);
  switch (databaseDirectionOf(options)) {
    case 0: insertEntries(type, data, x, entries); break;
    case 1: removeEntries(type, data, x, entries); break;
    case 2: copyEntry(type, data, x); break;
    default: break;
  }
  return true;
}

}  // namespace

void registerDatabaseEntryCommands() { registerCommand(252, cmdDatabaseInsert, CommandOutcome::next); }
