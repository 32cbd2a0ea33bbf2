/*
 * Turns Database records into a ".dat" file and a ".project" file, and builds the demo and
 * benchmark databases. buildDatabaseDat reserves a zeroed header, writes the version byte, the
 * type count, one record per DatabaseType through writeDatabaseTypeRecord and a trailer byte, then
 * passes the bytes to finishDataFile with kDatabaseLayout to fill the header and, if asked,
 * scramble. buildDatabaseProject writes the TypeDefinition side with no header at all.
 * addDatabaseType appends one type and one definition per call, so in databases built here
 * database.types[i] and database.definitions[i] describe the same type. writeDatabaseFiles builds
 * both files in memory and writes them through writeGameFile.
 */
#include "builder/database_writer.h"

#include "builder/demo_game.h"
#include "builder/demo_sounds.h"
#include "data/database_files.h"

namespace {

// The seed bytes (0, 3, 9) and the plain letters (1, 4, 5, 7, 8) never share a byte, so one layout
// serves plain and scrambled files. The check byte at 2 is only written for scrambled files,
// because finishDataFile returns before that step when not scrambled.
const DataFileHeaderLayout kDatabaseLayout{
    .headerLength = kDatabaseHeaderLength,
    .seedOffsets = {0, 3, 9},
    .plainLetterOffsets = {1, 4, 5, 7, 8},
    .kindLetter = 'M',
    .utf8Offset = 6,
    .checked = true,
    .checkOffset = 2,
};

// Each element is viewed as a string_view and copied into a std::string, so containers of either
// strings or string views can be passed. The count goes first so a reader knows how many strings
// follow.
template <class TextList>
void writeTextList(ByteWriter& out, const TextList& texts) {
  out.i32(static_cast<int32_t>(texts.size()));
  for (std::string_view text : texts) out.string(std::string(text));
}

}  // namespace

// Long records start with the format value and the name mode. Any formatValue of -1 or above is
// written as -2, so only values below -1 pass through unchanged: -5 stays -5, while 0 and -1 both
// become -2. Field kinds, the entry count and the entry cells follow in every record.
void writeDatabaseTypeRecord(ByteWriter& out, const DatabaseType& type, bool shortRecord) {
  if (!shortRecord) {
    out.i32(type.formatValue < -1 ? type.formatValue : -2);
    out.i32(type.dataNameMode);
  }
  out.i32(static_cast<int32_t>(type.fieldKinds.size()));
  for (int32_t kind : type.fieldKinds) out.i32(kind);
  const size_t numbers = static_cast<size_t>(type.numberCount());
  const size_t texts = static_cast<size_t>(type.textCount());
  out.i32(static_cast<int32_t>(type.entryCount()));
  for (size_t d = 0; d < type.entryCount(); ++d) {
    // Every entry is written numberCount() numbers and textCount() texts wide. Columns beyond
    // numberCells() or textCells() are padded with 0 or an empty string, so each entry has the
    // same length on disk whatever the type stores.
    for (size_t i = 0; i < numbers; ++i) out.i32(i < static_cast<size_t>(type.numberCells()) ? type.number(d, i) : 0);
    for (size_t i = 0; i < texts; ++i)
      out.string(i < static_cast<size_t>(type.textCells()) ? std::string(type.text(d, i)) : std::string());
  }
}

// The header is written as zeros first because finishDataFile expects the whole file with a zero
// header and fills in the letters, seeds and check byte afterwards. Everything from headerLength
// to the end is what gets scrambled.
std::vector<uint8_t> buildDatabaseDat(const Database& database, const DatabaseFileOptions& options) {
  ByteWriter out(options.writerLocale());
  out.zeros(kDatabaseLayout.headerLength);
  out.u8(options.version);
  out.i32(static_cast<int32_t>(database.types.size()));
  for (const DatabaseType& type : database.types) writeDatabaseTypeRecord(out, type, options.shortTypeRecords);
  // A trailer of 0 means "repeat the version". With the defaults (version 0xC2, trailer 0) the
  // file therefore ends in 0xC2.
  out.u8(options.trailer ? options.trailer : options.version);
  std::vector<uint8_t> bytes = out.take();
  finishDataFile(bytes, kDatabaseLayout, options);
  return bytes;
}

