/*
 * Reads and writes database cells addressed by type, data and field numbers. A field's kind in
 * fieldKinds maps it to a cell index in the entry's number or text block. Reads try the silent
 * cellExists test first, and only on a miss call checkCell, which reports through reportError and
 * raises databaseAccessFailed. The length changes (resize, reset, insert, remove, copy) keep the
 * definition's dataNames and the number defaults in step with the entries and call
 * noteDatabaseChange. The location text of every report comes from a source the interpreter
 * installs.
 */
#include "data/database_access.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "core/error_report.h"
#include "core/text_helpers.h"
#include "i18n/format_message.h"
#include "i18n/language.h"
#include "i18n/translate.h"

// Only reportAndFlag sets this here. The reports of resize, reset and insert call reportError
// directly and leave it as it was.
int32_t databaseAccessFailed = 0;

namespace {

DatabaseLocationSource databaseLocationSource = nullptr;


// The cell of a field: its index in the entry's numbers or texts, or -1.
int numberCellOf(const DatabaseType& type, int field) {
  // The kind minus the first number kind is the cell: a kind of kFirstNumberKind + 2 gives cell 2.
  // Callers still test the result against numberCells, since a kind can point past the cells.
  // `field` must already lie within fieldKinds.
  int32_t kind = type.fieldKinds[static_cast<size_t>(field)];
  return isNumberKind(kind) ? kind - kFirstNumberKind : -1;
}
int textCellOf(const DatabaseType& type, int field) {
  int32_t kind = type.fieldKinds[static_cast<size_t>(field)];
  return isTextKind(kind) ? kind - kFirstTextKind : -1;
}

void reportAndFlag(std::string line1, std::string line2, std::string line3) {
  reportError(true, std::move(line1), std::move(line2), std::move(line3));
  databaseAccessFailed = 1;
}

void reportNoChangeableTypes() {
  reportAndFlag(translateUtf8(u"【DBアクセスエラー】 対象のセーブデータ内に可変DBが存在しません！"),
                translateUtf8(u"※Tips:「セーブデータへの書き込み」機能で無から作成したセーブデータには可変DBが保存されません"),
                databaseProcessingLocation());
}

bool lacksChangeableTypes(const Database& database) {
  return database.kind == kChangeableDatabase && database.types.empty();
}

// found means the cell exists, and reported means a report was made with 0 as the fallback.
// missingData means the type and database are valid but the data index is not.
enum class CellCheck { found, reported, missingData };

// The reports shared by the two reads, in the order they are tested.
// `missingData` is reported too; the caller picks its fallback.
CellCheck checkCell(const Database& database, int t, int d, int f) {
  // Tested first, so an empty Changeable Database gets its own message instead of the bad-type
  // one.
  if (lacksChangeableTypes(database)) {
    reportNoChangeableTypes();
    return CellCheck::reported;
  }
  const std::string name = databaseDisplayName(database);
  if (t < 0 || t >= database.typeCount()) {
    reportAndFlag(formatMessage(translateUtf8(u"【%s】エラー：存在しないタイプ番号 %d を読みに行っています"), name, t),
                  databaseProcessingLocation(), "");
    return CellCheck::reported;
  }
  const DatabaseType& type = database.types[static_cast<size_t>(t)];
  // A bad data index is answered before the field is tested, so an out-of-range field in that case
  // adds no second report.
  if (d < 0 || static_cast<size_t>(d) >= type.entryCount()) {
    reportAndFlag(
        formatMessage(translateUtf8(u"【%s】エラー：タイプ %d に存在しないデータ番号 %d を読みに行っています"), name, t, d),
        databaseProcessingLocation(), "");
    return CellCheck::missingData;
  }
  if (f < 0 || static_cast<size_t>(f) >= type.fieldKinds.size()) {
    reportAndFlag(translateUtf8(u"エラー：存在しない内容番号を読みに行っています"),
                  formatMessage(translateUtf8(u"【%s】タイプ %d データ番号%d 項目%d(Max%d種)"), name, t, d, f,
                                static_cast<int>(type.fieldKinds.size())),
                  databaseProcessingLocation());
    return CellCheck::reported;
  }
  return CellCheck::found;
}

// The silent form of checkCell's range tests, used as the fast path before any report is made.
bool cellExists(const Database& database, int t, int d, int f) {
  if (t < 0 || t >= database.typeCount()) return false;
  const DatabaseType& type = database.types[static_cast<size_t>(t)];
  return d >= 0 && static_cast<size_t>(d) < type.entryCount() && f >= 0 &&
         static_cast<size_t>(f) < type.fieldKinds.size();
}

// Gives the entries [first, end) their number defaults.
void fillDefaults(DatabaseType& type, const TypeDefinition* definition, size_t first, size_t end) {
  // Writes each number field's default, or 0 without a definition, into every entry of [first,
  // end). An empty range writes nothing, and fields whose cell falls outside numberCells are
  // skipped.
  for (size_t j = 0; j < type.fieldKinds.size(); ++j) {
    const int cell = numberCellOf(type, static_cast<int>(j));
    if (cell < 0 || cell >= type.numberCells()) continue;
    const int32_t value = definition ? definition->defaultOf(static_cast<int>(j)) : 0;
    for (size_t i = first; i < end; ++i) type.numbers(i)[cell] = value;
  }
}

}  // namespace

