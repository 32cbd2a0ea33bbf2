/*
 * Tests the database text-file command (kCsv), which writes entries of a database type to a CSV
 * file under the game folder or reads them back into the database. The fixture fills type 0 with
 * entries whose text holds quotes and commas, so a written field must wrap the text and double its
 * quotes. `run` packs the direction and database selector into the option word through
 * `options()`. The tests cover row counts, round trips, growing a type on import, refused
 * arguments, paths that leave the game folder, and fields that are too long. Each refusal shows up
 * as exactly one entry in `reports()`.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/text_helpers.h"
#include "data/database_access.h"
#include "database_command_fixture.h"
#include "temporary_game_folder.h"

namespace {

using namespace script;
using namespace dbscript;

// Direction values placed in the option word: 0 reads a file into the database and 1 writes the
// database out to a file.
constexpr int32_t kReadFile = 0, kWriteFile = 1;

class DatabaseTextFileCommandTest : public DatabaseCommandTest {
 protected:
  // Entry i gets the numbers i and 100 + i and the text `row "i", quoted`, so entry 5 must appear
  // in the file as "row ""5"", quoted".
  void giveThings(Database& database, int count) {
    resizeDatabaseType(database, 0, count);
    for (int i = 0; i < count; ++i) {
      database.types[0].setEntry(static_cast<size_t>(i),
                                 DatabaseEntry{{i, 100 + i}, {"row \"" + std::to_string(i) + "\", quoted"}});
    }
  }
  // The numbers are type, first entry, 0, option word and entry count, and the path is the only
  // text. In these tests selector 0 acts on changeableDatabase and 2 on userDatabase.
  void run(int32_t direction, int32_t selector, int32_t type, int32_t data, int32_t count, const std::string& path) {
    runScript(ScriptBuilder().add(kCsv, {type, data, 0, options(0, 0, selector, direction), count}, {path}));
  }
  // Counts '\n' characters, so a header plus 15 rows, each ending in "\r\n", gives 16.
  static size_t lineCount(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

  // Gives each test its own game folder and a separate outside folder; paths handed to the command
  // are resolved against game().
  TemporaryGameFolder folder_;
};

TEST_F(DatabaseTextFileCommandTest, WritesOnlyEntriesThatExistIntoNewFolders) {
  giveThings(changeableDatabase, 20);
  // Of 20 entries, starting at 5 with a count of 100, only entries 5 to 19 exist, and the count
  // that runs past the end is not reported. The mixed '\\' and '/' separators both become folders
  // that the write creates.
  run(kWriteFile, 0, 0, 5, 100, "Sub\\New/things.csv");
  const std::string text = TemporaryGameFolder::read(folder_.game() / "Sub" / "New" / "things.csv");
  EXPECT_EQ(lineCount(text), 16u);  // the header and entries 5-19
  EXPECT_NE(text.find("\"row \"\"5\"\", quoted\""), std::string::npos);
  EXPECT_EQ(text.find("\"row \"\"4\"\""), std::string::npos);
  EXPECT_TRUE(reports().empty());
}

TEST_F(DatabaseTextFileCommandTest, ExportAndImportGiveTheEntriesBack) {
  giveThings(userDatabase, 6);
  // The copy is taken before the export so the blanked and re-imported type can be compared with
  // it.
  const DatabaseType original = userDatabase.types[0];
  run(kWriteFile, 2, 0, 0, 6, "things.csv");
  // Blanks both numbers and the text of every entry, so the import has to restore each field,
  // quotes included.
  for (size_t d = 0; d < original.entryCount(); ++d) userDatabase.types[0].setEntry(d, DatabaseEntry{{0, 0}, {""}});
  run(kReadFile, 2, 0, 0, 6, "things.csv");
  EXPECT_EQ(userDatabase.types[0], original);
  EXPECT_TRUE(reports().empty());
}

TEST_F(DatabaseTextFileCommandTest, ImportGrowsTheTypeFirst) {
  giveThings(changeableDatabase, 30);
  run(kWriteFile, 0, 0, 0, 30, "thirty.csv");
  // Shrinking to 10 entries forces growth: 30 rows read at start 5 need 35 entries, and the count
  // of 1000 is cut to the file's 30 rows.
  resizeDatabaseType(changeableDatabase, 0, 10);
  run(kReadFile, 0, 0, 5, 1000, "thirty.csv");
  ASSERT_EQ(thingCount(changeableDatabase), 35u);
  // Entry 4 lies below the start and keeps its own value. Entry 5 takes row 0, and entry 34 takes
  // row 29, which is {29, 129}.
  EXPECT_EQ(thing(changeableDatabase, 4).numbers[0], 4);
  EXPECT_EQ(thing(changeableDatabase, 5).numbers[0], 0);
  EXPECT_EQ(thing(changeableDatabase, 34).numbers, (std::vector<int32_t>{29, 129}));
  // A count below the file's rows reads only that many.
  changeableDatabase.types[0].numbers(1)[0] = 77;
  changeableDatabase.types[0].numbers(2)[0] = 88;
  // A count of 2 reads rows 0 and 1 into entries 0 and 1, so the 77 is overwritten with 1 while
  // entry 2 keeps its 88. The type does not shrink back.
  run(kReadFile, 0, 0, 0, 2, "thirty.csv");
  EXPECT_EQ(thing(changeableDatabase, 1).numbers[0], 1);
  EXPECT_EQ(thing(changeableDatabase, 2).numbers[0], 88);
  EXPECT_EQ(thingCount(changeableDatabase), 35u);
  EXPECT_TRUE(reports().empty());
}

TEST_F(DatabaseTextFileCommandTest, ImportPastTheEntryLimitIsRefused) {
  giveThings(changeableDatabase, 3);
  run(kWriteFile, 0, 0, 0, 3, "three.csv");
  const Database before = changeableDatabase;
  // Starting at 9'999 with 3 rows runs past the entry limit. The whole read is refused with one
  // report, and the type neither grows nor changes.
  run(kReadFile, 0, 0, 9'999, 3, "three.csv");
  EXPECT_EQ(reports().size(), 1u);
  EXPECT_EQ(changeableDatabase.types, before.types);
}

TEST_F(DatabaseTextFileCommandTest, NothingToDoAndBadArguments) {
  giveThings(changeableDatabase, 4);
  const Database before = changeableDatabase;
  run(kWriteFile, 0, 0, 0, 0, "none.csv");      // n = 0: silent
  run(kWriteFile, 0, 0, 4, 5, "past.csv");      // starts at the end: nothing
  EXPECT_TRUE(reports().empty());
  run(kWriteFile, 3, 0, 0, 5, "bad.csv");       // selector
  run(kWriteFile, 0, 7, 0, 5, "missing.csv");   // type past the end
  run(kReadFile, 0, 7, 0, 5, "missing.csv");
  run(kWriteFile, 0, 0, -2, 5, "negative.csv"); // reported, nothing written
  // The four reports come from selector 3, type 7 on write, type 7 on read, and the negative
  // start. The zero count and the start at the end stay silent.
  EXPECT_EQ(reports().size(), 4u);
  EXPECT_EQ(TemporaryGameFolder::entriesBelow(folder_.game()), 1u);  // only "Data"
  EXPECT_EQ(changeableDatabase.types, before.types);
}

// Escapes tried: a parent folder with either separator, the absolute outside path, a drive path, a
// directory symlink that points outside, and `Sub/../..`. Each must give one report on write and
// one on read.
TEST_F(DatabaseTextFileCommandTest, PathsOutsideTheGameFolderAreRefused) {
  giveThings(changeableDatabase, 2);
  std::filesystem::create_directory_symlink(folder_.outside(), folder_.game() / "link");
  // A readable file waits outside so that the read through "link" has something to import. The
  // report and the unchanged entry 0 show it was not taken.
  folder_.put(folder_.outside() / "in.csv", "\"a\",\"b\",\"c\",\r\n1,\"x\",2,\r\n");
  const std::string outside = folder_.outside().string();
  for (const std::string& path : {std::string("../outside/x.csv"), std::string("..\\outside\\x.csv"), outside + "/x.csv",
                                  std::string("C:/x.csv"), std::string("link/x.csv"), std::string("Sub/../../x.csv")}) {
    reports().clear();
    run(kWriteFile, 0, 0, 0, 2, path);
    run(kReadFile, 0, 0, 0, 2, path == "link/x.csv" ? "link/in.csv" : path);
    EXPECT_EQ(reports().size(), 2u) << path;
  }
  // The outside folder still holds only in.csv, so no write landed there.
  EXPECT_EQ(TemporaryGameFolder::entriesBelow(folder_.outside()), 1u);
  EXPECT_EQ(thing(changeableDatabase, 0).numbers[0], 0);
}

// A field longer than the longest text a command makes is refused as any
// database text write past it is: the cell keeps its text.
TEST_F(DatabaseTextFileCommandTest, AFieldPastTheTextLimitLeavesItsCell) {
  {
    // Opened in binary so the "\r\n" line ends stay as written. The middle field of the single row
    // is one byte longer than kMaxTextBytes.
    std::ofstream file(folder_.game() / "long.csv", std::ios::binary);
    file << "\"Count\",\"Label\",\"Score\",\r\n5,\"" << std::string(kMaxTextBytes + 1, 'x') << "\",6,\r\n";
  }
  run(kReadFile, 0, 0, 0, 1, "long.csv");
  // The cell keeps the text "C 0" it already had, and the report's first line names the 64 MB
  // limit.
  EXPECT_EQ(thing(changeableDatabase, 0).strings[0], "C 0");
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_NE(reports()[0].line1.find("64 MB"), std::string::npos) << reports()[0].line1;
}

}  // namespace