// The project file has no reserved header and never goes through finishDataFile, so it is written
// plain even when options.scrambled is set. Only the string encoding (the writer locale) follows
// the options.
std::vector<uint8_t> buildDatabaseProject(const Database& database, const DatabaseFileOptions& options) {
  ByteWriter out(options.writerLocale());
  out.i32(static_cast<int32_t>(database.definitions.size()));
  for (const TypeDefinition& definition : database.definitions) {
    out.string(definition.name);
    writeTextList(out, definition.fieldNames);
    writeTextList(out, definition.dataNames);
    out.string(definition.memo);
    // With the short version, each definition stops after the name, field names, data names and
    // memo. The per-field settings, texts, text lists, value lists and defaults are left out.
    if (options.version == kDatabaseVersionShort) continue;
    out.i32(static_cast<int32_t>(definition.fieldSettings.size()));
    out.raw(definition.fieldSettings);
    writeTextList(out, definition.fieldTexts);
    out.i32(static_cast<int32_t>(definition.fieldTextLists.size()));
    for (const auto& list : definition.fieldTextLists) writeTextList(out, list);
    out.i32(static_cast<int32_t>(definition.fieldValueLists.size()));
    for (const auto& list : definition.fieldValueLists) {
      out.i32(static_cast<int32_t>(list.size()));
      for (int32_t value : list) out.i32(value);
    }
    out.i32(static_cast<int32_t>(definition.fieldDefaults.size()));
    for (int32_t value : definition.fieldDefaults) out.i32(value);
  }
  return out.take();
}

// Both files are built before either is written. The loop stops at the first write that fails and
// names that path in error, so a ".dat" already on disk stays there if the ".project" write then
// fails.
bool writeDatabaseFiles(const std::string& dataFolder, const std::string& stem, const Database& database,
                        const DatabaseFileOptions& options, std::string* error) {
  std::string folder = dataFolder;
  // A slash is added only when the folder is non-empty and lacks one: "Data" with stem "x" gives
  // "Data/x.dat", while an empty folder gives "x.dat".
  if (!folder.empty() && folder.back() != '/') folder += '/';
  const std::pair<std::string, std::vector<uint8_t>> files[] = {
      {folder + stem + ".dat", buildDatabaseDat(database, options)},
      {folder + stem + ".project", buildDatabaseProject(database, options)},
  };
  for (const auto& [path, bytes] : files) {
    if (!writeGameFile(path, bytes)) {
      if (error) *error = "cannot write " + path;
      return false;
    }
  }
  return true;
}

// The definition's per-field vectors are all sized to kinds.size(). Extra field names and defaults
// are dropped, missing names become empty, and missing defaults become 0. dataNames is rebuilt
// from the entries in the same order as the type's entries.
void addDatabaseType(Database& database, const std::string& name, const std::vector<std::string>& fieldNames,
                     const std::vector<int32_t>& kinds, const std::vector<DemoEntry>& entries,
                     const std::vector<int32_t>& defaults) {
  DatabaseType& type = database.types.emplace_back();
  type.setFieldKinds(kinds);
  // The type starts with no entries, and each source entry grows it by exactly one, so entry d and
  // dataNames[d] always match.
  type.resizeEntries(0);
  TypeDefinition& definition = database.definitions.emplace_back();
  definition.name = name;
  definition.fieldNames = fieldNames;
  definition.fieldNames.resize(kinds.size());
  definition.fieldTexts.assign(kinds.size(), std::string());
  definition.fieldTextLists.assign(kinds.size(), {});
  definition.fieldValueLists.assign(kinds.size(), {});
  definition.fieldDefaults = defaults;
  definition.fieldDefaults.resize(kinds.size(), 0);
  definition.dataNames.clear();
  for (const DemoEntry& source : entries) {
    const size_t d = type.entryCount();
    type.resizeEntries(d + 1);
    size_t nextNumber = 0;
    size_t nextText = 0;
    // Kinds are walked in field order. A number kind takes the next unused value of source.numbers
    // into column kind - kFirstNumberKind, and a text kind takes the next text into column kind -
    // kFirstTextKind. When the values run out, the remaining cells are not set here. Example: the
    // Items kinds {T0, N0, T1} with numbers {50} and texts {"Potion", "Heals a little"} put
    // "Potion", then 50, then "Heals a little".
    for (int32_t kind : kinds) {
      if (isNumberKind(kind) && nextNumber < source.numbers.size())
        type.numbers(d)[kind - kFirstNumberKind] = source.numbers[nextNumber++];
      if (isTextKind(kind) && nextText < source.texts.size())
        type.setText(d, static_cast<size_t>(kind - kFirstTextKind), source.texts[nextText++]);
    }
    definition.dataNames.push_back(source.name);
  }
}