void setDatabaseLocationSource(DatabaseLocationSource source) { databaseLocationSource = source; }

std::string databaseProcessingLocation() { return databaseLocationSource ? databaseLocationSource() : std::string(); }

std::string databaseDisplayName(const Database& database) {
  switch (database.kind) {
    case kUserDatabase: return translateUtf8(u"ユーザDB");
    case kChangeableDatabase: return translateUtf8(u"可変DB");
    case kSystemDatabase: return translateUtf8(u"システムDB");
    default: return {};
  }
}

int32_t getDatabaseInt(const Database& database, int t, int d, int f) {
  // An existing cell never reports; a text field, or a number cell past numberCells, gives 0
  // silently.
  if (cellExists(database, t, d, f)) {
    const DatabaseType& type = database.types[static_cast<size_t>(t)];
    int cell = numberCellOf(type, f);
    return cell >= 0 && cell < type.numberCells() ? type.number(static_cast<size_t>(d), static_cast<size_t>(cell)) : 0;
  }
  // Only a bad data index in an existing type falls back to the definition's default for field
  // `f`; every other reported case gives 0.
  if (checkCell(database, t, d, f) != CellCheck::missingData) return 0;
  const TypeDefinition* definition = database.definitionOf(t);
  return definition ? definition->defaultOf(f) : 0;
}

std::string getDatabaseString(const Database& database, int t, int d, int f, std::string* copyTo) {
  if (!cellExists(database, t, d, f)) {
    // The check only reports. Every failure gives the same error text, so its result is not
    // needed.
    checkCell(database, t, d, f);
    return kDatabaseErrorText;
  }
  const DatabaseType& type = database.types[static_cast<size_t>(t)];
  int cell = textCellOf(type, f);
  if (cell < 0 || cell >= type.textCells()) return kDatabaseErrorText;
  std::string text(type.text(static_cast<size_t>(d), static_cast<size_t>(cell)));
  // `copyTo` is written only on success, so on error it keeps what it held.
  if (copyTo) *copyTo = text;
  return text;
}

int32_t* findDatabaseIntCell(Database& database, int t, int d, int f) {
  if (!cellExists(database, t, d, f)) return nullptr;
  DatabaseType& type = database.types[static_cast<size_t>(t)];
  int cell = numberCellOf(type, f);
  if (cell < 0 || cell >= type.numberCells()) return nullptr;
  return type.numbers(static_cast<size_t>(d)) + cell;
}

bool setDatabaseInt(Database& database, int t, int d, int f, int32_t value) {
  // Tested before findDatabaseIntCell, so an empty Changeable Database is reported instead of
  // being taken for a missing cell.
  if (lacksChangeableTypes(database)) {
    reportNoChangeableTypes();
    return true;
  }
  int32_t* cell = findDatabaseIntCell(database, t, d, f);
  if (!cell) return false;
  *cell = value;
  return true;
}

