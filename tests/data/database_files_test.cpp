#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include "builder/archive_writer.h"
#include "data/archive_reader.h"
#include "data/data_file_pieces.h"
#include "data/file_layer.h"
#include "data/database_names.h"
#include "database_test_support.h"
#include "file_rewrite.h"
#include "platform/file_paths.h"
#include "platform/played_file_time_step.h"
#include "whole_second_mount.h"

namespace {

class DatabaseFilesTest : public DatabaseTest {
 protected:
  // A quick write for loops over many file versions (no flush to disk).
  void quickPut(const std::string& relative, const std::vector<uint8_t>& data, size_t length) {
    std::ofstream out(dataPath + relative, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(std::min(length, data.size())));
  }
  // Writes `written` as the User Database's files and loads them back.
  std::unique_ptr<Database> writeAndLoad(const Database& written, const DatabaseFileOptions& options) {
    std::string error;
    EXPECT_TRUE(writeDatabaseFiles(dataPath, kUserDatabaseStem, written, options, &error)) << error;
    auto read = std::make_unique<Database>();
    read->kind = kUserDatabase;
    EXPECT_EQ(loadDatabase(*read, kUserDatabaseStem), 1);
    return read;
  }
  void putDatabase(const std::string& stem, const std::vector<uint8_t>& dat, const std::vector<uint8_t>& project) {
    putDataFile(stem + ".dat", dat);
    putDataFile(stem + ".project", project);
  }
};

// A database that uses every part of both files: several types with
// number, text and cell-less fields, negative numbers, Japanese text,
// name modes, and definitions with every list filled.
Database richDatabase(int32_t kind) {
  Database db;
  db.kind = kind;
  addDatabaseType(db, "武器", {"名前", "攻撃力", "メモ"}, {2000, 1000, 2001},
                  {{"剣", {12}, {"銅の剣", "最初の武器"}}, {"槍", {-40}, {"槍, \"長い\"", "二行目\r\n三行目"}}},
                  {0, 5, 0});
  addDatabaseType(db, "Flags", {"A", "none", "B"}, {1000, 0, 1001}, {{"x", {1, 2}, {}}});
  addDatabaseType(db, "Empty", {"Text"}, {2000}, {});
  db.types[1].dataNameMode = 10002;
  TypeDefinition& definition = db.definitions[0];
  definition.memo = "memo テキスト";
  definition.fieldSettings[0] = 3;
  definition.fieldSettings[99] = 200;
  definition.fieldTexts = {"a", "b", "c"};
  definition.fieldTextLists = {{"one", "two"}, {}, {"三"}};
  definition.fieldValueLists = {{1, -2, 3}, {}, {2147483647}};
  return db;
}

TEST_F(DatabaseFilesTest, AllSixFilesRoundTripThroughTheBuilder) {
  struct Case {
    const char* stem;
    int32_t kind;
    bool scrambled;
    bool utf8;
  };
  const Case cases[] = {
      {kSystemDatabaseStem, kSystemDatabase, false, true},
      {kUserDatabaseStem, kUserDatabase, true, true},
      {kChangeableDatabaseStem, kChangeableDatabase, true, false},
      {kUserDatabaseStem, kUserDatabase, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stem) + (c.scrambled ? " scrambled" : " plain") + (c.utf8 ? " utf8" : " cp932"));
    Database written = richDatabase(c.kind);
    DatabaseFileOptions options;
    options.scrambled = c.scrambled;
    options.utf8 = c.utf8;
    std::string error;
    ASSERT_TRUE(writeDatabaseFiles(dataPath, c.stem, written, options, &error)) << error;

    Database read;
    read.kind = c.kind;
    EXPECT_EQ(loadDatabase(read, c.stem), 1);
    EXPECT_TRUE(quiet());
    EXPECT_EQ(databaseDataVersion, 0xC2);
    EXPECT_EQ(read.types, written.types);
    EXPECT_EQ(read.definitions, written.definitions);
  }
}

// A loaded database keeps its texts in the file's bytes and its numbers in
// the loader's arena: neither may change when the file buffer reads the
// next file, when the database is copied, or when the original goes.
TEST_F(DatabaseFilesTest, LoadedValuesOutliveTheFileBufferAndCopiesAreIndependent) {
  Database written = richDatabase(kUserDatabase);
  std::vector<DemoEntry> many;
  for (int e = 0; e < 300; ++e)
    many.push_back({"n" + std::to_string(e), {e, -e}, {"text " + std::to_string(e), std::string(e % 40, 'z')}});
  addDatabaseType(written, "Many", {"a", "b", "s", "t"}, {1000, 1001, 2000, 2001}, many);
  DatabaseFileOptions options;
  options.scrambled = true;
  std::unique_ptr<Database> read = writeAndLoad(written, options);
  putDataFile("other.dat", std::vector<uint8_t>(100000, 0xEE));
  ASSERT_TRUE(loadDataFile(dataPath + "other.dat"));
  EXPECT_EQ(read->types, written.types);

  Database copy = *read;
  copy.types[3].numbers(5)[0] = 12345;
  copy.types[3].setText(5, 0, "changed");
  EXPECT_EQ(read->types[3].numbers(5)[0], 5);
  EXPECT_EQ(read->types[3].text(5, 0), "text 5");
  read->types[3].insertEntries(0, 2);
  read->types[3].setText(0, 1, "inserted");
  read.reset();
  dataFileBuffer.release();
  EXPECT_EQ(copy.types[3].numbers(5)[0], 12345);
  EXPECT_EQ(copy.types[3].text(5, 0), "changed");
  EXPECT_EQ(copy.types[3].text(299, 0), "text 299");
  EXPECT_EQ(copy.types[3].text(39, 1), std::string(39, 'z'));
  EXPECT_EQ(copy.types[0], written.types[0]);
}

