#include "data/database_files.h"

#include <cstdlib>
#include <memory>

#include "core/globals.h"
#include "data/data_file_buffer.h"
#include "data/data_file_pieces.h"
#include "data/data_messages.h"
#include "data/database_access.h"
#include "data/format_constants.h"
#include "data/header_checks.h"
#include "data/kept_file.h"
#include "data/load_arena.h"
#include "data/scrambler.h"
#include "i18n/format_message.h"
#include "i18n/translate.h"
#include "platform/window.h"

DatabaseFileFormat changeableFileFormat;

namespace {

DatabaseExitHook databaseExitHook = nullptr;

// What the database files gave when they were last read whole and sound,
// by path; a load of a save reads them all again.
template <class Parts>
struct KeptRead {
  KeptFileStamp file;
  uint64_t serial = 0;
  int32_t version = kDatabaseVersionDefault;
  bool utf8 = false;
  Parts parts;
};
using KeptTypes = KeptRead<std::vector<DatabaseType>>;
using KeptDefinitions = KeptRead<std::vector<TypeDefinition>>;
std::vector<KeptTypes> keptTypes;
std::vector<KeptDefinitions> keptDefinitions;
uint64_t projectFilesParsed = 0;
uint64_t templateChanges = 0;
uint64_t lastKeptSerial = 0;
// The kept definitions the last ".project" read gave a database, 0 when it
// was not a copy of kept ones.
uint64_t lastDefinitionsSerial = 0;
// What each database (by kind) is a copy of, as its last load left it.
std::array<std::array<uint64_t, 2>, 3> loadedFrom{};
DatabaseSources sourcesAsLoaded;
uint32_t generationAsLoaded = 0;
uint64_t loadsSoFar = 0;
bool keepingReads = true;

template <class Kept>
void forgetKept(std::vector<Kept>& kept, const std::string& path) {
  std::erase_if(kept, [&](const Kept& k) { return k.file.path == path; });
}

// Fewest bytes of a type record: a field count of 0 and an entry count.
constexpr int64_t kMinTypeBytes = 8;
// The arena of a database file's number blocks and text rows. Every
// number takes four bytes of the file and every entry's row four more:
// three times the file's size leaves room for the slots of its ".project"
// file's entry names in most games, and what is never touched costs
// nothing.
size_t arenaBytesFor(size_t fileBytes) { return 3 * fileBytes + 4096; }

// The arena of a ".project" file's lists of entry names: every name takes
// at least four bytes of the file.
size_t nameArenaBytesFor(size_t fileBytes) { return fileBytes / 4 * sizeof(DatabaseTextStore::Slot) + 4096; }

// A file without the plain letters is scrambled from the version byte on.
DataFileScrambling databaseScrambling(const DataFileBuffer& head) {
  return scramblingUnlessPlain(head, format::kPlainLetterOffsets, format::kKindMap, format::kVersionOffset);
}

// Fewest bytes of a definition: its name, two counts and its memo.
constexpr int64_t kMinDefinitionBytes = 16;

// Reads a list of `count` items with `readItem`, keeping the first
// `kept.size()` and dropping the rest. False when the count is impossible.
template <class List, class ReadItem>
bool fillFromIndexZero(DataFileBuffer& in, List& kept, int32_t count, int64_t minItemBytes, ReadItem readItem) {
  if (!in.expect(count, minItemBytes)) return false;
  for (int32_t i = 0; i < count && !in.overrun; ++i) {
    auto item = readItem();
    if (static_cast<size_t>(i) < kept.size()) kept[static_cast<size_t>(i)] = std::move(item);
  }
  return !in.overrun;
}

// The names of a definition's entries. Names in UTF-8 stay where they lie
// in the file's bytes, which the list then looks at until the caller
// shares them (DatabaseTextStore::shareView) or copies them (ownView);
// others are converted.
bool readDataNames(DataFileBuffer& in, DatabaseNameList& names) {
  const int32_t count = in.readInt32();
  if (!in.expect(count, 4)) return false;
  names.clear();
  DatabaseTextStore& store = names.store();
  if (!in.utf8) {
    std::string name;
    for (int32_t i = 0; i < count; ++i) {
      in.readStringInto(name);
      store.appendStored(name.data(), name.size());
    }
    return !in.overrun;
  }
  const uint8_t* const first = in.bytes.data() + in.position;
  const uint8_t* const end = in.bytes.data() + in.size();
  const uint8_t* p = first;
  DatabaseTextStore::Slot* slot = store.appendSlots(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i, ++slot) {
    const int32_t length = end - p < 4 ? -1 : static_cast<int32_t>(littleEndian32(p));
    if (length < 0 || static_cast<size_t>(length) > static_cast<size_t>(end - p) - 4) {
      // The slots point into bytes the list never got.
      names = DatabaseNameList(static_cast<size_t>(count));
      in.position = in.size();
      in.overrun = true;
      return false;
    }
    p += 4;
    *slot = DatabaseTextStore::Slot{static_cast<uint32_t>(p - first), static_cast<uint32_t>(length)};
    p += length;
  }
  in.position = static_cast<size_t>(p - in.bytes.data());
  store.viewStored(reinterpret_cast<const char*>(first), static_cast<size_t>(p - first));
  return true;
}

}  // namespace