bool setDatabaseString(Database& database, int t, int d, int f, const std::string& text) {
  if (lacksChangeableTypes(database)) {
    reportNoChangeableTypes();
    return true;
  }
  if (!cellExists(database, t, d, f)) return false;
  DatabaseType& type = database.types[static_cast<size_t>(t)];
  int cell = textCellOf(type, f);
  if (cell < 0 || cell >= type.textCells()) return false;
  // The length is tested before setText, so a refused text leaves the cell's old text in place.
  if (text.size() > kMaxTextBytes) {
    refusedWrites |= kDatabaseTextTooLong;
    return true;
  }
  type.setText(static_cast<size_t>(d), static_cast<size_t>(cell), text);
  return true;
}

DatabaseAppend appendDatabaseString(Database& database, int t, int d, int f, std::string_view text) {
  if (!cellExists(database, t, d, f)) return DatabaseAppend::missing;
  DatabaseType& type = database.types[static_cast<size_t>(t)];
  int cell = textCellOf(type, f);
  if (cell < 0 || cell >= type.textCells()) return DatabaseAppend::missing;
  // The limit is enforced inside appendText, so the cell is not copied to measure the result. Only
  // tooLong falls through to raise the refused-write flag.
  switch (type.appendText(static_cast<size_t>(d), static_cast<size_t>(cell), text, kMaxTextBytes)) {
    case DatabaseTextStore::Append::appended: return DatabaseAppend::done;
    case DatabaseTextStore::Append::stopped: return DatabaseAppend::stopped;
    case DatabaseTextStore::Append::tooLong: break;
  }
  refusedWrites |= kDatabaseTextTooLong;
  return DatabaseAppend::tooLong;
}

int32_t getDatabaseDataCount(const Database& database, int t) {
  if (t < 0 || t >= database.typeCount()) return -1;
  size_t count = database.types[static_cast<size_t>(t)].entryCount();
  // An empty type also gives -1, so callers cannot tell it from a missing one.
  return count == 0 ? -1 : static_cast<int32_t>(count);
}

int32_t getDatabaseFieldCount(const Database& database, int t) {
  if (t < 0 || t >= database.typeCount()) return 0;
  return static_cast<int32_t>(database.types[static_cast<size_t>(t)].fieldKinds.size());
}

void resizeDatabaseType(Database& database, int t, int count) {
  // Called before any test, so even a refused resize counts as a change.
  noteDatabaseChange();
  if (t < 0 || t >= database.typeCount()) {
    reportError(true,
                formatMessage(translateUtf8(u"このDBにタイプ%dは存在しません、対象DBを間違えていないかご確認下さい"), t),
                databaseProcessingLocation(), "");
    return;
  }
  if (count < 0) return;
  DatabaseType& type = database.types[static_cast<size_t>(t)];
  TypeDefinition* definition = database.definitionOf(t);
  const size_t old = type.entryCount();
  const size_t wanted = static_cast<size_t>(count);
  type.reshape(type.numberCount(), type.textCount());
  type.resizeEntries(wanted);
  if (definition) {
    // Growing adds one empty name for each new entry, after the names the
    // type already holds (a file may give more names than entries);
    // shrinking leaves exactly one name per entry.
    if (old < wanted)
      definition->dataNames.resize(definition->dataNames.size() + (wanted - old));
    else
      definition->dataNames.resize(wanted);
  }
  // max(old, wanted) makes shrinking an empty range: old 5 and wanted 8 fill entries 5 to 7, while
  // old 8 and wanted 5 fill nothing.
  fillDefaults(type, definition, old, std::max(old, wanted));
}

void resetDatabaseEntry(int t, int d) {
  noteDatabaseChange();
  Database& database = changeableDatabase;
  // A too-large type is reported without returning, so a negative data number is reported as well;
  // a negative type number is not reported and simply returns below.
  if (t >= database.typeCount()) {
    reportError(true, formatMessage(translateUtf8(u"DB初期化:初期化しようとしたタイプ番号%dがありません"), t),
                databaseProcessingLocation(), "");
  }
  if (d < 0) {
    reportError(true, formatMessage(translateUtf8(u"DB初期化:初期化しようとしたデータ番号 %d はマイナスです"), d),
                databaseProcessingLocation(), "");
    return;
  }
  if (t < 0 || t >= database.typeCount()) return;
  DatabaseType& type = database.types[static_cast<size_t>(t)];
  // A data number past the entries changes nothing and is not reported.
  if (static_cast<size_t>(d) >= type.entryCount()) return;
  type.clearEntry(static_cast<size_t>(d));
  const TypeDefinition* definition = database.definitionOf(t);
  if (!definition) return;
  // Bounded by both sizes; number fields beyond fieldDefaults keep what clearEntry left.
  for (size_t j = 0; j < type.fieldKinds.size() && j < definition->fieldDefaults.size(); ++j) {
    int cell = numberCellOf(type, static_cast<int>(j));
    if (cell >= 0 && cell < type.numberCells()) type.numbers(static_cast<size_t>(d))[cell] = definition->fieldDefaults[j];
  }
}