// A loaded type keeps its numbers where they lie in the file's bytes until
// one changes: a type of numbers only, one of texts only and one of both
// must read alike before and after, one changed number must leave every
// other number and every copy as it was, and reshaping a type must keep
// the numbers it still holds.
TEST_F(DatabaseFilesTest, NumbersReadInPlaceAndChangeOnlyWhereWritten) {
  Database written;
  written.kind = kUserDatabase;
  std::vector<DemoEntry> numbersOnly, textsOnly, both;
  for (int e = 0; e < 50; ++e) {
    numbersOnly.push_back({"n", {e, -e, e * 1000}, {}});
    textsOnly.push_back({"t", {}, {"text " + std::to_string(e)}});
    both.push_back({"b", {e + 7}, {std::string(e % 5, 'q'), "x"}});
  }
  addDatabaseType(written, "Numbers", {"a", "b", "c"}, {1000, 1001, 1002}, numbersOnly);
  addDatabaseType(written, "Texts", {"s"}, {2000}, textsOnly);
  addDatabaseType(written, "Both", {"s", "a", "t"}, {2000, 1000, 2001}, both);
  for (bool scrambled : {false, true}) {
    SCOPED_TRACE(scrambled ? "scrambled" : "plain");
    DatabaseFileOptions options;
    options.scrambled = scrambled;
    std::unique_ptr<Database> read = writeAndLoad(written, options);
    putDataFile("other.dat", std::vector<uint8_t>(4096, 0xEE));
    ASSERT_TRUE(loadDataFile(dataPath + "other.dat"));
    ASSERT_EQ(read->types, written.types);
    EXPECT_EQ(read->types[1].numberCells(), 0);
    EXPECT_EQ(getDatabaseInt(*read, 0, 49, 2), 49000);
    EXPECT_EQ(getDatabaseInt(*read, 2, 3, 1), 10);

    Database copy = *read;
    ASSERT_TRUE(setDatabaseInt(*read, 0, 7, 1, 555));
    read->types[2].numbers(4)[0] = -1;
    EXPECT_EQ(copy.types, written.types);
    for (int e = 0; e < 50; ++e) {
      EXPECT_EQ(read->types[0].number(static_cast<size_t>(e), 0), e);
      EXPECT_EQ(read->types[0].number(static_cast<size_t>(e), 1), e == 7 ? 555 : -e);
      EXPECT_EQ(read->types[2].number(static_cast<size_t>(e), 0), e == 4 ? -1 : e + 7);
    }

    copy.types[0].insertEntries(10, 2);
    EXPECT_EQ(copy.types[0].number(9, 2), 9000);
    EXPECT_EQ(copy.types[0].number(10, 2), 0);
    EXPECT_EQ(copy.types[0].number(12, 2), 10000);
    copy.types[2].reshape(2, 2);
    EXPECT_EQ(copy.types[2].number(49, 0), 56);
    EXPECT_EQ(copy.types[2].number(49, 1), 0);
    EXPECT_EQ(copy.types[2].text(2, 0), "qq");
    read.reset();
    dataFileBuffer.release();
    EXPECT_EQ(copy.types[1], written.types[1]);
    EXPECT_EQ(copy.types[0].number(51, 1), -49);
  }
}

// Entry names stay in the ".project" file's bytes: they must survive the
// buffer's next file and the next load, and a changed, inserted or removed
// name must leave the others as they were, in the copy as in the original.
TEST_F(DatabaseFilesTest, LoadedEntryNamesOutliveTheFileAndChangeOneByOne) {
  for (bool utf8 : {true, false}) {
    SCOPED_TRACE(utf8 ? "utf8" : "cp932");
    Database written = richDatabase(kUserDatabase);
    std::vector<DemoEntry> many;
    for (int e = 0; e < 200; ++e) many.push_back({"名前 " + std::to_string(e), {e}, {}});
    addDatabaseType(written, "Many", {"a"}, {1000}, many);
    DatabaseFileOptions options;
    options.utf8 = utf8;
    std::unique_ptr<Database> read = writeAndLoad(written, options);
    Database next;
    next.kind = kUserDatabase;
    ASSERT_EQ(loadDatabase(next, kUserDatabaseStem), 1);
    putDataFile("other.dat", std::vector<uint8_t>(100000, 0xEE));
    ASSERT_TRUE(loadDataFile(dataPath + "other.dat"));
    EXPECT_EQ(read->definitions, written.definitions);
    // The names' slots may share the memory the types' records came from.
    read->types.clear();

    DatabaseNameList& names = read->definitions[3].dataNames;
    names.set(7, "changed");
    names.insert(0, 2);
    names.erase(100, 1);
    EXPECT_EQ(names.size(), 201u);
    EXPECT_EQ(names[0], "");
    EXPECT_EQ(names[2], "名前 0");
    EXPECT_EQ(names[9], "changed");
    EXPECT_EQ(names[99], "名前 97");
    EXPECT_EQ(names[100], "名前 99");
    Database copy = *read;
    copy.definitions[3].dataNames.set(2, "only in the copy");
    read.reset();
    next = Database();
    dataFileBuffer.release();
    const DatabaseNameList& kept = copy.definitions[3].dataNames;
    EXPECT_EQ(kept[2], "only in the copy");
    EXPECT_EQ(kept[9], "changed");
    EXPECT_EQ(kept[200], "名前 199");
    EXPECT_EQ(copy.definitions[0], written.definitions[0]);
  }
}

