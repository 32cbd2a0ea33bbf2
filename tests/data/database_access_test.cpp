/*
 * Tests reading, writing and reshaping a database by type, data and field number, and the report
 * lines each failure leaves. The caught report lines and the `databaseAccessFailed` flag pile up
 * across calls, so tests clear them before each check that counts them. The reset, insert, remove
 * and copy calls take no database argument and act on the global `changeableDatabase`, so those
 * tests assign a small database to it first. In the cases shown, entry i's first number is ten
 * times i, the defaults are 7 and -3, and field 1 holds text.
 */
#include <gtest/gtest.h>

#include "database_test_support.h"

namespace {

class DatabaseAccessTest : public DatabaseTest {
 protected:
  // Checks that exactly one report was caught, that its lines equal `lines`, and that the
  // access-failed flag was set to 1.
  void expectReport(const std::vector<std::string>& lines) {
    ASSERT_EQ(reportLines().size(), 1u);
    EXPECT_EQ(reportLines()[0], lines);
    EXPECT_EQ(databaseAccessFailed, 1);
  }
};

// Each case is read twice, once as a number and once as text. On missing data the number read
// falls back to the field's default: data 5 on field 0 gives 7, and data -1 on field 2 gives -3.
// Field 40 has no default, so it gives 0. A text read of a number cell gives `kDatabaseErrorText`.
TEST_F(DatabaseAccessTest, CellReadsByNumberGiveTheReportsOfEachCase) {
  Database db = smallDatabase(kSystemDatabase, 3);
  struct Case {
    const char* name;
    int type, data, field;
    int32_t intResult;
    std::string textResult;
    std::vector<std::string> report;  // empty: no report
  };
  const std::string error = kDatabaseErrorText;
  // Type 0 has three fields: 0 and 2 hold numbers, 1 holds text. That is why the field-3 report
  // says "Max 3 kinds".
  const Case cases[] = {
      {"number cell", 0, 2, 0, 20, error, {}},
      {"second number cell", 0, 2, 2, -2, error, {}},
      {"text cell", 0, 1, 1, 0, "text 1", {}},
      {"type past the end", 0 + 1, 0, 0, 0, error,
       {"[System DB] Error: Reading type number 1, which does not exist", "LOCATION", ""}},
      {"negative type", -1, 0, 0, 0, error,
       {"[System DB] Error: Reading type number -1, which does not exist", "LOCATION", ""}},
      {"data past the end gives the field default", 0, 5, 0, 7, error,
       {"[System DB] Error: Reading type 0, data number 5, which does not exist", "LOCATION", ""}},
      {"negative data, second number default", 0, -1, 2, -3, error,
       {"[System DB] Error: Reading type 0, data number -1, which does not exist", "LOCATION", ""}},
      {"data past the end, field without a default", 0, 3, 40, 0, error,
       {"[System DB] Error: Reading type 0, data number 3, which does not exist", "LOCATION", ""}},
      {"field past the end", 0, 1, 3, 0, error,
       {"Error: Reading a field number that does not exist", "[System DB] Type 0 Data 1 Field 3(Max 3 kinds)",
        "LOCATION"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool asText : {false, true}) {
      // Cleared on every pass, because both the report lines and the failed flag keep whatever
      // earlier reads left.
      CaughtReports::get().lines.clear();
      databaseAccessFailed = 0;
      if (asText)
        EXPECT_EQ(getDatabaseString(db, c.type, c.data, c.field), c.textResult);
      else
        EXPECT_EQ(getDatabaseInt(db, c.type, c.data, c.field), c.intResult);
      // A case that should not fail must leave no report and keep the flag at 0.
      if (c.report.empty()) {
        EXPECT_TRUE(reportLines().empty());
        EXPECT_EQ(databaseAccessFailed, 0);
      } else {
        expectReport(c.report);
      }
    }
  }
}

// The report's first line starts with the kind's tag in English. After the switch to language 0,
// the same missing-type read gives the Japanese line instead.
TEST_F(DatabaseAccessTest, DatabaseNamesInReportsFollowTheKindAndLanguage) {
  const std::pair<int32_t, const char*> kinds[] = {
      {kUserDatabase, "[User DB]"}, {kChangeableDatabase, "[Variant DB]"}, {kSystemDatabase, "[System DB]"}};
  for (const auto& [kind, prefix] : kinds) {
    CaughtReports::get().lines.clear();
    Database db = smallDatabase(kind, 1);
    getDatabaseInt(db, 4, 0, 0);
    ASSERT_EQ(reportLines().size(), 1u);
    EXPECT_EQ(reportLines()[0][0].rfind(prefix, 0), 0u) << reportLines()[0][0];
  }
  currentLanguage = 0;
  CaughtReports::get().lines.clear();
  Database db = smallDatabase(kUserDatabase, 1);
  getDatabaseInt(db, 4, 0, 0);
  EXPECT_EQ(reportLines()[0][0], "【ユーザDB】エラー：存在しないタイプ番号 4 を読みに行っています");
}

// Every access, whether read or write, gives the same report. The writes still return true even
// though they report.
TEST_F(DatabaseAccessTest, ChangeableDatabaseWithoutTypesReportsEveryAccess) {
  Database db;  // kind 1, no types
  const std::vector<std::string> report = {
      "[DB Access Error] The target save data has no changeable DB!",
      "* Tips: Save data created from nothing with \"Write to Save Data\" does not hold a changeable DB", "LOCATION"};
  EXPECT_EQ(getDatabaseInt(db, 0, 0, 0), 0);
  expectReport(report);
  CaughtReports::get().lines.clear();
  EXPECT_EQ(getDatabaseString(db, 0, 0, 0), kDatabaseErrorText);
  expectReport(report);
  CaughtReports::get().lines.clear();
  EXPECT_TRUE(setDatabaseInt(db, 0, 0, 0, 5));
  expectReport(report);
  CaughtReports::get().lines.clear();
  EXPECT_TRUE(setDatabaseString(db, 0, 0, 0, "x"));
  expectReport(report);
}

// A write succeeds only into a cell of its own kind, since field 1 is text and fields 0 and 2 are
// numbers. Refused writes leave no report.
TEST_F(DatabaseAccessTest, WritesStoreOnlyIntoCellsOfTheirKind) {
  Database db = smallDatabase(kUserDatabase, 2);
  EXPECT_TRUE(setDatabaseInt(db, 0, 1, 2, -77));
  EXPECT_EQ(getDatabaseInt(db, 0, 1, 2), -77);
  EXPECT_TRUE(setDatabaseString(db, 0, 1, 1, "新しい"));
  EXPECT_EQ(getDatabaseString(db, 0, 1, 1), "新しい");
  EXPECT_FALSE(setDatabaseInt(db, 0, 1, 1, 5));
  EXPECT_FALSE(setDatabaseString(db, 0, 1, 0, "x"));
  EXPECT_FALSE(setDatabaseInt(db, 0, 2, 0, 5));  // no such entry: nothing written
  EXPECT_FALSE(setDatabaseInt(db, 3, 0, 0, 5));
  EXPECT_TRUE(reportLines().empty());

  // The pointer reaches the stored cell itself, so writing through it changes what later reads
  // return. It is null for a text field, for missing data and for a negative type.
  int32_t* cell = findDatabaseIntCell(db, 0, 1, 0);
  ASSERT_NE(cell, nullptr);
  *cell = 1234;
  EXPECT_EQ(getDatabaseInt(db, 0, 1, 0), 1234);
  EXPECT_EQ(findDatabaseIntCell(db, 0, 1, 1), nullptr);
  EXPECT_EQ(findDatabaseIntCell(db, 0, 9, 0), nullptr);
  EXPECT_EQ(findDatabaseIntCell(db, -1, 0, 0), nullptr);

  // The optional out-string is filled only from a text cell. A number cell leaves it as it was.
  std::string copy = "old";
  EXPECT_EQ(getDatabaseString(db, 0, 1, 1, &copy), "新しい");
  EXPECT_EQ(copy, "新しい");
  copy = "old";
  getDatabaseString(db, 0, 1, 0, &copy);
  EXPECT_EQ(copy, "old");
}

// Type 1 is added with one field but no entries, and its data count is -1, the same as a missing
// type. A missing type's field count is 0, not -1.
TEST_F(DatabaseAccessTest, CountsOfMissingAndEmptyTypes) {
  Database db = smallDatabase(kUserDatabase, 3);
  addDatabaseType(db, "none", {"a"}, {1000}, {});
  EXPECT_EQ(getDatabaseDataCount(db, 0), 3);
  EXPECT_EQ(getDatabaseDataCount(db, 1), -1);
  EXPECT_EQ(getDatabaseDataCount(db, 2), -1);
  EXPECT_EQ(getDatabaseDataCount(db, -1), -1);
  EXPECT_EQ(getDatabaseFieldCount(db, 0), 3);
  EXPECT_EQ(getDatabaseFieldCount(db, 5), 0);
}

// Growing from 3 to 5 gives entries 3 and 4 the defaults and adds empty names. Shrinking to 2 also
// cuts the names to 2. A negative size changes nothing and reports nothing. A missing type reports
// but does not set the failed flag.
TEST_F(DatabaseAccessTest, ResizeGivesNewEntriesTheDefaultsAndCutsNames) {
  Database db = smallDatabase(kUserDatabase, 3);
  resizeDatabaseType(db, 0, 5);
  ASSERT_EQ(db.types[0].entryCount(), 5u);
  EXPECT_EQ(db.types[0].entry(4).numbers, (std::vector<int32_t>{7, -3}));
  EXPECT_EQ(db.types[0].entry(4).strings, (std::vector<std::string>{""}));
  EXPECT_EQ(db.types[0].entry(2).numbers, (std::vector<int32_t>{20, -2}));
  EXPECT_EQ(namesOf(db.definitions[0].dataNames), (std::vector<std::string>{"Entry 0", "Entry 1", "Entry 2", "", ""}));
  resizeDatabaseType(db, 0, 2);
  EXPECT_EQ(db.types[0].entryCount(), 2u);
  EXPECT_EQ(db.definitions[0].dataNames.size(), 2u);
  EXPECT_TRUE(reportLines().empty());

  resizeDatabaseType(db, 0, -4);  // refused: nothing changes
  EXPECT_EQ(db.types[0].entryCount(), 2u);
  resizeDatabaseType(db, 1, 4);
  ASSERT_EQ(reportLines().size(), 1u);
  EXPECT_EQ(reportLines()[0],
            (std::vector<std::string>{"Type 1 cannot be located in this DB. Confirm this is the correct DB.",
                                      "LOCATION", ""}));
  EXPECT_EQ(databaseAccessFailed, 0);
}

// Growing appends one empty name for each added entry after whatever names already stand. For
// example, 5 names with 3 entries grown to 4 gives 6 names, and 1 name grown from 3 to 5 gives 3
// names. Shrinking leaves exactly `to` names, padding with empty ones when there were fewer.
TEST_F(DatabaseAccessTest, GrowingAddsOneNameForEachNewEntry) {
  struct Case {
    const char* what;
    std::vector<std::string> names;
    int to;
    std::vector<std::string> expected;
  } const cases[] = {
      // The file gave names for entries it does not hold: they stay, and
      // the new entries' names follow them.
      {"more names than entries", {"A", "B", "C", "D", "E"}, 4, {"A", "B", "C", "D", "E", ""}},
      {"fewer names than entries", {"A"}, 5, {"A", "", ""}},
      {"as many names as entries", {"A", "B", "C"}, 4, {"A", "B", "C", ""}},
      {"shrinking", {"A", "B", "C", "D", "E"}, 2, {"A", "B"}},
      {"shrinking below the names", {"A"}, 2, {"A", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Database db = smallDatabase(kUserDatabase, 3);
    db.definitions[0].dataNames.assign(c.names.begin(), c.names.end());
    resizeDatabaseType(db, 0, c.to);
    EXPECT_EQ(db.types[0].entryCount(), static_cast<size_t>(c.to));
    EXPECT_EQ(namesOf(db.definitions[0].dataNames), c.expected);
  }
}

// Entry 1 gets the defaults back while its neighbours keep their values. Data past the end is
// ignored without a report. A missing type and a negative data number each give one report, in the
// order called.
TEST_F(DatabaseAccessTest, ResetRestoresTheDefaultsOfOneEntry) {
  changeableDatabase = smallDatabase(kChangeableDatabase, 3);
  resetDatabaseEntry(0, 1);
  EXPECT_EQ(changeableDatabase.types[0].entry(1).numbers, (std::vector<int32_t>{7, -3}));
  EXPECT_EQ(changeableDatabase.types[0].entry(1).strings, (std::vector<std::string>{""}));
  EXPECT_EQ(changeableDatabase.types[0].entry(2).numbers, (std::vector<int32_t>{20, -2}));
  resetDatabaseEntry(0, 9);  // silently nothing
  EXPECT_TRUE(reportLines().empty());
  resetDatabaseEntry(4, -2);
  ASSERT_EQ(reportLines().size(), 2u);
  EXPECT_EQ(reportLines()[0][0], "DB initialization: Type number 4 to initialize does not exist");
  EXPECT_EQ(reportLines()[1][0], "DB initialization: Data number -2 to initialize is negative");
}

// Inserting 3 at 2 into 5 entries moves old entries 2 to 4 up to 5 to 7, so 20 lands at 5 and 40
// at 7. Entries 2 to 4 get the defaults and empty names.
TEST_F(DatabaseAccessTest, InsertMovesEntriesAndKeepsTheLimitForTheNewSize) {
  changeableDatabase = smallDatabase(kChangeableDatabase, 5);
  ASSERT_TRUE(insertDatabaseEntries(0, 2, 3));
  const DatabaseType& type = changeableDatabase.types[0];
  ASSERT_EQ(type.entryCount(), 8u);
  EXPECT_EQ(type.number(5, 0), 20);
  EXPECT_EQ(type.number(7, 0), 40);
  EXPECT_EQ(type.entry(3).numbers, (std::vector<int32_t>{7, -3}));
  EXPECT_EQ(changeableDatabase.definitions[0].dataNames[5], "Entry 2");
  EXPECT_EQ(changeableDatabase.definitions[0].dataNames[2], "");

  changeableDatabase = smallDatabase(kChangeableDatabase, 5);
  // A position past the end grows the type to position plus count: 9 + 3 = 12 entries, with names
  // to match.
  ASSERT_TRUE(insertDatabaseEntries(0, 9, 3));
  EXPECT_EQ(changeableDatabase.types[0].entryCount(), 12u);
  EXPECT_EQ(changeableDatabase.definitions[0].dataNames.size(), 12u);
  EXPECT_EQ(changeableDatabase.types[0].entry(11).numbers, (std::vector<int32_t>{7, -3}));

  // A negative position, a negative count or a missing type is refused without a report.
  EXPECT_FALSE(insertDatabaseEntries(0, -1, 1));
  EXPECT_FALSE(insertDatabaseEntries(0, 0, -1));
  EXPECT_FALSE(insertDatabaseEntries(3, 0, 1));
  EXPECT_TRUE(reportLines().empty());

  // At 9999 entries, adding 2 would pass the limit of 10000, so the insert is refused and the size
  // stays.
  resizeDatabaseType(changeableDatabase, 0, 9999);
  EXPECT_FALSE(insertDatabaseEntries(0, 0, 2));
  EXPECT_EQ(changeableDatabase.types[0].entryCount(), 9999u);
  // A far position would have grown the type to millions of entries first.
  changeableDatabase = smallDatabase(kChangeableDatabase, 5);
  CaughtReports::get().lines.clear();
  // Position 5000000 would need 5000001 entries. The insert is refused with a report before
  // anything grows.
  EXPECT_FALSE(insertDatabaseEntries(0, 5000000, 1));
  EXPECT_EQ(changeableDatabase.types[0].entryCount(), 5u);
  ASSERT_EQ(reportLines().size(), 1u);
  EXPECT_EQ(reportLines()[0][0],
            "DB operation: Inserting data into type 0 would pass the limit of 10000 entries; nothing was inserted");
  // Inserting 1 at 9999 reaches exactly 10000 entries, which the limit allows.
  EXPECT_TRUE(insertDatabaseEntries(0, 9999, 1));
  EXPECT_EQ(changeableDatabase.types[0].entryCount(), 10000u);
}

// Removing 2 at position 1 from 5 entries slides entries 3 and 4 down to 1 and 2, together with
// their names, and changes `databaseGeneration`. A count that runs past the end is cut there, so
// 100 at position 2 of 3 removes one entry.
TEST_F(DatabaseAccessTest, RemoveTakesEntriesAndTheirNamesTogether) {
  changeableDatabase = smallDatabase(kChangeableDatabase, 5);
  const uint32_t generation = databaseGeneration;
  ASSERT_TRUE(removeDatabaseEntries(0, 1, 2));
  EXPECT_NE(databaseGeneration, generation);
  const DatabaseType& type = changeableDatabase.types[0];
  ASSERT_EQ(type.entryCount(), 3u);
  EXPECT_EQ(type.number(1, 0), 30);
  EXPECT_EQ(namesOf(changeableDatabase.definitions[0].dataNames),
            (std::vector<std::string>{"Entry 0", "Entry 3", "Entry 4"}));
  ASSERT_TRUE(removeDatabaseEntries(0, 2, 100));  // cut at the end
  EXPECT_EQ(type.entryCount(), 2u);
  EXPECT_EQ(changeableDatabase.definitions[0].dataNames.size(), 2u);

  const Database before = changeableDatabase;
  // Each refused removal returns false and leaves every type exactly as it was.
  EXPECT_FALSE(removeDatabaseEntries(0, 2, 1));   // at the end
  EXPECT_FALSE(removeDatabaseEntries(0, -1, 1));
  EXPECT_FALSE(removeDatabaseEntries(0, 0, -1));
  EXPECT_FALSE(removeDatabaseEntries(1, 0, 1));   // no such type
  EXPECT_EQ(changeableDatabase.types, before.types);
}

// Copying entry 2 onto target 5 in 3 entries grows the type to 6. Entries 3 and 4 get the
// defaults, and the target's name stays empty. A missing source, a target of 10000, a negative
// target or a missing type is refused and changes nothing.
TEST_F(DatabaseAccessTest, CopyOverwritesOneEntryAndGrowsTheTypeToIt) {
  changeableDatabase = smallDatabase(kChangeableDatabase, 3);
  ASSERT_TRUE(copyDatabaseEntry(0, 5, 2));
  const DatabaseType& type = changeableDatabase.types[0];
  ASSERT_EQ(type.entryCount(), 6u);
  EXPECT_EQ(type.entry(5), type.entry(2));
  EXPECT_EQ(type.entry(4).numbers, (std::vector<int32_t>{7, -3}));
  EXPECT_EQ(changeableDatabase.definitions[0].dataNames[5], "");

  const Database before = changeableDatabase;
  EXPECT_FALSE(copyDatabaseEntry(0, 1, 6));       // no such source
  EXPECT_FALSE(copyDatabaseEntry(0, 10000, 0));   // target past the limit
  EXPECT_FALSE(copyDatabaseEntry(0, -1, 0));
  EXPECT_FALSE(copyDatabaseEntry(1, 0, 0));       // no such type
  EXPECT_EQ(changeableDatabase.types, before.types);
}

}  // namespace
