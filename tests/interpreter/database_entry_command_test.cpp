/*
 * Tests the entries command on the Changeable Database, which inserts, removes and copies entries
 * of one type. Each test checks entry counts, the Count field of each entry, the name-to-index map
 * and the reports raised. The fixture's giveThings fills type 0 with numbered entries and rebuilds
 * the name maps, and run builds a one-command script whose options carry the selector and the
 * operation.
 */
#include <gtest/gtest.h>

#include <string>

#include "data/database_access.h"
#include "database_command_fixture.h"

namespace {

using namespace script;
using namespace dbscript;

// Operation codes passed as the last argument of options(), picking what the entries command does.
constexpr int32_t kInsertEntry = 0, kRemoveEntry = 1, kCopyEntry = 2;

class DatabaseEntryCommandTest : public DatabaseCommandTest {
 protected:
  // Type 0 of the Changeable Database gets `count` entries "Entry i" with
  // Count i.
  void giveThings(int count) {
    resizeDatabaseType(changeableDatabase, 0, count);
    for (int i = 0; i < count; ++i) {
      changeableDatabase.types[0].numbers(static_cast<size_t>(i))[0] = i;
      changeableDatabase.definitions[0].dataNames.set(static_cast<size_t>(i), "Entry " + std::to_string(i));
    }
    // Rebuilt after the names are set so that dataIndexOf finds them.
    buildDatabaseNameMaps();
  }
  int32_t countAt(int data) { return thing(changeableDatabase, data).numbers[0]; }
  // The tests expect -1 here for a name that no entry of type 0 has.
  int dataIndexOf(const std::string& name) { return databaseDataNameMap(0, 0)->at(name); }
  // For insert and remove, x is how many entries; for copy, x is the source entry. Selector 0 is
  // the Changeable Database.
  void run(int32_t operation, int32_t type, int32_t data, int32_t x, int32_t selector = 0) {
    runScript(ScriptBuilder().add(kEntries, {type, data, 0, options(0, 0, selector, operation), x}));
  }
};

TEST_F(DatabaseEntryCommandTest, InsertMovesLaterEntriesAndTheirNames) {
  giveThings(4);
  const uint32_t generation = databaseGeneration;
  // With 4 entries, inserting 5 at index 2 keeps 0 and 1, makes fresh entries 2 to 6, and moves
  // old entries 2 and 3 to 7 and 8, for 9 in all.
  run(kInsertEntry, 0, 2, 5);
  ASSERT_EQ(thingCount(changeableDatabase), 9u);
  EXPECT_EQ(countAt(1), 1);
  EXPECT_EQ(countAt(2), 7);  // a fresh entry holds the defaults
  EXPECT_EQ(countAt(6), 7);
  EXPECT_EQ(countAt(7), 2);
  EXPECT_EQ(countAt(8), 3);
  EXPECT_EQ(dataIndexOf("Entry 1"), 1);
  EXPECT_EQ(dataIndexOf("Entry 3"), 8);
  EXPECT_EQ(changeableDatabase.definitions[0].dataNames.size(), 9u);
  // A change of shape must move databaseGeneration.
  EXPECT_NE(databaseGeneration, generation);
  EXPECT_TRUE(reports().empty());
}

TEST_F(DatabaseEntryCommandTest, InsertStopsAtTenThousandEntries) {
  giveThings(9998);
  // 9998 plus 5 is clamped to 10000, so only entries 0 and 1 are fresh and old entry 0 (Count 0)
  // now sits at 2.
  run(kInsertEntry, 0, 0, 5);
  EXPECT_EQ(thingCount(changeableDatabase), 10000u);
  EXPECT_EQ(countAt(2), 0);
  run(kInsertEntry, 0, 0, 1);
  EXPECT_EQ(thingCount(changeableDatabase), 10000u);
  // Into a type without entries: at most ten thousand.
  run(kInsertEntry, 1, 0, 20000);
  EXPECT_EQ(changeableDatabase.types[1].entryCount(), 10000u);
}

TEST_F(DatabaseEntryCommandTest, InsertPastTheEndGrowsTheTypeFirst) {
  giveThings(3);
  // Index 6 is past 3 entries, so the type first grows to 6 (entries 3 to 5 get defaults) and then
  // 2 are inserted at 6, giving 8.
  run(kInsertEntry, 0, 6, 2);
  ASSERT_EQ(thingCount(changeableDatabase), 8u);
  EXPECT_EQ(countAt(2), 2);
  EXPECT_EQ(countAt(5), 7);
  EXPECT_EQ(countAt(6), 7);
}

TEST_F(DatabaseEntryCommandTest, RemoveCutsAtTheEndAndForgetsRemovedNames) {
  giveThings(8);
  // Only entries 6 and 7 exist from 6 on, so removing 10 leaves 6.
  run(kRemoveEntry, 0, 6, 10);
  EXPECT_EQ(thingCount(changeableDatabase), 6u);
  EXPECT_EQ(dataIndexOf("Entry 6"), -1);
  EXPECT_EQ(dataIndexOf("Entry 7"), -1);
  EXPECT_EQ(dataIndexOf("Entry 5"), 5);

  // Removing entries 1 and 2 of 6 moves old entry 3, with its name, down to index 1.
  run(kRemoveEntry, 0, 1, 2);
  ASSERT_EQ(thingCount(changeableDatabase), 4u);
  EXPECT_EQ(countAt(1), 3);
  EXPECT_EQ(dataIndexOf("Entry 3"), 1);
  EXPECT_EQ(dataIndexOf("Entry 1"), -1);
  EXPECT_EQ(changeableDatabase.definitions[0].dataNames[1], "Entry 3");
  EXPECT_TRUE(reports().empty());
}

TEST_F(DatabaseEntryCommandTest, RemovalsThatNameNothingChangeNothing) {
  giveThings(4);
  const Database before = changeableDatabase;
  run(kRemoveEntry, 0, 4, 1);  // D equal to the count
  run(kRemoveEntry, 0, 1, 0);
  run(kRemoveEntry, 0, 1, -3);
  run(kRemoveEntry, 1, 0, 1);  // a type without entries
  EXPECT_EQ(changeableDatabase.types, before.types);
  EXPECT_TRUE(reports().empty());
}

TEST_F(DatabaseEntryCommandTest, CopyGrowsTheTypeAndCopiesEveryCell) {
  giveThings(5);
  changeableDatabase.types[0].setText(0, 0, "first");
  // Target 20 is past 5 entries, so entries 5 to 19 are made with defaults before entry 0 is
  // copied into 20.
  run(kCopyEntry, 0, 20, 0);
  ASSERT_EQ(thingCount(changeableDatabase), 21u);
  EXPECT_EQ(thing(changeableDatabase, 20), thing(changeableDatabase, 0));
  for (int d = 5; d < 20; ++d) EXPECT_EQ(countAt(d), 7) << d;
  EXPECT_EQ(dataIndexOf("Entry 4"), 4);  // names stay
  run(kCopyEntry, 0, 1, -4);             // a negative source is entry 0
  EXPECT_EQ(thing(changeableDatabase, 1).strings[0], "first");
  EXPECT_TRUE(reports().empty());
}

// Refusals touch nothing; each is reported.
TEST_F(DatabaseEntryCommandTest, RefusalsReportAndChangeNothing) {
  giveThings(5);
  struct Case {
    const char* what;
    int32_t operation, type, data, x, selector;
    // Every refusal gives one report except the negative copy target, which gives two.
    size_t reportCount;
  };
  const Case cases[] = {
      {"insert, System Database", kInsertEntry, 0, 0, 1, 1, 1},
      {"remove, User Database", kRemoveEntry, 0, 0, 1, 2, 1},
      {"insert, type past the end", kInsertEntry, 2, 0, 3, 0, 1},
      {"remove, type past the end", kRemoveEntry, 50, 0, 3, 0, 1},
      {"copy, type past the end", kCopyEntry, 2, 0, 0, 0, 1},
      {"insert, negative type", kInsertEntry, -1, 0, 3, 0, 1},
      {"insert, negative data", kInsertEntry, 0, -1, 3, 0, 1},
      {"copy, source past the end", kCopyEntry, 0, 1, 5, 0, 1},
      {"copy, target past ten thousand", kCopyEntry, 0, 10'000, 0, 0, 1},
      {"copy, negative target", kCopyEntry, 0, -2, 0, 0, 2},
  };
  for (const Case& c : cases) {
    reports().clear();
    const Database before = changeableDatabase;
    // The type is read from variable 1 at run time.
    variable(1) = c.type;
    runScript(ScriptBuilder().add(kEntries, {var(1), c.data, 0, options(0, 0, c.selector, c.operation), c.x}));
    EXPECT_EQ(reports().size(), c.reportCount) << c.what;
    EXPECT_EQ(changeableDatabase.types, before.types) << c.what;
    EXPECT_EQ(changeableDatabase.definitions, before.definitions) << c.what;
  }
}

TEST_F(DatabaseEntryCommandTest, TypeAndDataByName) {
  giveThings(4);
  // Type and entry come from the strings "Things" and "Entry 1", not the literal 9s. Entry 1 is
  // removed, and old entry 2 (Count 2) moves to index 1.
  runScript(ScriptBuilder().add(kEntries, {9, 9, 0, options(0, 0, 0, kRemoveEntry, 0x30000), 1},
                                {"", "Things", "Entry 1", ""}));
  EXPECT_EQ(thingCount(changeableDatabase), 3u);
  EXPECT_EQ(countAt(1), 2);
  // No entry is named "Gone", so nothing is inserted and one report is raised.
  runScript(ScriptBuilder().add(kEntries, {0, 0, 0, options(0, 0, 0, kInsertEntry, 0x20000), 1}, {"", "", "Gone", ""}));
  EXPECT_EQ(thingCount(changeableDatabase), 3u);
  EXPECT_EQ(reports().size(), 1u);
}

}  // namespace