// A definition read alone owns its names: the buffer may read the next file.
TEST_F(DatabaseFilesTest, ADefinitionReadAloneOwnsItsNames) {
  Database written = richDatabase(kUserDatabase);
  putDataFile("alone.project", buildDatabaseProject(written, DatabaseFileOptions{}));
  ASSERT_TRUE(loadDataFile(dataPath + "alone.project"));
  dataFileBuffer.utf8 = true;
  dataFileBuffer.position = 4;
  TypeDefinition definition;
  ASSERT_TRUE(readTypeDefinition(dataFileBuffer, definition, 0xC2));
  dataFileBuffer.release();
  putDataFile("other.dat", std::vector<uint8_t>(10000, 0xEE));
  ASSERT_TRUE(loadDataFile(dataPath + "other.dat"));
  EXPECT_EQ(namesOf(definition.dataNames), namesOf(written.definitions[0].dataNames));
  EXPECT_EQ(definition, written.definitions[0]);
}

TEST_F(DatabaseFilesTest, ShortLayoutProjectStopsAfterTheMemo) {
  Database written = richDatabase(kUserDatabase);
  DatabaseFileOptions options;
  options.version = 0xC0;
  std::string error;
  ASSERT_TRUE(writeDatabaseFiles(dataPath, kUserDatabaseStem, written, options, &error)) << error;
  Database read;
  EXPECT_EQ(loadDatabase(read, kUserDatabaseStem), 1);
  EXPECT_EQ(databaseDataVersion, 0xC0);
  ASSERT_EQ(read.definitions.size(), 3u);
  const TypeDefinition& d = read.definitions[0];
  EXPECT_EQ(d.memo, "memo テキスト");
  EXPECT_EQ(d.fieldNames, written.definitions[0].fieldNames);
  EXPECT_EQ(d.fieldDefaults, (std::vector<int32_t>{0, 0, 0}));
  EXPECT_EQ(d.fieldTexts, (std::vector<std::string>{"", "", ""}));
  EXPECT_EQ(d.fieldSettings[0], 0);
}

// A plain .dat made by hand: header, version, T, records, trailer.
std::vector<uint8_t> handDat(uint8_t seed0 = 0) {
  std::vector<uint8_t> f = {seed0, 'K', 0, 0, 'O', 'V', 'U', 'A', 'M', 0, 0xC1};
  le32(f, 4);
  // Type 0: leading 3 = three fields, no mode.
  le32(f, 3);
  le32(f, 1000), le32(f, 2000), le32(f, 1001);
  le32(f, 1);
  le32(f, 11), le32(f, -22), str(f, "abc");
  // Type 1: leading -1: a format value, no mode.
  le32(f, -1);
  le32(f, 1);
  le32(f, 2000);
  le32(f, 2);
  str(f, "x");
  le32(f, 1), f.push_back(0);  // an empty text stored as n = 1
  // Type 2: leading -2 with mode 3.
  le32(f, -2), le32(f, 3), le32(f, 0), le32(f, 0);
  // Type 3: leading -5 with mode 10001; a text holding a zero before its end.
  le32(f, -5), le32(f, 10001), le32(f, 1), le32(f, 2000), le32(f, 1);
  le32(f, 6), bytes(f, {'h', 'i', 0, 'z', 'z', 0});
  f.push_back(0xC1);
  return f;
}

std::vector<uint8_t> handProject(int definitions) {
  std::vector<uint8_t> f;
  le32(f, definitions);
  for (int i = 0; i < definitions; ++i) {
    str(f, "type" + std::to_string(i));
    le32(f, 2), str(f, "f0"), str(f, "f1");     // field names
    le32(f, 1), str(f, "data0");                 // data names
    str(f, "memo");
    le32(f, 102);                                 // more settings than slots
    for (int b = 0; b < 102; ++b) f.push_back(static_cast<uint8_t>(b));
    le32(f, 3), str(f, "t0"), str(f, "t1"), str(f, "extra");  // more texts than fields
    le32(f, 1), le32(f, 2), str(f, "l0"), str(f, "l1");       // one text list
    le32(f, 2), le32(f, 1), le32(f, 9), le32(f, 0);           // two value lists
    le32(f, 3), le32(f, 5), le32(f, 6), le32(f, 7);           // three defaults, two kept
  }
  return f;
}

