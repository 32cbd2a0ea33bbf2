#pragma once
// The three databases of a game (User, Changeable, System): a list of
// types, each with its fields and data entries, and a definition per type
// that names the type, its fields and its entries and gives each field's
// default value.

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/database_name_list.h"
#include "data/database_text_store.h"
#include "data/load_arena.h"

// Which database a `Database` is; selects its name in reports and the
// Changeable-only checks.
enum DatabaseKind : int32_t { kUserDatabase = 0, kChangeableDatabase = 1, kSystemDatabase = 2 };

// Field kinds: 1000 + i is number cell i of an entry, 2000 + i text cell i;
// any other value is a field without a cell.
inline constexpr int32_t kFirstNumberKind = 1000;
inline constexpr int32_t kFirstTextKind = 2000;
inline constexpr int32_t kKindRange = 1000;

// Fields a type may have (the editor's field settings, the save template
// and the CSV reader all have this many slots).
inline constexpr int kMaxDatabaseFields = 100;
// Entries a type may reach by insertion.
inline constexpr int kMaxInsertedEntries = 10000;
// Entries a file may give a type whose entries take no bytes (no cells):
// the count cannot be checked against the bytes left, so it gets a bound.
inline constexpr int kMaxCellessEntries = 100000;

inline bool isNumberKind(int32_t kind) { return kind >= kFirstNumberKind && kind < kFirstNumberKind + kKindRange; }
inline bool isTextKind(int32_t kind) { return kind >= kFirstTextKind && kind < kFirstTextKind + kKindRange; }

// A copy of one data entry's cells: its numbers and its texts.
struct DatabaseEntry {
  std::vector<int32_t> numbers;
  std::vector<std::string> strings = std::vector<std::string>(1);

  bool operator==(const DatabaseEntry&) const = default;
};

// One type's values. The cells of all entries lie in two blocks, entry
// after entry: a flat array of numbers and one text store, each entry
// holding the same number of cells, so a database loads in a few large
// allocations rather than a few per entry.
class DatabaseType {
 public:
  std::vector<int32_t> fieldKinds = {kFirstTextKind};
  // The negative leading value of the record as read; -2 once written.
  int32_t formatValue = -2;
  // How the names of this type's entries are formed (see getDatabaseDataName).
  int32_t dataNameMode = 0;

  DatabaseType();

  // Cells the field kinds name: the number of number kinds and of text kinds.
  int numberCount() const;
  int textCount() const;

  size_t entryCount() const { return entryCount_; }
  // Cells each entry holds; the same as the counts above unless
  // `fieldKinds` was changed without setFieldKinds.
  int numberCells() const { return numberCells_; }
  int textCells() const { return textCells_; }

  // Number `cell` of entry `d`.
  int32_t number(size_t d, size_t cell) const {
    if (numberView_) {
      int32_t value;
      std::memcpy(&value, numberView_ + numberPlaces_[d] + 4 * cell, sizeof value);
      return value;
    }
    return numbers_[d * static_cast<size_t>(numberCells_) + cell];
  }
  // The numbers of entry `d`, to change: a type whose numbers still lie in
  // a file's bytes gets its own block of them first.
  int32_t* numbers(size_t d) {
    if (numberView_) ownNumbers();
    return numbers_.data() + d * static_cast<size_t>(numberCells_);
  }
  std::string_view text(size_t d, size_t cell) const { return texts_.get(d, cell, static_cast<size_t>(textCells_)); }
  void setText(size_t d, size_t cell, std::string_view text) {
    texts_.set(d * static_cast<size_t>(textCells_) + cell, text);
  }
  DatabaseTextStore::Append appendText(size_t d, size_t cell, std::string_view text, size_t maxLength) {
    return texts_.append(d * static_cast<size_t>(textCells_) + cell, text, maxLength);
  }
  DatabaseEntry entry(size_t d) const;
  // Stores an entry's cells, as many as both hold; others keep their value.
  void setEntry(size_t d, const DatabaseEntry& entry);

  // New field kinds, every entry reshaped to the cells they name.
  void setFieldKinds(std::vector<int32_t> kinds);
  // Every entry gets exactly these cells; cells kept keep their values,
  // new ones are 0 or empty.
  void reshape(int numberCells, int textCells);
  // New entries have numbers 0 and empty texts.
  void resizeEntries(size_t count);
  void insertEntries(size_t position, size_t count);
  void eraseEntries(size_t position, size_t count);
  void copyEntry(size_t target, size_t source);
  // Numbers 0, texts empty.
  void clearEntry(size_t d);

