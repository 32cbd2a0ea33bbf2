/*
 * Tests CSV export and import of one database type. buildDatabaseCsv and parseDatabaseCsv work on
 * strings, while writeDatabaseTextFile and readDatabaseTextFile work on files under exeFolder.
 * Export writes a UTF-8 byte-order mark, a header of quoted field names, then CRLF rows with bare
 * numbers and quoted texts, each value followed by a comma. Import skips the first line as a
 * header, stores values only when its last flag is true, and returns the row count either way.
 * Paths outside the game folder are refused with a single "Cannot find data file" report.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/text_encoding.h"
#include "data/database_text_files.h"
#include "database_test_support.h"

namespace {

class DatabaseTextFilesTest : public DatabaseTest {
 protected:
  // Both helpers use binary mode so CR, LF and byte-order-mark bytes compare exactly.
  std::string readFile(const std::string& relative) {
    std::ifstream in(exeFolder + relative, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  void writeFile(const std::string& relative, const std::string& text) {
    std::ofstream out(exeFolder + relative, std::ios::binary);
    out << text;
  }
};

// One number field holding 5 and one text field holding "a".
Database exampleDatabase() {
  Database db;
  db.kind = kUserDatabase;
  addDatabaseType(db, "T", {"Num", "Txt"}, {1000, 2000}, {{"e", {5}, {"a"}}});
  return db;
}

TEST_F(DatabaseTextFilesTest, ExportWritesTheExactBytes) {
  ASSERT_TRUE(writeDatabaseTextFile(exampleDatabase(), "out.csv", 0, 0, 1));
  // The byte-order mark, the header of quoted names, then the row 5,"a", each line ending with
  // CRLF.
  EXPECT_EQ(readFile("out.csv"), "\xEF\xBB\xBF\"Num\",\"Txt\",\r\n5,\"a\",\r\n");
}

TEST_F(DatabaseTextFilesTest, ExportThenImportRestoresTheTypeExactly) {
  Database db;
  db.kind = kChangeableDatabase;
  // The type mixes a field of kind 0 with the lowest int32, CRLF inside a text, commas, doubled
  // quotes and a text made only of quotes, all of which must survive the round trip.
  addDatabaseType(db, "混在", {"名前", "値", "なし", "説明"}, {2000, 1000, 0, 2001},
                  {{"", {-2147483647 - 1}, {"カンマ, と \"引用符\"", "一行目\r\n二行目\r\n"}},
                   {"", {42}, {"", "\"\""}},
                   {"", {0}, {"日本語テキスト", ",,,"}}});
  const Database original = db;
  // Writing into a folder that does not exist fails.
  ASSERT_TRUE(writeDatabaseTextFile(db, "Sub/types.csv", 0, 0, 3) == false);  // the folder does not exist
  std::filesystem::create_directories(exeFolder + "Sub");
  ASSERT_TRUE(writeDatabaseTextFile(db, "Sub/types.csv", 0, 0, 3));

  DatabaseType& changed = db.types[0];
  // Every cell is overwritten with 9 or "changed", so a later restore can be seen.
  for (size_t d = 0; d < changed.entryCount(); ++d) {
    std::fill_n(changed.numbers(d), changed.numberCells(), 9);
    for (size_t i = 0; i < static_cast<size_t>(changed.textCells()); ++i) changed.setText(d, i, "changed");
  }
  // With storing off, all 3 rows are counted but nothing changes.
  EXPECT_EQ(readDatabaseTextFile(db, "Sub/types.csv", 0, 0, 100, false), 3);
  EXPECT_NE(db.types, original.types);
  EXPECT_EQ(readDatabaseTextFile(db, "Sub/types.csv", 0, 0, 100, true), 3);
  EXPECT_EQ(db.types, original.types);
  EXPECT_TRUE(reportLines().empty());
}

TEST_F(DatabaseTextFilesTest, PathsOutsideTheGameFolderAreRefused) {
  const Database db = exampleDatabase();
  Database target = exampleDatabase();
  // The paths are a parent, an absolute path, one that climbs after descending, a drive-relative
  // path, and an empty path.
  for (const char* path : {"../out.csv", "/tmp/out.csv", "a/../../out.csv", "C:out.csv", ""}) {
    SCOPED_TRACE(path);
    CaughtReports::get().lines.clear();
    EXPECT_FALSE(writeDatabaseTextFile(db, path, 0, 0, 1));
    EXPECT_EQ(readDatabaseTextFile(target, path, 0, 0, 1, true), 0);
    ASSERT_EQ(reportLines().size(), 1u);
    EXPECT_EQ(reportLines()[0],
              (std::vector<std::string>{"Read Error", std::string("Cannot find data file ") + path, "LOCATION"}));
  }
  // Nothing may have been written above the test folder.
  EXPECT_FALSE(std::filesystem::exists(folder_.parent_path() / "out.csv"));
}

TEST_F(DatabaseTextFilesTest, MissingTypesAreRefusedWithoutTouchingMemory) {
  Database db = exampleDatabase();
  // Types 3 and -1 do not exist, so both writes fail.
  EXPECT_FALSE(writeDatabaseTextFile(db, "x.csv", 3, 0, 1));
  EXPECT_FALSE(writeDatabaseTextFile(db, "x.csv", -1, 0, 1));
  std::string out;
  EXPECT_FALSE(buildDatabaseCsv(db, out, 1, 0, 1));
  EXPECT_TRUE(out.empty());
  const std::string text = "h\n1,\"x\",\n2,\"y\",\n";
  // A missing type index still counts both rows but stores nothing.
  EXPECT_EQ(parseDatabaseCsv(db, text, 5, 0, 10, true), 2);
  EXPECT_EQ(parseDatabaseCsv(db, text, -1, -4, 10, true), 2);
  EXPECT_EQ(parseDatabaseCsv(db, text, 0, 0, 10, true), 2);  // row 1 has no entry: not stored
  // Only row 0 is stored, and the entry count stays at 1.
  EXPECT_EQ(getDatabaseInt(db, 0, 0, 0), 1);
  EXPECT_EQ(db.types[0].entryCount(), 1u);
}

TEST_F(DatabaseTextFilesTest, ExportOfMissingEntriesCarriesTheFallbacks) {
  std::string out;
  ASSERT_TRUE(buildDatabaseCsv(exampleDatabase(), out, 0, 0, 2));
  // The missing entry 1 is exported as 0 and "<<ERROR>>", and two reports are raised.
  EXPECT_EQ(out, "\xEF\xBB\xBF\"Num\",\"Txt\",\r\n5,\"a\",\r\n0,\"<<ERROR>>\",\r\n");
  EXPECT_EQ(reportLines().size(), 2u);
}

// rows is the expected return value. numbers and texts are the expected values of entries 0 and 1
// after the parse, where "-" means the text was never written.
struct ParseCase {
  const char* name;
  std::string text;
  int maxRows;
  int32_t rows;
  std::vector<int32_t> numbers;   // field 0 of entries 0, 1
  std::vector<std::string> texts;  // field 1 of entries 0, 1
};

TEST_F(DatabaseTextFilesTest, ParsingFollowsTheFieldStates) {
  const std::string bom = "\xEF\xBB\xBF";
  const ParseCase cases[] = {
      {"doubled quote and line feed inside quotes", "h\n1,\"a\"\"b\nc\",\n", 10, 1, {1, 0}, {"a\"b\r\nc", "-"}},
      {"empty unquoted fields store 0 and empty text", "h\n,,\n", 10, 1, {0, 0}, {"", "-"}},
      {"empty last field before the line feed stores nothing", "h\n3,\n", 10, 1, {3, 0}, {"-", "-"}},
      {"extra values are ignored", "h\n4,\"x\",5,\"y\"\n", 10, 1, {4, 0}, {"x", "-"}},
      {"fewer values leave the rest", "h\n6\n", 10, 1, {6, 0}, {"-", "-"}},
      {"atoi reading", "h\n  -12abc,\"t\"\n+7,\n", 10, 2, {-12, 7}, {"t", "-"}},
      {"values past 32 bits are clamped", "h\n99999999999,\n", 10, 1, {2147483647, 0}, {"-", "-"}},
      {"no line feed is all header", "1,\"a\",", 10, 1, {0, 0}, {"-", "-"}},
      {"row limit", "h\n1,\n2,\n3,\n", 2, 2, {1, 2}, {"-", "-"}},
      {"final row without line feed is counted, its bare field not stored", "h\n1,\"a\",\n2", 10, 2, {1, 0},
       {"a", "-"}},
      {"a byte-order mark means UTF-8", bom + "h\n1,\"\xE3\x81\x82\",\n", 10, 1, {1, 0}, {"あ", "-"}},
      {"an embedded block is kept whole", "h\n1,\"a\x01\x03\x05,\"\"b\",\n", 10, 1, {1, 0},
       {std::string("a\x01\x03\x05,\"b"), "-"}},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.name);
    Database db;
    db.kind = kUserDatabase;
    // Both entries start at 0 and "-", so each case shows exactly which cells the parse wrote.
    addDatabaseType(db, "T", {"N", "S"}, {1000, 2000}, {{"", {0}, {"-"}}, {"", {0}, {"-"}}});
    EXPECT_EQ(parseDatabaseCsv(db, c.text, 0, 0, c.maxRows, true), c.rows);
    for (int d = 0; d < 2; ++d) {
      EXPECT_EQ(getDatabaseInt(db, 0, d, 0), c.numbers[static_cast<size_t>(d)]) << d;
      EXPECT_EQ(getDatabaseString(db, 0, d, 1), c.texts[static_cast<size_t>(d)]) << d;
    }
  }
}

TEST_F(DatabaseTextFilesTest, CodePageFilesAreConverted) {
  const std::string shiftJis = utf8ToCodePage("日本語", "jpn_jpn.932");
  // These bytes are not valid UTF-8 and carry no byte-order mark, so the reader has to convert
  // them.
  ASSERT_FALSE(isValidUtf8(shiftJis.c_str()));
  Database db = exampleDatabase();
  writeFile("sjis.csv", "h\r\n8,\"" + shiftJis + "\",\r\n");
  EXPECT_EQ(readDatabaseTextFile(db, "sjis.csv", 0, 0, 5, true), 1);
  EXPECT_EQ(getDatabaseString(db, 0, 0, 1), "日本語");
  EXPECT_EQ(getDatabaseInt(db, 0, 0, 0), 8);
}

TEST_F(DatabaseTextFilesTest, EmbeddedBlocksThatWouldNotMoveForwardStopTheRead) {
  Database db = exampleDatabase();
  // Three entries, so the rows after the bad block have somewhere to go.
  resizeDatabaseType(db, 0, 3);
  for (char length : {'\xFF', '\x80'}) {
    CaughtReports::get().lines.clear();
    writeFile("bad.csv", std::string("h\n1,\"a\",\n2,\"b") + '\x01' + length + "c\",\n3,\n");
    // Only the first row is stored before the bad block stops the read, and a single report names
    // the file.
    EXPECT_EQ(readDatabaseTextFile(db, "bad.csv", 0, 0, 10, true), 1);
    EXPECT_EQ(getDatabaseInt(db, 0, 0, 0), 1);
    ASSERT_EQ(reportLines().size(), 1u);
    EXPECT_EQ(reportLines()[0][0], "Data file bad.csv holds an embedded block with a bad length");
    CsvParseError error = CsvParseError::none;
    // The error is reported through the out parameter even when storing is off.
    parseDatabaseCsv(db, std::string("h\n\x01") + length, 0, 0, 10, false, &error);
    EXPECT_EQ(error, CsvParseError::badEmbeddedBlock);
  }
  // A block running past the end of the text is cut there.
  EXPECT_EQ(parseDatabaseCsv(db, "h\n\"\x01\x7F", 0, 0, 10, true), 1);
}

TEST_F(DatabaseTextFilesTest, CountingAndStoringAgreeForExportedFiles) {
  Database db = smallDatabase(kUserDatabase, 12);
  std::string text;
  ASSERT_TRUE(buildDatabaseCsv(db, text, 0, 0, 12));
  // Counting and storing give the same 12 rows, and a row limit of 5 caps the count at 5.
  EXPECT_EQ(parseDatabaseCsv(db, text, 0, 0, 100, false), 12);
  EXPECT_EQ(parseDatabaseCsv(db, text, 0, 0, 100, true), 12);
  EXPECT_EQ(parseDatabaseCsv(db, text, 0, 0, 5, false), 5);
}

TEST_F(DatabaseTextFilesTest, TruncatedFilesAtEveryLengthParseWithoutACrash) {
  Database db;
  addDatabaseType(db, "T", {"N", "S"}, {1000, 2000}, {{"", {0}, {"-"}}, {"", {0}, {"-"}}});
  // The text holds a byte-order mark, an embedded block, a doubled quote, CRLF inside quotes and
  // an unquoted text, so the prefixes cut through each of them.
  const std::string text = "\xEF\xBB\xBF\"N\",\"S\",\r\n1,\"a\x01\x04\x02xy\"\"b\r\nc\",\r\n2,x\r\n";
  for (size_t length = 0; length <= text.size(); ++length) {
    for (bool store : {false, true}) parseDatabaseCsv(db, text.substr(0, length), 0, 0, 10, store);
  }
  // No prefix, in either mode, changes the number of entries.
  EXPECT_EQ(db.types[0].entryCount(), 2u);
}

}  // namespace