TEST_F(DatabaseFilesTest, HandBuiltFilesReadByTheLayout) {
  putDatabase(kUserDatabaseStem, handDat(), handProject(4));
  Database db;
  ASSERT_EQ(loadDatabase(db, kUserDatabaseStem), 1);
  EXPECT_TRUE(quiet());
  ASSERT_EQ(db.types.size(), 4u);
  const DatabaseType& t0 = db.types[0];
  EXPECT_EQ(t0.formatValue, -2);
  EXPECT_EQ(t0.dataNameMode, 0);
  EXPECT_EQ(t0.entry(0).numbers, (std::vector<int32_t>{11, -22}));
  EXPECT_EQ(t0.entry(0).strings, (std::vector<std::string>{"abc"}));
  EXPECT_EQ(db.types[1].formatValue, -1);
  EXPECT_EQ(db.types[1].dataNameMode, 0);
  EXPECT_EQ(db.types[1].text(1, 0), "");
  EXPECT_EQ(db.types[2].dataNameMode, 3);
  EXPECT_TRUE(db.types[2].entryCount() == 0);
  EXPECT_EQ(db.types[3].formatValue, -5);
  EXPECT_EQ(db.types[3].dataNameMode, 10001);
  EXPECT_EQ(db.types[3].text(0, 0), "hi");

  const TypeDefinition& d = db.definitions[2];
  EXPECT_EQ(d.name, "type2");
  EXPECT_EQ(d.fieldNames, (std::vector<std::string>{"f0", "f1"}));
  EXPECT_EQ(namesOf(d.dataNames), (std::vector<std::string>{"data0"}));
  EXPECT_EQ(d.fieldSettings[99], 99);
  EXPECT_EQ(d.fieldTexts, (std::vector<std::string>{"t0", "t1"}));
  EXPECT_EQ(d.fieldTextLists[0], (std::vector<std::string>{"l0", "l1"}));
  EXPECT_TRUE(d.fieldTextLists[1].empty());
  EXPECT_EQ(d.fieldValueLists[0], (std::vector<int32_t>{9}));
  EXPECT_EQ(d.fieldDefaults, (std::vector<int32_t>{5, 6}));
}

TEST_F(DatabaseFilesTest, PlainFileWithASeedStillHasItsChecksumTested) {
  putDatabase(kUserDatabaseStem, handDat(0x21), handProject(4));
  Database db;
  EXPECT_EQ(loadDatabase(db, kUserDatabaseStem), 0);
  EXPECT_EQ(exits(), 1);
  EXPECT_TRUE(std::filesystem::exists(dataPath + kUserDatabaseStem + ".dat.broken"));
}

TEST_F(DatabaseFilesTest, WrongVersionByteGivesZeroSilently) {
  std::vector<uint8_t> dat = handDat();
  dat[10] = 0xC3;
  putDatabase(kUserDatabaseStem, dat, handProject(4));
  Database db;
  db.types.resize(2);
  EXPECT_EQ(loadDatabase(db, kUserDatabaseStem), 0);
  EXPECT_TRUE(quiet());
  EXPECT_EQ(db.types.size(), 2u);
}

TEST_F(DatabaseFilesTest, WrongTrailerKeepsTheTypesAndGivesEveryTypeADefinition) {
  std::vector<uint8_t> dat = handDat();
  dat.back() = 0x00;
  putDatabase(kUserDatabaseStem, dat, handProject(4));
  Database db;
  EXPECT_EQ(loadDatabase(db, kUserDatabaseStem), 0);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0], "MsgBox|Database file\nBasicData/DataBase\nmay be damaged, or its version may be too old.");
  EXPECT_EQ(db.types.size(), 4u);
  ASSERT_EQ(db.definitions.size(), 4u);
  EXPECT_EQ(db.definitions[0].dataNames.size(), 1u);
  EXPECT_EQ(getDatabaseInt(db, 0, 5, 0), 0);  // a default lookup stays inside the definitions
}

TEST_F(DatabaseFilesTest, TypesWithoutDefinitionsAreReportedAndGetFreshOnes) {
  putDatabase(kUserDatabaseStem, handDat(), handProject(2));
  Database db;
  EXPECT_EQ(loadDatabase(db, kUserDatabaseStem), 0);
  EXPECT_EQ(boxes().size(), 1u);
  ASSERT_EQ(db.definitions.size(), 4u);
  EXPECT_EQ(db.definitions[1].name, "type1");
  EXPECT_EQ(db.definitions[3].name, "");
  EXPECT_EQ(db.definitions[3].dataNames.size(), 1u);
}

TEST_F(DatabaseFilesTest, MissingFileIsFatal) {
  Database db;
  EXPECT_EQ(loadDatabase(db, kUserDatabaseStem), 0);
  EXPECT_EQ(databaseExits(), 1);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_NE(boxes()[0].find("Read Error|Failed to load a database file"), std::string::npos) << boxes()[0];
  EXPECT_NE(boxes()[0].find(dataPath + "BasicData/DataBase.dat"), std::string::npos);
}