void setDatabaseExitHook(DatabaseExitHook hook) { databaseExitHook = hook; }

void showDatabaseFileMissing(const std::string& path) {
  showDataMessage(translateUtf8(u"読み込みエラー"),
                  formatMessage(translateUtf8(u"データベースファイル読み込みに失敗、強制終了します。\n\r\n\r%s\r\n"
                                              u"のファイルがあるか確認してください"),
                                path));
  if (databaseExitHook) {
    databaseExitHook(1);
    return;
  }
  kitEnd();
  std::exit(1);
}

void showDatabaseFileDamaged(const std::string& stem) {
  showDataMessage("MsgBox",
                  formatMessage(translateUtf8(u"データベースファイル\n%sが\n破損しているか、バージョンが古い可能性があります。"),
                                stem));
}

std::string readDatabaseText(DataFileBuffer& in) {
  std::string text;
  in.readStringInto(text);
  return text;
}

bool readDatabaseType(DataFileBuffer& in, DatabaseType& type) {
  const bool read = readDatabaseTypeFrom(in, type) == DatabaseRecordError::none;
  type.ownFileBytes();
  return read;
}

bool readTypeDefinition(DataFileBuffer& in, TypeDefinition& definition, int32_t version) {
  const bool read = readTypeDefinitionViewing(in, definition, version);
  definition.dataNames.store().ownView();
  return read;
}

bool readTypeDefinitionViewing(DataFileBuffer& in, TypeDefinition& definition, int32_t version) {
  in.readStringInto(definition.name);
  int32_t fieldCount = in.readInt32();
  if (!in.expect(fieldCount, 4)) return false;
  definition.fieldNames.resize(static_cast<size_t>(fieldCount));
  for (std::string& name : definition.fieldNames) in.readStringInto(name);
  if (!readDataNames(in, definition.dataNames)) return false;
  const size_t fields = static_cast<size_t>(fieldCount);
  definition.fieldTexts.resize(fields);
  definition.fieldTextLists.resize(fields);
  definition.fieldValueLists.resize(fields);
  definition.fieldDefaults.resize(fields, 0);
  in.readStringInto(definition.memo);
  if (in.overrun) return false;
  if (version == kDatabaseVersionShort) return true;

  // Counts beyond the lists they fill are read and dropped.
  int32_t settingCount = in.readInt32();
  if (!in.expect(settingCount, 1)) return false;
  for (int32_t i = 0; i < settingCount; ++i) {
    uint8_t setting = in.readByte();
    if (i < kMaxDatabaseFields) definition.fieldSettings[static_cast<size_t>(i)] = setting;
  }
  if (!fillFromIndexZero(in, definition.fieldTexts, in.readInt32(), 4, [&] { return in.readString(); }))
    return false;
  auto readTextList = [&] {
    std::vector<std::string> list;
    int32_t count = in.readInt32();
    if (!in.expect(count, 4)) return list;
    list.resize(static_cast<size_t>(count));
    for (std::string& text : list) in.readStringInto(text);
    return list;
  };
  if (!fillFromIndexZero(in, definition.fieldTextLists, in.readInt32(), 4, readTextList)) return false;
  auto readValueList = [&] {
    std::vector<int32_t> list;
    int32_t count = in.readInt32();
    if (!in.expect(count, 4)) return list;
    list.resize(static_cast<size_t>(count));
    for (int32_t& value : list) value = in.readInt32();
    return list;
  };
  if (!fillFromIndexZero(in, definition.fieldValueLists, in.readInt32(), 4, readValueList)) return false;
  return fillFromIndexZero(in, definition.fieldDefaults, in.readInt32(), 4, [&] { return in.readInt32(); });
}