bool insertDatabaseEntries(int t, int p, int n) {
  noteDatabaseChange();
  Database& database = changeableDatabase;
  if (t < 0 || p < 0 || n < 0 || t >= database.typeCount()) return false;
  DatabaseType& type = database.types[static_cast<size_t>(t)];
  // The limit holds for the size after any growth to the position, so a
  // far position cannot make the type allocate millions of entries.
  const int64_t newSize = std::max<int64_t>(static_cast<int64_t>(type.entryCount()), p) + n;
  if (newSize > kMaxInsertedEntries) {
    reportError(true,
                formatMessage(translateUtf8(u"DB操作：タイプ%dへのデータ挿入は、データ数の上限 %d を超えるため行いません"),
                              t, kMaxInsertedEntries),
                databaseProcessingLocation(), "");
    return false;
  }
  // Growing to p first makes the insert position the type's end. resizeDatabaseType also fills the
  // defaults and names of the gap and notes the change a second time.
  if (type.entryCount() <= static_cast<size_t>(p)) resizeDatabaseType(database, t, p);
  TypeDefinition* definition = database.definitionOf(t);
  type.reshape(type.numberCount(), type.textCount());
  type.insertEntries(static_cast<size_t>(p), static_cast<size_t>(n));
  if (definition) {
    // Pads the names to p so the insert position exists in the list even when it held fewer names
    // than entries.
    if (definition->dataNames.size() < static_cast<size_t>(p)) definition->dataNames.resize(static_cast<size_t>(p));
    definition->dataNames.insert(static_cast<size_t>(p), static_cast<size_t>(n));
  }
  // Only the inserted entries get defaults; the shifted ones keep their values.
  fillDefaults(type, definition, static_cast<size_t>(p), static_cast<size_t>(p) + static_cast<size_t>(n));
  return true;
}

bool removeDatabaseEntries(int t, int p, int n) {
  Database& database = changeableDatabase;
  if (t < 0 || p < 0 || n < 0 || t >= database.typeCount()) return false;
  DatabaseType& type = database.types[static_cast<size_t>(t)];
  const auto position = static_cast<size_t>(p);
  // Tested before noteDatabaseChange, so a refused removal is not counted as a change.
  if (position >= type.entryCount()) return false;
  noteDatabaseChange();
  // The count is cut at the type's end: with 10 entries, p = 8 and n = 5, end is 10 and two
  // entries go.
  const size_t end = position + std::min(static_cast<size_t>(n), type.entryCount() - position);
  type.eraseEntries(position, end - position);
  if (TypeDefinition* definition = database.definitionOf(t)) {
    DatabaseNameList& names = definition->dataNames;
    // The names can be fewer than the entries, so only the names that exist in the removed range
    // are erased.
    if (position < names.size())
      names.erase(position, std::min(end, names.size()) - position);
  }
  return true;
}

bool copyDatabaseEntry(int t, int target, int source) {
  Database& database = changeableDatabase;
  // The bound on target caps how far a copy can grow the type.
  if (t < 0 || t >= database.typeCount() || target < 0 || target >= kMaxInsertedEntries || source < 0) return false;
  DatabaseType& type = database.types[static_cast<size_t>(t)];
  if (static_cast<size_t>(source) >= type.entryCount()) return false;
  noteDatabaseChange();
  // The source was tested against the count before growing, so it still names an existing entry
  // once the type holds target + 1 entries.
  if (type.entryCount() <= static_cast<size_t>(target)) resizeDatabaseType(database, t, target + 1);
  type.copyEntry(static_cast<size_t>(target), static_cast<size_t>(source));
  return true;
}