  // For readers: drops every entry and leaves the numbers and the text
  // store empty for the reader to fill: the numbers through
  // makeNumberBlock or viewNumbers, the texts entry by entry through
  // textStore().appendStored, or with the place of each entry's texts
  // through appendRecords. With an arena, the number block, the number
  // places and the text store's rows come from it.
  void startEntries(int numberCells, int textCells, size_t count, const std::shared_ptr<LoadArena>& arena = {});
  // The block for every entry's numbers, in entry order, unset: the
  // reader writes every number, or clears the block when it stops early
  // (its memory may come from an earlier load). Drops any numbers viewed.
  int32_t* makeNumberBlock();
  // The numbers stay where they lie in a file's bytes (little-endian, 32
  // bits each, an entry's numbers in a row): entry d's begin at
  // base + place[d]. Returns the places, unset, for the reader to fill.
  // The caller keeps the bytes alive until shareFileBytes or ownFileBytes.
  uint32_t* viewNumbers(const uint8_t* base);
  // The file's bytes the numbers and texts look at are kept alive by
  // `owner` from now on.
  void shareFileBytes(const std::shared_ptr<const void>& owner);
  // The numbers and texts the type looks at are copied into its own.
  void ownFileBytes();
  DatabaseTextStore& textStore() { return texts_; }

  bool operator==(const DatabaseType& other) const;

 private:
  int numberCells_ = 0;
  int textCells_ = 1;
  size_t entryCount_ = 1;
  // Copies numbers still in a file's bytes into the number block.
  void ownNumbers();

  std::vector<int32_t, ArenaAllocator<int32_t>> numbers_;
  // Set while the numbers lie in a file's bytes; numbers_ is then empty.
  const uint8_t* numberView_ = nullptr;
  std::vector<uint32_t, ArenaAllocator<uint32_t>> numberPlaces_;
  std::shared_ptr<const void> numberViewOwner_;
  DatabaseTextStore texts_;
};

struct TypeDefinition {
  std::string name;
  std::string memo;
  DatabaseNameList dataNames = DatabaseNameList(1);
  std::vector<std::string> fieldNames = std::vector<std::string>(1);
  std::array<uint8_t, kMaxDatabaseFields> fieldSettings{};
  std::vector<std::string> fieldTexts = std::vector<std::string>(1);
  std::vector<std::vector<std::string>> fieldTextLists = std::vector<std::vector<std::string>>(1);
  std::vector<std::vector<int32_t>> fieldValueLists = std::vector<std::vector<int32_t>>(1);
  std::vector<int32_t> fieldDefaults = {0};

  // The default of field `field`, 0 when the definition has none for it.
  int32_t defaultOf(int field) const {
    return field >= 0 && static_cast<size_t>(field) < fieldDefaults.size() ? fieldDefaults[static_cast<size_t>(field)]
                                                                          : 0;
  }

  bool operator==(const TypeDefinition&) const = default;
};

struct Database {
  int32_t kind = kChangeableDatabase;
  // The three global databases, followed by data names that refer to
  // another database; null until linkDatabases.
  Database* systemDb = nullptr;
  Database* userDb = nullptr;
  Database* changeableDb = nullptr;
  std::vector<DatabaseType> types;
  // Definition i describes type i.
  std::vector<TypeDefinition> definitions;

  // A fresh database also resets the file-format globals below, as every
  // load starts from one.
  Database();
  Database(const Database&) = default;
  Database(Database&&) = default;
  Database& operator=(const Database&) = default;
  Database& operator=(Database&&) = default;

  // The definition of type t, or null when there is none.
  const TypeDefinition* definitionOf(int t) const {
    return t >= 0 && static_cast<size_t>(t) < definitions.size() ? &definitions[static_cast<size_t>(t)] : nullptr;
  }
  TypeDefinition* definitionOf(int t) {
    return t >= 0 && static_cast<size_t>(t) < definitions.size() ? &definitions[static_cast<size_t>(t)] : nullptr;
  }
  int typeCount() const { return static_cast<int>(types.size()); }
};

extern Database userDatabase;
extern Database changeableDatabase;
extern Database systemDatabase;

// Version byte (0xC0, 0xC1, 0xC2) of the database file read last; 0xC1
// after a Database is constructed. 0xC0 means the short ".project" layout.
extern int32_t databaseDataVersion;
inline constexpr int32_t kDatabaseVersionShort = 0xC0;
inline constexpr int32_t kDatabaseVersionDefault = 0xC1;
inline bool isDatabaseVersion(int value) { return value >= 0xC0 && value <= 0xC2; }

// Set while the database records are written to or read from a save file.
extern uint8_t databaseUsesSaveBuffer;

// The Changeable Database as the game's files give it, kept for reading
// saves: per type the class (1 number, 2 text) of each field, the default
// of each field, and the entry count (-1 for a type without entries).
extern std::vector<std::vector<int32_t>> changeableFieldClasses;
extern std::vector<std::vector<int32_t>> changeableFieldDefaults;
extern std::vector<int32_t> changeableEntryCounts;

// Bumped whenever any database changes shape or contents wholesale (a type
// resized, entries inserted or removed, an entry or type reset, a load, a
// save read, a text-file import). Whoever keeps a pointer into a database
// cell keeps the generation it saw and resolves the cell again when this
// differs.
extern uint32_t databaseGeneration;
inline void noteDatabaseChange() { ++databaseGeneration; }

// Gives each global database the pointers to the three globals.
void linkDatabases();

// Makes every type have a definition (fresh ones are appended, their data
// names as many as the type's entries). True when nothing was missing.
bool completeDefinitions(Database& database);
