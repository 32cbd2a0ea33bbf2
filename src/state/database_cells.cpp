/*
 * Maps storage-location codes onto cells of the User, Changeable and System databases and reads or
 * writes them. decodeDatabaseCell splits a code into its range's kind and the type, data and field
 * numbers. Each read and write decodes first, then picks the database through targetDatabase,
 * which sends the Changeable kind to a given snapshot copy when there is one. Writes, and reads of
 * the live Changeable Database, first widen the type to the data index, so a cell past the end
 * comes into being.
 */
#include "state/database_cells.h"

#include "data/database_access.h"
#include "data/database_model.h"
#include "state/storage_location.h"
#include "state/storage_reports.h"

namespace {

// Any kind other than User or System falls to the Changeable Database.
Database& liveDatabase(int32_t kind) {
  if (kind == kUserDatabase) return userDatabase;
  if (kind == kSystemDatabase) return systemDatabase;
  return changeableDatabase;
}

// The snapshot copy replaces only the live Changeable Database; User and System cells always come
// from the live ones.
Database& targetDatabase(int32_t kind, Database* changeable) {
  if (kind == kChangeableDatabase && changeable != nullptr) return *changeable;
  return liveDatabase(kind);
}

// Gives the type room for the data index; a missing type is reported by
// the resize.
void growTypeFor(Database& database, const DatabaseCellCode& cell) {
  // The data count grows to data + 1: data index 40 in a type of 10 entries leaves 41 entries.
  if (cell.data >= getDatabaseDataCount(database, cell.type)) resizeDatabaseType(database, cell.type, cell.data + 1);
}

}  // namespace

std::optional<DatabaseCellCode> decodeDatabaseCell(int32_t code) {
  using namespace storageLocation;
  int32_t base = 0;
  int32_t kind = 0;
  if (code >= kUserDatabaseBase && code < kUserDatabaseBase + kDatabaseRangeSize) {
    base = kUserDatabaseBase;
    kind = kUserDatabase;
  } else if (code >= kChangeableDatabaseBase && code < kChangeableDatabaseBase + kDatabaseRangeSize) {
    base = kChangeableDatabaseBase;
    kind = kChangeableDatabase;
  } else if (code >= kSystemDatabaseBase && code < kSystemDatabaseBase + kDatabaseRangeSize) {
    base = kSystemDatabaseBase;
    kind = kSystemDatabase;
  } else {
    return std::nullopt;
  }
  // The type is the millions of code % base; the data index is the hundreds of code % 1,000,000
  // and the field its last two digits, so a code ending in 004005 names data 40, field 5.
  return DatabaseCellCode{kind, (code % base) / 1000000, (code % 1000000) / 100, code % 100};
}

int32_t readDatabaseCellInt(int32_t code, Database* changeable) {
  const auto cell = decodeDatabaseCell(code);
  return cell ? readDatabaseCellInt(*cell, changeable) : 0;
}

int32_t readDatabaseCellInt(const DatabaseCellCode& cell, Database* changeable) {
  Database& database = targetDatabase(cell.kind, changeable);
  // Only the live Changeable Database grows on a read; a snapshot's copy
  // answers as it is.
  if (cell.kind == kChangeableDatabase && changeable == nullptr) growTypeFor(database, cell);
  return getDatabaseInt(database, cell.type, cell.data, cell.field);
}

std::string readDatabaseCellString(int32_t code, Database* changeable) {
  const auto cell = decodeDatabaseCell(code);
  if (!cell) return kLocationErrorText;
  Database& database = targetDatabase(cell->kind, changeable);
  if (cell->kind == kChangeableDatabase && changeable == nullptr) growTypeFor(database, *cell);
  return getDatabaseString(database, cell->type, cell->data, cell->field);
}

bool writeDatabaseCellInt(int32_t code, int32_t value, Database* changeable) {
  const auto cell = decodeDatabaseCell(code);
  if (!cell) return false;
  Database& database = targetDatabase(cell->kind, changeable);
  growTypeFor(database, *cell);
  // A type that still does not exist after growing gets no write here; a refused set is reported
  // with the whole code.
  if (cell->type < database.typeCount()) {
    if (!setDatabaseInt(database, cell->type, cell->data, cell->field, value)) {
      reportDatabaseIntRefused(cell->kind, code);
    }
  } else if (cell->kind == kChangeableDatabase && database.typeCount() == 0) {
    // Gives the report of a save that holds no Changeable Database.
    setDatabaseInt(database, cell->type, cell->data, cell->field, value);
  }
  // True for every code inside the ranges, even when the set was refused or the type is missing;
  // false only means the code named no database cell.
  return true;
}

bool writeDatabaseCellString(int32_t code, Database* changeable, const std::string& text) {
  const auto cell = decodeDatabaseCell(code);
  if (!cell) return false;
  Database& database = targetDatabase(cell->kind, changeable);
  growTypeFor(database, *cell);
  // The same steps as the number write, with a refused text reported separately.
  if (cell->type < database.typeCount()) {
    if (!setDatabaseString(database, cell->type, cell->data, cell->field, text)) {
      reportDatabaseTextRefused(cell->kind, code);
    }
  } else if (cell->kind == kChangeableDatabase && database.typeCount() == 0) {
    setDatabaseString(database, cell->type, cell->data, cell->field, text);
  }
  return true;
}

DatabaseAppend appendDatabaseCellString(int32_t code, std::string_view text) {
  const auto cell = decodeDatabaseCell(code);
  if (!cell) return DatabaseAppend::missing;
  // Always the live database and without growth, so only a cell that already exists takes the
  // text.
  return appendDatabaseString(liveDatabase(cell->kind), cell->type, cell->data, cell->field, text);
}

bool isNumericDatabaseCell(const DatabaseCellCode& cell) {
  const Database& database = liveDatabase(cell.kind);
  // A negative or too large type, or a field past the type's field kinds, is not numeric.
  if (cell.type < 0 || cell.type >= database.typeCount()) return false;
  const auto& kinds = database.types[static_cast<size_t>(cell.type)].fieldKinds;
  return cell.field >= 0 && static_cast<size_t>(cell.field) < kinds.size() &&
         isNumberKind(kinds[static_cast<size_t>(cell.field)]);
}