namespace {

// The values here are the same ones makeLargeUserDatabase computes as 1000 + n and 2000 + n.
constexpr int32_t N0 = 1000, N1 = 1001, N2 = 1002, N3 = 1003;
constexpr int32_t T0 = 2000, T1 = 2001, T2 = 2002;

// Entries carry only a name and no cells. For example, prefix "Spare 1-" with count 10 gives
// "Spare 1-0" to "Spare 1-9".
std::vector<DemoEntry> namedEntries(const std::string& prefix, int count) {
  std::vector<DemoEntry> entries;
  for (int i = 0; i < count; ++i) entries.push_back({prefix + std::to_string(i), {}, {}});
  return entries;
}

}  // namespace

// Each type's index is its position in this call sequence. Inserting, removing or reordering a
// call shifts every later index. With the nine spare sets the database ends up with 24 types,
// numbered 0 to 23.
Database makeDemoSystemDatabase() {
  Database db;
  db.kind = kSystemDatabase;
  const std::vector<std::string> soundFields = {"File", "Volume", "Tempo", "Loop start"};
  const std::vector<int32_t> soundKinds = {T0, N0, N1, N2};
  // Eight fields but only four numbers and one text are given. The numbers -1, -1, 0 and -1 fill
  // N0 to N3, kDemoMapFile fills T0, and T1, T2 and 2003 are not set.
  addDatabaseType(db, "Map settings",
                  {"Map file", "BGM", "BGS", "Loop mode", "Panorama", "BGM file", "BGS file", "Panorama file"},
                  {T0, N0, N1, N2, N3, T1, T2, 2003}, {{"Demo field", {-1, -1, 0, -1}, {kDemoMapFile}}});
  addDatabaseType(db, "BGM", soundFields, soundKinds, {{"Theme", {80, 100, 0}, {kDemoThemeFile}}});
  addDatabaseType(db, "BGS", soundFields, soundKinds, {{"Silence", {100, 100, 0}, {""}}});
  addDatabaseType(db, "SE", soundFields, soundKinds, {{"Decide", {100, 100, 0}, {kDemoDecideFile}}});
  addDatabaseType(db, "String variable names", {"Name"}, {T0}, namedEntries("String ", 10));
  addDatabaseType(db, "System string names", {"Name"}, {T0}, namedEntries("System string ", 10));
  addDatabaseType(db, "System variable names", {"Name"}, {T0}, namedEntries("System value ", 10));
  addDatabaseType(db, "Positions", {"Map", "X", "Y"}, {N0, N1, N2}, {{"Start", {0, 3, 3}, {}}});
  addDatabaseType(db, "Reserved", {"Value"}, {N0}, {});
  addDatabaseType(db, "Shadows", {"File"}, {T0}, {{"No shadow", {}, {""}}});
  // These paths are the images that writeDemoWindowSkins writes under the data folder.
  addDatabaseType(db, "Window images", {"File", "Frames"}, {T0, N0},
                  {{"Message cursor", {1}, {"SystemFile/MessageCursor.png"}},
                   {"Choice window", {1}, {"SystemFile/ChoiceWindow.png"}},
                   {"Choice cursor", {1}, {"SystemFile/ChoiceCursor.png"}}});
  addDatabaseType(db, "Transition rules", {"File"}, {T0}, {{"None", {}, {""}}});
  std::vector<DemoEntry> palette;
  // One RGB triple per palette entry. The loop below turns row i into "Colour i", giving Colour 0
  // to Colour 12.
  const int32_t colours[13][3] = {{255, 255, 255}, {255, 64, 64},  {64, 255, 64},  {64, 64, 255},  {255, 255, 64},
                                  {64, 255, 255},  {255, 64, 255}, {128, 128, 128}, {0, 0, 0},     {255, 160, 0},
                                  {255, 255, 255}, {0, 0, 0},      {64, 64, 160}};
  for (int i = 0; i < 13; ++i) palette.push_back({"Colour " + std::to_string(i), {colours[i][0], colours[i][1], colours[i][2]}, {}});
  addDatabaseType(db, "Text palette", {"Red", "Green", "Blue"}, {N0, N1, N2}, palette);
  addDatabaseType(db, "Panoramas", {"File", "Speed X", "Speed Y", "Parallax"}, {T0, N0, N1, N2},
                  {{"None", {0, 0, 4}, {""}}});
  addDatabaseType(db, "Variable names", {"Name"}, {T0}, namedEntries("Variable ", 100));
  // The nine spare sets take indices 15 to 23, each with ten named entries.
  for (int set = 1; set <= 9; ++set)
    addDatabaseType(db, "Spare variables " + std::to_string(set), {"Name"}, {T0},
                    namedEntries("Spare " + std::to_string(set) + "-", 10));
  return db;
}