TEST_F(DatabaseFilesTest, DamagedRecordsAreRefused) {
  struct Case {
    const char* name;
    std::vector<uint8_t> records;  // after T = 1
  };
  auto record = [](std::initializer_list<int32_t> values) {
    std::vector<uint8_t> f;
    for (int32_t v : values) le32(f, v);
    return f;
  };
  const Case cases[] = {
      {"more than 100 fields", record({101})},
      {"negative field count", record({-2, 0, -4})},
      {"kind naming a cell the entries lack", record({1, 1005, 1, 42})},
      {"cell-less entries without bound", record({1, 0, 2000000000})},
      {"entry count past the end", record({1, 1000, 1000000, 1})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CaughtMessages::get().clear();
    std::vector<uint8_t> dat = {0, 'K', 0, 0, 'O', 'V', 'U', 'A', 'M', 0, 0xC2};
    le32(dat, 1);
    dat.insert(dat.end(), c.records.begin(), c.records.end());
    dat.push_back(0xC2);
    putDatabase(kUserDatabaseStem, dat, handProject(1));
    Database db;
    EXPECT_EQ(loadDatabase(db, kUserDatabaseStem), 0);
    EXPECT_EQ(boxes().size(), 1u);
    EXPECT_TRUE(db.types.empty());
  }
}

TEST_F(DatabaseFilesTest, TruncatedFilesAtEveryLengthAreRefusedWithoutACrash) {
  Database written = richDatabase(kUserDatabase);
  DatabaseFileOptions options;
  std::vector<uint8_t> dat = buildDatabaseDat(written, options);
  std::vector<uint8_t> project = buildDatabaseProject(written, options);
  const std::string datName = std::string(kUserDatabaseStem) + ".dat";
  const std::string projectName = std::string(kUserDatabaseStem) + ".project";
  quickPut(projectName, project, project.size());
  for (size_t length = 0; length < dat.size(); ++length) {
    quickPut(datName, dat, length);
    Database db;
    ASSERT_EQ(loadDatabase(db, kUserDatabaseStem), 0) << length;
    ASSERT_EQ(db.definitions.size(), db.types.size()) << length;
  }
  quickPut(datName, dat, dat.size());
  for (size_t length = 0; length < project.size(); ++length) {
    quickPut(projectName, project, length);
    Database db;
    ASSERT_EQ(loadDatabase(db, kUserDatabaseStem), 0) << length;
    ASSERT_EQ(db.definitions.size(), 3u) << length;
  }
  EXPECT_EQ(databaseExits(), 0);
}

// A database of several chunks, parsed while its pieces come in: texts of
// many lengths put piece and chunk boundaries inside lengths and texts.
Database largeDatabase() {
  Database db;
  db.kind = kUserDatabase;
  for (int t = 0; t < 3; ++t) {
    std::vector<DemoEntry> entries;
    for (int e = 0; e < 1600; ++e) {
      DemoEntry entry{"Entry " + std::to_string(e), {e, -t, e * 7}, {}};
      entry.texts.push_back(std::string(static_cast<size_t>((e * 37 + t) % 2900), static_cast<char>('a' + e % 26)));
      entry.texts.push_back("名前 " + std::to_string(e));
      entries.push_back(std::move(entry));
    }
    addDatabaseType(db, "Type " + std::to_string(t), {"n0", "s0", "n1", "s1", "n2"}, {1000, 2000, 1001, 2001, 1002},
                    entries);
  }
  return db;
}

TEST_F(DatabaseFilesTest, ALargeFileParsedAsItComesInLoadsWholeOrNotAtAll) {
  const Database written = largeDatabase();
  for (const bool scrambled : {false, true}) {
    DatabaseFileOptions options;
    options.scrambled = scrambled;
    const std::vector<uint8_t> dat = buildDatabaseDat(written, options);
    ASSERT_GT(dat.size(), kDataFileThreadedFrom + kDataFileChunkBytes);
    const std::string datName = std::string(kUserDatabaseStem) + ".dat";
    quickPut(std::string(kUserDatabaseStem) + ".project", buildDatabaseProject(written, options), SIZE_MAX);
    for (const int helpers : {0, 3}) {
      setDataFileReadHelpers(helpers);
      quickPut(datName, dat, dat.size());
      Database db;
      db.kind = kUserDatabase;
      ASSERT_EQ(loadDatabase(db, kUserDatabaseStem), 1) << helpers;
      ASSERT_EQ(db.types.size(), written.types.size());
      for (size_t t = 0; t < db.types.size(); ++t) EXPECT_TRUE(db.types[t] == written.types[t]) << t;
      EXPECT_TRUE(quiet());
      // Cut inside a text of a later chunk, on a piece's edge, and one byte
      // short of the trailer.
      for (const size_t length : {kDataFileChunkBytes + 12345, 2 * kDataFileChunkBytes + kDataFilePieceBytes,
                                  dat.size() - 2}) {
        quickPut(datName, dat, length);
        Database cut;
        cut.kind = kUserDatabase;
        EXPECT_EQ(loadDatabase(cut, kUserDatabaseStem), 0) << helpers << " " << length;
        EXPECT_TRUE(cut.types.empty()) << length;
      }
      EXPECT_EQ(boxes().size(), 3u);
      CaughtMessages::get().clear();
    }
  }
  setDataFileReadHelpers(-1);
  EXPECT_EQ(databaseExits(), 0);
}

TEST_F(DatabaseFilesTest, LoadDatabasesReadsTheDemoAndAddsSpareSoundEntries) {
  for (bool scrambled : {false, true}) {
    SCOPED_TRACE(scrambled ? "scrambled" : "plain");
    std::string error;
    ASSERT_TRUE(addDemoDatabases(exeFolder, scrambled, &error)) << error;
    loadDatabases(false);
    buildDatabaseNameMaps();
    EXPECT_TRUE(quiet());
    EXPECT_EQ(systemDatabase.kind, kSystemDatabase);
    EXPECT_EQ(userDatabase.kind, kUserDatabase);
    EXPECT_EQ(changeableDatabase.kind, kChangeableDatabase);
    ASSERT_EQ(systemDatabase.typeCount(), 24);
    for (int t = 1; t <= 3; ++t) EXPECT_EQ(getDatabaseDataCount(systemDatabase, t), 11);
    EXPECT_EQ(systemDatabase.definitions[1].dataNames.size(), 11u);
    EXPECT_EQ(getDatabaseString(systemDatabase, 0, 0, 0), kDemoMapFile);
    EXPECT_EQ(getDatabaseInt(systemDatabase, 7, 0, 0), 0);
    EXPECT_EQ(getDatabaseInt(systemDatabase, 7, 0, 1), 3);
    EXPECT_EQ(getDatabaseDataCount(systemDatabase, 14), 100);
    EXPECT_EQ(getDatabaseDataCount(systemDatabase, 12), 13);
    EXPECT_EQ(getDatabaseString(systemDatabase, 10, 2, 0), "SystemFile/ChoiceCursor.png");
    EXPECT_EQ(getDatabaseString(userDatabase, 0, 1, 0), "Ether");
    EXPECT_EQ(changeableEntryCounts, (std::vector<int32_t>{2}));
    EXPECT_EQ(changeableFieldClasses, (std::vector<std::vector<int32_t>>{{2, 1, 1}}));
    EXPECT_EQ(changeableFieldDefaults, (std::vector<std::vector<int32_t>>{{0, 10, 1}}));
    EXPECT_EQ(systemDatabase.changeableDb, &changeableDatabase);

    changeableDatabase.types[0].numbers(0)[0] = 99;
    loadDatabases(true);
    EXPECT_EQ(changeableDatabase.types[0].numbers(0)[0], 99);
  }
}

// A load may take the databases from the reads before while their files
// stay as they were; a file changed since is read anew, even with its size
// and modification time as before, and what the running game changed in
// its databases never reaches the next load.
TEST_F(DatabaseFilesTest, ALoadSeesEveryChangedFileAndNoneOfTheGamesChanges) {
  std::string error;
  ASSERT_TRUE(addDemoDatabases(exeFolder, false, &error)) << error;
  ASSERT_TRUE(writeDatabaseFiles(dataPath, kUserDatabaseStem, smallDatabase(kUserDatabase, 3), {}, &error)) << error;
  struct Case {
    const char* name;
    bool rewrite;
    RewriteBy by;
    int32_t number;
    const char* entryName;  // as long as the one it replaces
  };
  const Case cases[] = {{"unchanged", false, RewriteBy::anotherProgram, 10, "Entry 1"},
                        {"another program", true, RewriteBy::anotherProgram, 11, "Entry X"},
                        {"this program", true, RewriteBy::thisProgram, 12, "Entry Y"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Database changed = smallDatabase(kUserDatabase, 3);
    changed.types[0].numbers(1)[0] = c.number;
    changed.definitions[0].dataNames.set(1, c.entryName);
    const std::string scratch = exeFolder + "Scratch/";
    ASSERT_TRUE(writeDatabaseFiles(scratch, kUserDatabaseStem, changed, {}, &error)) << error;
    // The files the loads below find were read whole some time ago.
    letFilesSettle();
    loadDatabases(false);
    for (const char* extension : {".dat", ".project"}) {
      if (!c.rewrite) break;
      std::vector<uint8_t> bytes;
      ASSERT_TRUE(kitReadWholeFile(scratch + kUserDatabaseStem + extension, bytes));
      ASSERT_NO_FATAL_FAILURE(rewriteKeepingTime(dataPath + kUserDatabaseStem + extension, bytes, c.by));
    }
    for (int load = 0; load < 3; ++load) {
      SCOPED_TRACE(load);
      loadDatabases(false);
      buildDatabaseNameMaps();
      EXPECT_EQ(getDatabaseInt(userDatabase, 0, 1, 0), c.number);
      EXPECT_EQ(getDatabaseString(userDatabase, 0, 1, 1), "text 1");
      EXPECT_EQ(getDatabaseDataName(userDatabase, 0, 1, 0), c.entryName);
      ASSERT_EQ(databaseDataNameMaps(kSelectUser).size(), 1u);
      EXPECT_EQ(databaseDataNameMaps(kSelectUser)[0].count(c.entryName), 1u);
      EXPECT_EQ(getDatabaseDataCount(systemDatabase, 1), 11);
      const std::string firstChangeable = getDatabaseDataName(changeableDatabase, 0, 0, 0);
      ASSERT_EQ(databaseDataNameMaps(kSelectChangeable).size(), 1u);
      EXPECT_EQ(databaseDataNameMaps(kSelectChangeable)[0][firstChangeable], 0);
      // The running game's own changes, which the next load undoes.
      setDatabaseInt(userDatabase, 0, 1, 0, -5);
      setDatabaseString(userDatabase, 0, 1, 1, "changed by the game");
      userDatabase.definitions[0].dataNames.set(1, "renamed");
      resizeDatabaseType(systemDatabase, 1, 2);
      ASSERT_TRUE(insertDatabaseEntries(0, 0, 1));
      // The entry command moves the names along; the maps are made anew.
      if (load == 0) shiftDatabaseNameIndices(kSelectChangeable, 0, 0, 1);
    }
  }
  EXPECT_TRUE(quiet());
}

TEST_F(DatabaseFilesTest, SoundTypeWithoutEntriesGetsNineAndAMissingOneIsReported) {
  Database system;
  system.kind = kSystemDatabase;
  addDatabaseType(system, "Maps", {"File"}, {2000}, {{"m", {}, {"a.mps"}}});
  addDatabaseType(system, "BGM", {"File"}, {2000}, {});
  std::string error;
  ASSERT_TRUE(writeDatabaseFiles(dataPath, kSystemDatabaseStem, system, {}, &error));
  ASSERT_TRUE(writeDatabaseFiles(dataPath, kUserDatabaseStem, makeDemoUserDatabase(), {}, &error));
  ASSERT_TRUE(writeDatabaseFiles(dataPath, kChangeableDatabaseStem, makeDemoChangeableDatabase(), {}, &error));
  loadDatabases(false);
  EXPECT_EQ(getDatabaseDataCount(systemDatabase, 1), 9);
  ASSERT_EQ(reportLines().size(), 2u);  // types 2 and 3 do not exist
  EXPECT_EQ(reportLines()[0][0], "Type 2 cannot be located in this DB. Confirm this is the correct DB.");
  EXPECT_EQ(reportLines()[0][1], "LOCATION");
  EXPECT_EQ(databaseAccessFailed, 0);
}

}  // namespace

namespace {

// An archive of the three databases as the data folder holds them, but the
// User Database's files taken from `userFolder`.
std::vector<uint8_t> packDatabasesWithUserFrom(const std::string& userFolder) {
  std::vector<ArchiveInputFile> members;
  for (const std::string& stem : {std::string(kUserDatabaseStem), std::string(kSystemDatabaseStem),
                                 std::string(kChangeableDatabaseStem)}) {
    for (const char* extension : {".dat", ".project"}) {
      ArchiveInputFile& member = members.emplace_back();
      member.path = stem + extension;
      const std::string from = (stem == kUserDatabaseStem ? userFolder : dataPath) + stem + extension;
      EXPECT_TRUE(kitReadWholeFile(from, member.bytes)) << from;
    }
  }
  return packArchive(members, ArchiveWriteOptions{});
}

// Archives switched on as every start leaves them, and off again.
void turnGameArchivesOn() {
  closeArchiveLayer();
  setArchiveGameFolder(exeFolder);
  setArchiveExtension("kova");
  setArchiveKeyString(nullptr);
  setArchivePriority(0);
  setUseArchives(1);
}

void turnGameArchivesOff() {
  setUseArchives(0);
  closeArchiveLayer();
  setArchiveExtension("");
  setArchiveGameFolder("");
}

}  // namespace

namespace {

// Every start switches the game's archives on, whether or not the game has
// any: while no archive lies along a database's path a load still takes it
// from the read before; once an archive there holds it (put by another
// program, so no write of this one gives it away), the load reads it anew
// through the archive.
TEST_F(DatabaseFilesTest, KeptReadsServeWithArchivesOnUntilAnArchiveLiesAlongThePath) {
  std::string error;
  ASSERT_TRUE(addDemoDatabases(exeFolder, false, &error)) << error;
  ASSERT_TRUE(writeDatabaseFiles(dataPath, kUserDatabaseStem, smallDatabase(kUserDatabase, 3), {}, &error)) << error;
  // The archive is made now: what this program writes later would give the
  // change away without it.
  Database changed = smallDatabase(kUserDatabase, 3);
  changed.types[0].numbers(1)[0] = 77;
  const std::string scratch = exeFolder + "Scratch/";
  ASSERT_TRUE(writeDatabaseFiles(scratch, kUserDatabaseStem, changed, {}, &error)) << error;
  const std::vector<uint8_t> archive = packDatabasesWithUserFrom(scratch);
  ASSERT_FALSE(HasFailure());
  turnGameArchivesOn();
  letFilesSettle();
  loadDatabases(false);
  const uint64_t parsed = changeableReadInputs().projectFilesParsed;
  loadDatabases(false);
  EXPECT_EQ(changeableReadInputs().projectFilesParsed, parsed) << "no archive anywhere: the kept reads serve";
  EXPECT_EQ(getDatabaseInt(userDatabase, 0, 1, 0), 10);

  std::ofstream(exeFolder + "Data.kova", std::ios::binary)
      .write(reinterpret_cast<const char*>(archive.data()), static_cast<std::streamsize>(archive.size()));
  loadDatabases(false);
  EXPECT_GT(changeableReadInputs().projectFilesParsed, parsed);
  EXPECT_EQ(getDatabaseInt(userDatabase, 0, 1, 0), 77) << "read through the archive";
  turnGameArchivesOff();
}

}  // namespace

namespace {

class CoarseFileTimesTest : public DatabaseFilesTest {
 protected:
  // Changes another program makes within one step of the file system's
  // clock after a load: a database rewritten with its size and
  // modification time kept, then, with the game's archives on, an archive
  // put along its path. Each load after a change sees it.
  void expectLoadsSeeChangesWithinOneStep() {
    std::string error;
    ASSERT_TRUE(addDemoDatabases(exeFolder, false, &error)) << error;
    ASSERT_TRUE(writeDatabaseFiles(dataPath, kUserDatabaseStem, smallDatabase(kUserDatabase, 3), {}, &error)) << error;
    Database changed = smallDatabase(kUserDatabase, 3);
    changed.types[0].numbers(1)[0] = 11;
    const std::string scratch = exeFolder + "Scratch/";
    ASSERT_TRUE(writeDatabaseFiles(scratch, kUserDatabaseStem, changed, {}, &error)) << error;
    changed.types[0].numbers(1)[0] = 77;
    ASSERT_TRUE(writeDatabaseFiles(scratch + "Packed/", kUserDatabaseStem, changed, {}, &error)) << error;
    const std::vector<uint8_t> archive = packDatabasesWithUserFrom(scratch + "Packed/");
    ASSERT_FALSE(HasFailure());
    letFilesSettle();
    loadDatabases(false);
    EXPECT_EQ(getDatabaseInt(userDatabase, 0, 1, 0), 10);

    for (const char* extension : {".dat", ".project"}) {
      std::vector<uint8_t> bytes;
      ASSERT_TRUE(kitReadWholeFile(scratch + kUserDatabaseStem + extension, bytes));
      ASSERT_NO_FATAL_FAILURE(rewriteKeepingTime(dataPath + kUserDatabaseStem + extension, bytes,
                                                 RewriteBy::anotherProgram));
    }
    loadDatabases(false);
    EXPECT_EQ(getDatabaseInt(userDatabase, 0, 1, 0), 11) << "rewritten by another program";

    turnGameArchivesOn();
    loadDatabases(false);
    EXPECT_EQ(getDatabaseInt(userDatabase, 0, 1, 0), 11) << "no archive yet";
    std::ofstream(exeFolder + "Data.kova", std::ios::binary)
        .write(reinterpret_cast<const char*>(archive.data()), static_cast<std::streamsize>(archive.size()));
    loadDatabases(false);
    EXPECT_EQ(getDatabaseInt(userDatabase, 0, 1, 0), 77) << "read through the archive put by another program";
    turnGameArchivesOff();
  }
};

// The same changes on any file system the tests run on, its times seen as
// a file system of coarse steps keeps them: a step far longer than the test
// (so every change falls in the step of the load before); and with a short
// one, kept reads serve again once their files lie a step in the past.
TEST_F(CoarseFileTimesTest, ALoadSeesChangesWithinOneStepOfAPlayedClock) {
  {
    PlayedFileTimeStep played(int64_t{1000} * 1'000'000'000);
    ASSERT_NO_FATAL_FAILURE(expectLoadsSeeChangesWithinOneStep());
  }
  std::filesystem::remove(exeFolder + "Data.kova");
  constexpr int64_t kStepMs = 300;
  PlayedFileTimeStep played(kStepMs * 1'000'000);
  std::string error;
  ASSERT_TRUE(writeDatabaseFiles(dataPath, kUserDatabaseStem, smallDatabase(kUserDatabase, 3), {}, &error)) << error;
  for (const char* stem : {kUserDatabaseStem, kSystemDatabaseStem, kChangeableDatabaseStem})
    for (const char* extension : {".dat", ".project"}) waitUntilSettled(dataPath + stem + extension);
  loadDatabases(false);
  const uint64_t settled = changeableReadInputs().projectFilesParsed;
  loadDatabases(false);
  EXPECT_EQ(changeableReadInputs().projectFilesParsed, settled) << "a step past the change: kept reads serve";
  EXPECT_EQ(getDatabaseInt(userDatabase, 0, 1, 0), 10);
  EXPECT_TRUE(quiet());
}

// The same changes on a real file system of whole seconds, made within the
// second the files were written in.
TEST_F(CoarseFileTimesTest, ALoadSeesChangesWithinTheSecondOnAWholeSecondFileSystem) {
  WholeSecondMount mount;
  if (!mount.skipReason().empty()) GTEST_SKIP() << mount.skipReason();
  exeFolder = mount.folder() + "Game/";
  dataPath = exeFolder + "Data/";
  std::filesystem::create_directories(dataPath + "BasicData");
  kitForgetPathCache();
  // From the start of a second, so the changes fall in the second of the
  // writes they follow.
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  std::this_thread::sleep_for(std::chrono::nanoseconds(1'000'000'000 - now.tv_nsec + 5'000'000));
  expectLoadsSeeChangesWithinOneStep();
  EXPECT_TRUE(quiet());
  kitForgetPathCache();
}

}  // namespace
