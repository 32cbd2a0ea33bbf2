// The database text-file command (251): writes a run of entries of one
// type to a text file in the game folder, or reads such a file back into
// the type, growing it first when the file holds more entries.

#include <algorithm>
#include <cstdint>
#include <string>

#include "core/embedded_blocks.h"
#include "core/error_report.h"
#include "core/globals.h"
#include "core/path_helpers.h"
#include "core/processing_location.h"
#include "data/database_access.h"
#include "data/database_model.h"
#include "data/database_names.h"
#include "data/database_text_files.h"
#include "i18n/format_message.h"
#include "i18n/translate.h"
#include "interpreter/command_arguments.h"
#include "interpreter/command_dispatcher.h"
#include "interpreter/command_families.h"
#include "interpreter/database_command_names.h"
#include "interpreter/database_form_reports.h"
#include "media/control_code_expansion.h"

namespace {

bool databaseHasType(const Database& database, int32_t type) { return type >= 0 && type < database.typeCount(); }

// Grows the type to hold every entry the file gives from `data` on; a file
// that would take the type past the entry limit is refused whole.
bool makeRoomForFile(Database& database, const std::string& path, int32_t type, int32_t data, int32_t count) {
  const int32_t entries = getDatabaseDataCount(database, type);
  if (int64_t{data} + count < entries) return true;
  const int32_t rows = readDatabaseTextFile(database, path, type, data, count, false);
  const int64_t needed = int64_t{data} + rows;
  if (needed < getDatabaseDataCount(database, type)) return true;
  if (needed > kMaxInsertedEntries) {
    reportError(true, formatMessage(translateUtf8(u"DB操作：タイプ%dへのデータ挿入は、データ数の上限 %d を超えるため行いません"), type,
                         kMaxInsertedEntries),
           formatProcessingLocation(), "");
    return false;
  }
  resizeDatabaseType(database, type, static_cast<int>(needed));
  return true;
}

void readFile(Database& database, const std::string& path, int32_t type, int32_t data, int32_t count) {
  if (!databaseHasType(database, type)) {
    reportMissingType(type);
    return;
  }
  if (data < 0) return;
  if (!makeRoomForFile(database, path, type, data, count)) return;
  readDatabaseTextFile(database, path, type, data, count, true);
}

void writeFile(const Database& database, const std::string& path, int32_t type, int32_t data, int32_t count) {
  if (!databaseHasType(database, type)) {
    reportMissingType(type);
    return;
  }
  const int32_t entries = getDatabaseDataCount(database, type);
  count = static_cast<int32_t>(std::min<int64_t>(count, int64_t{entries} - data));
  // Only entries that exist are written; a run that starts past them, or
  // before entry 0, writes nothing.
  if (count <= 0 || data < 0) return;
  createPathFolders(exeFolder, path);
  if (!writeDatabaseTextFile(database, path, type, data, count)) {
    reportError(true, translateUtf8(u"【テキスト出力】 ファイルを出力できませんでした。"),
           translateUtf8(u"フォルダが存在しないか、アクセス制限されている可能性があります"), path);
  }
}

bool cmdDatabaseCsv(EventInterpreter& interpreter) {
  const EventCommand& command = *interpreter.currentCommand;
  int32_t type = resolveArgument(interpreter, argumentAt(command, 1));
  int32_t data = resolveArgument(interpreter, argumentAt(command, 2));
  const auto options = static_cast<uint32_t>(argumentAt(command, 4));
  const int32_t selector = databaseSelectorOf(options);
  if (selector < kSelectChangeable || selector > kSelectUser) {
    reportError(true, translateUtf8(u"DB操作：CSV読み書き\u3000データベース指定がおかしいです"), formatProcessingLocation(), "");
    return true;
  }
  if (!lookUpDatabaseNames(command, options, type, data, nullptr)) return true;
  if (type < 0) reportError(true, translateUtf8(u"DB操作：タイプ番号がマイナスです！"), formatProcessingLocation(), "");
  if (data < 0) reportNegativeDataNumber(data);
  const int32_t count = resolveArgument(interpreter, argumentAt(command, 5));
  if (count <= 0) return true;
  const std::string path = restoreEscapedCodes(expandControlCodes(
      textAt(command, 0), interpreter.mapEventId, interpreter.commonEventIndex, interpreter.mapId, false));
  if (!isSafeGamePath(path, 1)) {
    reportError(true, translateUtf8(u"エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]も使えません)"), path,
           formatProcessingLocation());
    return true;
  }
  Database& database = databaseOfSelector(selector);
  switch (databaseDirectionOf(options)) {
    case 0: readFile(database, path, type, data, count); break;
    case 1: writeFile(database, path, type, data, count); break;
    default: break;
  }
  return true;
}

}  // namespace

void registerDatabaseTextFileCommands() { registerCommand(251, cmdDatabaseCsv, CommandOutcome::next); }