int loadDatabaseProject(Database& database, const std::string& stem, int32_t version, bool utf8,
                        bool reportMissingDefinitions, const std::shared_ptr<LoadArena>& arena) {
  const std::string path = dataPath + stem + ".project";
  DataFileBuffer& in = dataFileBuffer;
  lastDefinitionsSerial = 0;
  for (const KeptDefinitions& kept : keptDefinitions) {
    if (kept.version != version || kept.utf8 != utf8 || !stillAsStamped(kept.file, path)) continue;
    in.utf8 = utf8;
    database.definitions = kept.parts;
    lastDefinitionsSerial = kept.serial;
    const bool complete = completeDefinitions(database);
    if (!complete && reportMissingDefinitions) {
      showDatabaseFileDamaged(stem);
      return 0;
    }
    return complete ? 1 : 0;
  }
  KeptFileStamp stamp;
  const bool keep = keepingReads && stampBeforeRead(path, stamp);
  forgetKept(keptDefinitions, path);
  ++projectFilesParsed;
  if (!loadDataFile(path, in)) {
    showDatabaseFileMissing(path);
    completeDefinitions(database);
    return 0;
  }
  DataFileRelease release(in);
  in.utf8 = utf8;
  int32_t count = in.readInt32();
  std::vector<TypeDefinition> definitions;
  bool intact = in.expect(count, kMinDefinitionBytes);
  if (intact) {
    // Slots beyond what is left of a given arena go to the heap.
    const std::shared_ptr<LoadArena> names =
        arena ? arena : std::make_shared<LoadArena>(nameArenaBytesFor(in.size()));
    definitions.resize(static_cast<size_t>(count));
    for (TypeDefinition& definition : definitions) {
      definition.dataNames = DatabaseNameList(names);
      if (!(intact = readTypeDefinitionViewing(in, definition, version))) break;
    }
  }
  if (intact) {
    // The entry names keep looking at the file's bytes, which they now
    // share; the buffer is left empty.
    auto fileBytes = std::make_shared<decltype(in.bytes)>(std::move(in.bytes));
    for (TypeDefinition& definition : definitions) definition.dataNames.store().shareView(fileBytes);
    if (keep) {
      keptDefinitions.push_back(KeptDefinitions{std::move(stamp), ++lastKeptSerial, version, utf8, definitions});
      lastDefinitionsSerial = lastKeptSerial;
    }
  } else {
    definitions.clear();
  }
  database.definitions = std::move(definitions);
  // Every access to a type needs its definition: a type the ".project"
  // does not describe gets a fresh one, and the file counts as damaged.
  bool complete = completeDefinitions(database);
  if (!intact || (!complete && reportMissingDefinitions)) {
    showDatabaseFileDamaged(stem);
    return 0;
  }
  return complete ? 1 : 0;
}

namespace {

int loadDatabaseFiles(Database& database, const std::string& stem, uint64_t& typesSerial);

}  // namespace

int loadDatabase(Database& database, const std::string& stem) {
  uint64_t typesSerial = 0;
  const int result = loadDatabaseFiles(database, stem, typesSerial);
  if (database.kind >= 0 && database.kind < 3) {
    auto& from = loadedFrom[static_cast<size_t>(database.kind)];
    from = result == 1 && typesSerial != 0 && lastDefinitionsSerial != 0
               ? std::array<uint64_t, 2>{typesSerial, lastDefinitionsSerial}
               : std::array<uint64_t, 2>{};
  }
  return result;
}