Database makeDemoUserDatabase() {
  Database db;
  db.kind = kUserDatabase;
  addDatabaseType(db, "Items", {"Name", "Price", "Description"}, {T0, N0, T1},
                  {{"Potion", {50}, {"Potion", "Heals a little"}},
                   {"Ether", {120}, {"Ether", "Restores magic"}},
                   {"Key", {0}, {"Key", "Opens the gate"}}},
                  {0, 10, 0});
  return db;
}

Database makeDemoChangeableDatabase() {
  Database db;
  db.kind = kChangeableDatabase;
  addDatabaseType(db, "Party", {"Name", "HP", "Level"}, {T0, N0, N1},
                  {{"Hero", {30, 1}, {"Hero"}}, {"Friend", {25, 1}, {"Friend"}}}, {0, 10, 1});
  return db;
}

// The three databases are written in order: system, user, then changeable. The && chain stops at
// the first failure, with error set by that call and any earlier databases left written.
bool addDemoDatabases(const std::string& gameFolder, bool scrambled, std::string* error) {
  std::string folder = gameFolder;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  DatabaseFileOptions options;
  options.scrambled = scrambled;
  const std::string data = folder + "Data/";
  return writeDatabaseFiles(data, kSystemDatabaseStem, makeDemoSystemDatabase(), options, error) &&
         writeDatabaseFiles(data, kUserDatabaseStem, makeDemoUserDatabase(), options, error) &&
         writeDatabaseFiles(data, kChangeableDatabaseStem, makeDemoChangeableDatabase(), options, error);
}

Database makeLargeUserDatabase() {
  Database db;
  db.kind = kUserDatabase;
  std::vector<int32_t> kinds;
  std::vector<std::string> fieldNames;
  for (int f = 0; f < 20; ++f) {
    // Every fourth field (f % 4 == 3) is a text kind 2000 + f / 4; the others are number kinds
    // 1000 + f - f / 4. For example, f = 0, 1, 2 give 1000 to 1002, f = 3 gives 2000, f = 4 gives
    // 1003, and f = 18 gives 1014, so the 20 fields hold numbers 1000 to 1014 and texts 2000 to
    // 2004.
    kinds.push_back(f % 4 == 3 ? 2000 + f / 4 : 1000 + f - f / 4);
    fieldNames.push_back("Field " + std::to_string(f));
  }
  for (int t = 0; t < 100; ++t) {
    std::vector<DemoEntry> entries;
    for (int e = 0; e < 1000; ++e) {
      DemoEntry entry{"Data " + std::to_string(e), {}, {}};
      // Cell values depend on the entry and the column, so every cell differs: entry 2, number 3
      // holds 2 * 31 + 3 = 65.
      for (int n = 0; n < 15; ++n) entry.numbers.push_back(e * 31 + n);
      for (int s = 0; s < 5; ++s) entry.texts.push_back("text " + std::to_string(e) + "-" + std::to_string(s));
      entries.push_back(std::move(entry));
    }
    addDatabaseType(db, "Type " + std::to_string(t), fieldNames, kinds, entries);
  }
  return db;
}

bool addLargeUserDatabase(const std::string& gameFolder, bool scrambled, std::string* error) {
  std::string folder = gameFolder;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  DatabaseFileOptions options;
  options.scrambled = scrambled;
  // Only the user database stem is rewritten. The other databases already in the folder are not
  // touched.
  return writeDatabaseFiles(folder + "Data/", kUserDatabaseStem, makeLargeUserDatabase(), options, error);
}
