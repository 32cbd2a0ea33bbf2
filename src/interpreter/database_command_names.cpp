/*
 * Turns the names a database command gives in texts 1 to 3 into numbers. Type names come from the
 * selector's type map, data names from databaseDataNameMap for that type, and field names from the
 * selector's per-type field maps. The type is looked up first, so the data and field look-ups use
 * the type just found.
 */
#include "interpreter/database_command_names.h"

#include <string>

#include "core/error_report.h"
#include "core/processing_location.h"
#include "data/database_names.h"
#include "data/event_command.h"
#include "i18n/format_message.h"
#include "i18n/translate.h"
#include "interpreter/command_arguments.h"

namespace {

constexpr size_t kNameTextsNeeded = 4;

// The map of type `type` in one selector's per-type list; null when the
// selector or the type has none.
const DatabaseNameMap* perTypeMap(const std::array<std::vector<DatabaseNameMap>, 3>& maps, int32_t selector,
                                  int32_t type) {
  // Only selectors 0-2 have maps, and a type past the list has none. A null map makes find report
  // the name as not found.
  if (selector < 0 || selector > 2 || type < 0) return nullptr;
  const std::vector<DatabaseNameMap>& list = maps[static_cast<size_t>(selector)];
  return static_cast<size_t>(type) < list.size() ? &list[static_cast<size_t>(type)] : nullptr;
}

bool find(const DatabaseNameMap* map, const std::string& name, int32_t& number) {
  if (!map) return false;
  const auto found = map->find(name);
  if (found == map->end()) return false;
  number = found->second;
  return true;
}

void reportName(const std::string& line1, const std::string& name) {
  reportError(true, line1, name, formatProcessingLocation());
}

}  // namespace

bool lookUpDatabaseNames(const EventCommand& command, uint32_t options, int32_t& type, int32_t& data,
                         int32_t* field) {
  if ((options & (kTypeByName | kDataByName | kFieldByName)) == 0) return true;
  // Texts 1-3 are read, so a command with fewer than four texts keeps every number unchanged.
  if (command.stringArgs.size() < kNameTextsNeeded) return true;
  const int32_t selector = databaseSelectorOf(options);
  if (options & kTypeByName) {
    const DatabaseNameMap* map =
        selector >= 0 && selector <= 2 ? &databaseTypeNameMaps[static_cast<size_t>(selector)] : nullptr;
    if (!find(map, textAt(command, 1), type)) {
      reportName(translateUtf8(u"【DB操作】 以下のタイプ名は存在しません"), textAt(command, 1));
      return false;
    }
  }
  if (options & kDataByName) {
    if (!find(databaseDataNameMap(selector, type), textAt(command, 2), data)) {
      reportName(formatMessage(translateUtf8(u"【DB操作】 タイプ%d  には以下のデータ名は存在しません"), type),
                 textAt(command, 2));
      return false;
    }
  }
  // Field names depend on the type alone, not on the data entry.
  if (field && (options & kFieldByName)) {
    if (!find(perTypeMap(databaseFieldNameMaps, selector, type), textAt(command, 3), *field)) {
      reportName(
          formatMessage(translateUtf8(u"【DB操作】 タイプ%d データ%d には以下の項目名は存在しません"), type, data),
          textAt(command, 3));
      return false;
    }
  }
  return true;
}