namespace {

int loadDatabaseFiles(Database& database, const std::string& stem, uint64_t& typesSerial) {
  noteDatabaseChange();
  lastDefinitionsSerial = 0;
  const std::string path = dataPath + stem + ".dat";
  DataFileBuffer& in = dataFileBuffer;
  for (const KeptTypes& kept : keptTypes) {
    if (!stillAsStamped(kept.file, path)) continue;
    in.utf8 = kept.utf8;
    databaseDataVersion = kept.version;
    if (database.kind == kChangeableDatabase) changeableFileFormat = DatabaseFileFormat{true, kept.version, kept.utf8};
    database.types = kept.parts;
    typesSerial = kept.serial;
    return loadDatabaseProject(database, stem, kept.version, kept.utf8, true);
  }
  KeptFileStamp stamp;
  const bool keep = keepingReads && stampBeforeRead(path, stamp);
  forgetKept(keptTypes, path);
  bool utf8 = false;
  int32_t version = kDatabaseVersionShort;
  // The ".project" file's entry names take what the ".dat" file's records
  // leave of this arena: pages already mapped, or huge ones.
  std::shared_ptr<LoadArena> arena;
  {
    DataFileRelease release(in);
    // Parsing follows the file's pieces as they come in; every path out
    // stops the read before the buffer goes.
    DataFileArrival arrival;
    if (!startScrambledDataFile(path, in, databaseScrambling, arrival)) {
      showDatabaseFileMissing(path);
      return 0;
    }
    arrival.waitFor(format::kVersionOffset + 5);
    utf8 = in.utf8 = in.byteAt(format::kUtf8Offset) == format::kUtf8Marker;
    databaseDataVersion = kDatabaseVersionShort;
    if (in.size() <= format::kVersionOffset || !isDatabaseVersion(in.byteAt(format::kVersionOffset))) return 0;
    version = databaseDataVersion = in.byteAt(format::kVersionOffset);
    in.position = format::kVersionOffset + 1;
    if (database.kind == kChangeableDatabase) changeableFileFormat = DatabaseFileFormat{true, version, utf8};
    // Only entries read in place can be parsed before the whole file is in.
    if (!readsEntriesInPlace(in)) arrival.finish();

    int32_t count = in.readInt32();
    std::vector<DatabaseType> types;
    bool intact = in.expect(count, kMinTypeBytes);
    if (intact) {
      arena = std::make_shared<LoadArena>(arenaBytesFor(in.size()));
      types.resize(static_cast<size_t>(count));
      for (DatabaseType& type : types) {
        arrival.waitFor(in.position + kMostTypeHeadBytes);
        if (!(intact = readDatabaseTypeFrom(in, type, arena, &arrival) == DatabaseRecordError::none)) break;
      }
    }
    if (!intact) {
      // Nothing of a damaged file is used; the database keeps no types.
      database.types.clear();
      database.definitions.clear();
      showDatabaseFileDamaged(stem);
      return 0;
    }
    arrival.waitFor(in.position + 1);
    const uint8_t trailer = in.readByte();
    const bool trailerDamaged = in.overrun || !isDatabaseVersion(trailer);
    const size_t checkedEnd = in.position;
    // The rest of the file is read too: the check below sums it.
    arrival.finish();
    const HeaderBytes seeds = headerBytes(in, 0, 3, 9);
    const HeaderBytes checks = headerBytes(in, 2, 6, 8);
    // The types keep their numbers and texts where they lie in the file's bytes, which
    // they now share; the buffer is left empty.
    auto fileBytes = std::make_shared<decltype(in.bytes)>(std::move(in.bytes));
    for (DatabaseType& type : types) type.shareFileBytes(fileBytes);
    database.types = std::move(types);
    if (trailerDamaged) {
      database.definitions.clear();
      completeDefinitions(database);
      showDatabaseFileDamaged(stem);
      return 0;
    }
    if (seeds.anyNonZero()) {
      uint8_t expected[3] = {checks.values[0], checks.values[1], checks.values[2]};
      if (!scrambleDataFile(*fileBytes, format::kVersionOffset, checkedEnd, 0, seeds.values, 3, expected, path)) {
        database.types.clear();
        database.definitions.clear();
        return 0;
      }
    }
    if (keep) {
      keptTypes.push_back(KeptTypes{std::move(stamp), ++lastKeptSerial, version, utf8, database.types});
      typesSerial = lastKeptSerial;
    }
  }
  return loadDatabaseProject(database, stem, version, utf8, true, arena);
}

}  // namespace

void loadDatabases(bool keepChangeable) {
  ++loadsSoFar;
  systemDatabase = Database();
  userDatabase = Database();
  userDatabase.kind = kUserDatabase;
  systemDatabase.kind = kSystemDatabase;
  loadDatabase(systemDatabase, kSystemDatabaseStem);
  loadDatabase(userDatabase, kUserDatabaseStem);
  // Ten spare entries after each sound list serve sounds played by file name.
  for (int t = 1; t <= 3; ++t) resizeDatabaseType(systemDatabase, t, getDatabaseDataCount(systemDatabase, t) + 10);
  if (keepChangeable) {
    // The running game's Changeable Database is no copy of its files.
    sourcesAsLoaded = DatabaseSources{};
    return;
  }

  changeableDatabase = Database();
  loadDatabase(changeableDatabase, kChangeableDatabaseStem);
  std::vector<int32_t> entryCounts;
  std::vector<std::vector<int32_t>> fieldClasses;
  std::vector<std::vector<int32_t>> fieldDefaults;
  for (int t = 0; t < changeableDatabase.typeCount(); ++t) {
    const DatabaseType& type = changeableDatabase.types[static_cast<size_t>(t)];
    const TypeDefinition* definition = changeableDatabase.definitionOf(t);
    entryCounts.push_back(getDatabaseDataCount(changeableDatabase, t));
    std::vector<int32_t>& classes = fieldClasses.emplace_back();
    std::vector<int32_t>& defaults = fieldDefaults.emplace_back();
    for (size_t k = 0; k < type.fieldKinds.size(); ++k) {
      classes.push_back(type.fieldKinds[k] / kKindRange);
      defaults.push_back(definition ? definition->defaultOf(static_cast<int>(k)) : 0);
    }
  }
  if (fieldClasses != changeableFieldClasses || fieldDefaults != changeableFieldDefaults) ++templateChanges;
  changeableEntryCounts = std::move(entryCounts);
  changeableFieldClasses = std::move(fieldClasses);
  changeableFieldDefaults = std::move(fieldDefaults);
  sourcesAsLoaded = DatabaseSources{loadedFrom[kSystemDatabase][0], loadedFrom[kSystemDatabase][1],
                                    loadedFrom[kUserDatabase][0],   loadedFrom[kUserDatabase][1],
                                    loadedFrom[kChangeableDatabase][0], loadedFrom[kChangeableDatabase][1]};
  for (uint64_t serial : sourcesAsLoaded)
    if (serial == 0) sourcesAsLoaded = DatabaseSources{};
  generationAsLoaded = databaseGeneration;
}

uint64_t databaseLoadsSoFar() { return loadsSoFar; }

void keepDatabaseFileReads(bool keep) {
  keepingReads = keep;
  if (keep) return;
  keptTypes.clear();
  keptDefinitions.clear();
}

DatabaseSources databaseSourcesAsLoaded() {
  return databaseGeneration == generationAsLoaded ? sourcesAsLoaded : DatabaseSources{};
}

ChangeableReadInputs changeableReadInputs() {
  // The last file read sets the layout only while the game's own is unknown.
  const bool known = changeableFileFormat.known;
  return ChangeableReadInputs{projectFilesParsed, templateChanges, changeableFileFormat,
                              known ? 0 : databaseDataVersion, !known && dataFileBuffer.utf8};
}
