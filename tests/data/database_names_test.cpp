/*
 * Tests how type, field and entry names are looked up and mapped to indices. The fixture builds
 * System, User and Changeable databases with 3, 2 and 4 entries and links them. Each test then
 * adds types or sets dataNameMode before calling the lookups. Lookups by number give "X NoData"
 * for indices out of range, and two types that borrow each other's names give "X LoopError".
 * buildDatabaseNameMaps fills maps from each name to its lowest index; shiftDatabaseNameIndices
 * moves those indices, and the next build remakes the maps from the names.
 */
#include <gtest/gtest.h>

#include "database_test_support.h"

namespace {

class DatabaseNamesTest : public DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    // The entry counts 3, 2 and 4 differ, so a map size such as the User type's 2 shows which
    // database a map came from.
    systemDatabase = smallDatabase(kSystemDatabase, 3);
    userDatabase = smallDatabase(kUserDatabase, 2);
    changeableDatabase = smallDatabase(kChangeableDatabase, 4);
    linkDatabases();
  }
};

TEST_F(DatabaseNamesTest, NamesByNumber) {
  EXPECT_EQ(getDatabaseTypeName(systemDatabase, 0), "Things");
  // Type 1, field 3 and entry 3 all lie past the single type's bounds, and type -1 is negative;
  // each gives "X NoData", not an empty string.
  EXPECT_EQ(getDatabaseTypeName(systemDatabase, 1), "X NoData");
  EXPECT_EQ(getDatabaseFieldName(systemDatabase, 0, 2), "Score");
  EXPECT_EQ(getDatabaseFieldName(systemDatabase, 0, 3), "X NoData");
  EXPECT_EQ(getDatabaseFieldName(systemDatabase, -1, 0), "X NoData");
  EXPECT_EQ(getDatabaseDataName(systemDatabase, 0, 2), "Entry 2");
  EXPECT_EQ(getDatabaseDataName(systemDatabase, 0, 3), "X NoData");
}

TEST_F(DatabaseNamesTest, NameModes) {
  Database& db = userDatabase;
  // The entry is given as {name, numbers, texts}; its name is empty, so with mode 1 the expected
  // name "first text" can only come from its first text.
  addDatabaseType(db, "By first text", {"Label"}, {2000}, {{"", {}, {"first text"}}});
  db.types[1].dataNameMode = 1;
  addDatabaseType(db, "Follows", {"v"}, {1000}, {{"", {}, {}}, {"", {}, {}}});
  db.types[2].dataNameMode = 2;
  addDatabaseType(db, "From System 0", {"v"}, {1000}, {{"", {}, {}}, {"", {}, {}}, {"", {}, {}}, {"", {}, {}}});
  db.types[3].dataNameMode = 10000;
  EXPECT_EQ(getDatabaseDataName(db, 1, 0), "first text");
  EXPECT_EQ(getDatabaseDataName(db, 2, 1), "X NoData");  // type 1 has one data name
  db.definitions[1].dataNames.resize(3);
  EXPECT_EQ(getDatabaseDataName(db, 1, 2), "");  // a name without its entry
  // Type 2's entry 0 reads "first text", which is the name type 1 gives its entry 0.
  EXPECT_EQ(getDatabaseDataName(db, 2, 0), "first text");
  // Entry 2 reads "Entry 2", the name the System fixture gives its entry 2; entry 3 lies past
  // System's three entries.
  EXPECT_EQ(getDatabaseDataName(db, 3, 2), "Entry 2");
  EXPECT_EQ(getDatabaseDataName(db, 3, 3), "X NoData");
  // With the link cleared, mode 20000 yields an empty name rather than "X NoData".
  db.userDb = nullptr;
  db.types[3].dataNameMode = 20000;
  EXPECT_EQ(getDatabaseDataName(db, 3, 0), "");

  // Two types naming each other's entries.
  systemDatabase.types[0].dataNameMode = 20000;
  // Each type now takes its names from the other, so the lookup ends with "X LoopError".
  userDatabase.systemDb = &systemDatabase;
  userDatabase.types[0].dataNameMode = 10000;
  EXPECT_EQ(getDatabaseDataName(systemDatabase, 0, 1), "X LoopError");
}

TEST_F(DatabaseNamesTest, NameMapsGiveTheLowestIndexAndShiftAfterInserts) {
  addDatabaseType(changeableDatabase, "Things", {"a"}, {1000}, {{"Entry 0", {}, {}}});
  // "Entry 1" now stands at indices 1 and 3, and the map must give 1.
  changeableDatabase.definitions[0].dataNames.set(3, "Entry 1");
  buildDatabaseNameMaps();
  // The fixture's "Things" is type 0 and the one just added is type 1; the repeated name maps to
  // 0.
  EXPECT_EQ(databaseTypeNameMaps[kSelectChangeable].at("Things"), 0);
  EXPECT_EQ(databaseDataNameMap(kSelectChangeable, 0)->at("Entry 1"), 1);
  EXPECT_EQ(databaseFieldNameMaps[kSelectSystem][0].at("Score"), 2);
  EXPECT_EQ(databaseDataNameMap(kSelectUser, 0)->size(), 2u);
  EXPECT_EQ(systemDatabase.changeableDb, &changeableDatabase);

  DatabaseNameMap& map = *databaseDataNameMap(kSelectSystem, 0);
  map = {{"a", 0}, {"b", 1}, {"c", 2}, {"d", 4}};
  // Indices at or past 2 move by 3: c goes from 2 to 5 and d from 4 to 7, while a and b stay below
  // the start and keep their values.
  shiftDatabaseNameIndices(kSelectSystem, 0, 2, 3);
  EXPECT_EQ(map, (DatabaseNameMap{{"a", 0}, {"b", 1}, {"c", 5}, {"d", 7}}));
  map = {{"a", 0}, {"b", 1}, {"c", 2}, {"d", 3}};
  // A negative shift of 2 from index 1 sets the indices inside [1, 3) to -1, so b and c both
  // become -1. Later ones move down, so d goes from 3 to 1.
  shiftDatabaseNameIndices(kSelectSystem, 0, 1, -2);
  EXPECT_EQ(map, (DatabaseNameMap{{"a", 0}, {"b", -1}, {"c", -1}, {"d", 1}}));
  shiftDatabaseNameIndices(kSelectSystem, 9, 0, 1);  // no such type: nothing
}

// Maps kept from the last build must not outlive a change of the names,
// nor a change made to the maps themselves.
TEST_F(DatabaseNamesTest, ARebuildFollowsEveryChangeSinceTheLastBuild) {
  // Holds the index the next added type will take.
  const size_t t = static_cast<size_t>(changeableDatabase.typeCount());
  addDatabaseType(changeableDatabase, "Things", {"a", "b"}, {1000, 1001},
                  {{"A", {}, {}}, {"B", {}, {}}, {"C", {}, {}}});
  TypeDefinition& names = changeableDatabase.definitions[t];
  const auto dataMap = [t] { return *databaseDataNameMap(kSelectChangeable, static_cast<int>(t)); };
  buildDatabaseNameMaps();
  ASSERT_EQ(dataMap(), (DatabaseNameMap{{"A", 0}, {"B", 1}, {"C", 2}}));
  // A second build with nothing changed gives the same map.
  buildDatabaseNameMaps();
  EXPECT_EQ(dataMap(), (DatabaseNameMap{{"A", 0}, {"B", 1}, {"C", 2}}));

  names.dataNames.set(1, "D");
  buildDatabaseNameMaps();
  EXPECT_EQ(dataMap(), (DatabaseNameMap{{"A", 0}, {"D", 1}, {"C", 2}}));

  names.dataNames.set(0, "C");
  names.dataNames.set(2, "A");
  buildDatabaseNameMaps();
  EXPECT_EQ(dataMap(), (DatabaseNameMap{{"C", 0}, {"D", 1}, {"A", 2}}));

  names.dataNames.set(2, "C");  // now a repeat of the first
  buildDatabaseNameMaps();
  // "C" now stands at 0 and 2, and only the lowest index is kept.
  EXPECT_EQ(dataMap(), (DatabaseNameMap{{"C", 0}, {"D", 1}}));
  names.dataNames.set(0, "A");  // the repeat becomes the only one
  buildDatabaseNameMaps();
  // Once entry 0 is renamed, "C" is left only at index 2, and the map again finds it there.
  EXPECT_EQ(dataMap(), (DatabaseNameMap{{"A", 0}, {"D", 1}, {"C", 2}}));

  // The shift sets A to -1 and moves the others down; the build that follows discards this and
  // remakes the map from the names.
  shiftDatabaseNameIndices(kSelectChangeable, static_cast<int>(t), 0, -1);
  buildDatabaseNameMaps();
  EXPECT_EQ(dataMap(), (DatabaseNameMap{{"A", 0}, {"D", 1}, {"C", 2}}));
  (*databaseDataNameMap(kSelectChangeable, static_cast<int>(t)))["Extra"] = 5;
  // The build drops the "Extra" key added by hand.
  buildDatabaseNameMaps();
  EXPECT_EQ(dataMap(), (DatabaseNameMap{{"A", 0}, {"D", 1}, {"C", 2}}));
  (*databaseDataNameMap(kSelectChangeable, static_cast<int>(t)))["C"] = 0;
  // The build restores "C" to 2 after it was set to 0 by hand.
  buildDatabaseNameMaps();
  EXPECT_EQ(dataMap(), (DatabaseNameMap{{"A", 0}, {"D", 1}, {"C", 2}}));

  // Both fields are now named "a", so only index 0 is kept for it.
  changeableDatabase.definitions[t].fieldNames[1] = "a";
  buildDatabaseNameMaps();
  EXPECT_EQ(databaseFieldNameMaps[kSelectChangeable][t], (DatabaseNameMap{{"a", 0}}));
}

// A map of entry names is made when first used, yet it holds the names as
// they stood at the build: a text or a name changed since (by a script)
// is found by its new name only after the next build, as when every map
// was made at the build.
TEST_F(DatabaseNamesTest, AMapMadeAtItsFirstUseHoldsTheNamesOfTheLastBuild) {
  Database& user = userDatabase;
  addDatabaseType(user, "By first text", {"Label"}, {2000}, {{"", {}, {"first"}}, {"", {}, {"second"}}});
  user.types[1].dataNameMode = 1;
  addDatabaseType(user, "Follows", {"v"}, {1000}, {{"", {}, {}}, {"", {}, {}}});
  user.types[2].dataNameMode = 2;
  systemDatabase.types[0].dataNameMode = 20001;  // the names of User type 1
  buildDatabaseNameMaps();

  // Both changes come after the build and before any map is used.
  user.types[1].setText(0, 0, "changed");
  user.definitions[0].dataNames.set(1, "Renamed");
  const DatabaseNameMap byText{{"first", 0}, {"second", 1}};
  // The map gives "Entry 1", not "Renamed", and the texts from the build, not "changed".
  EXPECT_EQ(*databaseDataNameMap(kSelectUser, 0), (DatabaseNameMap{{"Entry 0", 0}, {"Entry 1", 1}}));
  EXPECT_EQ(*databaseDataNameMap(kSelectUser, 1), byText);
  // Type 2 follows type 1, so it gets the same text-based map.
  EXPECT_EQ(*databaseDataNameMap(kSelectUser, 2), byText);
  // Entry 2 has no name in the type it borrows from.
  shiftDatabaseNameIndices(kSelectSystem, 0, 1, 1);
  // The map is taken from the User type, which has two entries, so System entry 2 was "X NoData".
  // The shift from 1 by +1 moves it to 3 and moves "second" to 2.
  EXPECT_EQ(*databaseDataNameMap(kSelectSystem, 0), (DatabaseNameMap{{"first", 0}, {"second", 2}, {"X NoData", 3}}));
  // A type past the User database's three types, a negative type, and selector 3 each give
  // nullptr.
  EXPECT_EQ(databaseDataNameMap(kSelectUser, 3), nullptr);
  EXPECT_EQ(databaseDataNameMap(kSelectUser, -1), nullptr);
  EXPECT_EQ(databaseDataNameMap(3, 0), nullptr);

  // Built again before one was used, the maps take the newer names.
  buildDatabaseNameMaps();
  // The text changes between builds, and no map is used until after the second build.
  user.types[1].setText(1, 0, "later");
  buildDatabaseNameMaps();
  const DatabaseNameMap changed{{"changed", 0}, {"later", 1}};
  EXPECT_EQ(*databaseDataNameMap(kSelectUser, 0), (DatabaseNameMap{{"Entry 0", 0}, {"Renamed", 1}}));
  EXPECT_EQ(*databaseDataNameMap(kSelectUser, 2), changed);
  // databaseDataNameMaps returns the whole list, and its entry for type 1 matches what the
  // single-map lookup gives.
  EXPECT_EQ(databaseDataNameMaps(kSelectUser)[1], changed);

  // A reload with fewer types leaves no map for those gone.
  user.types.resize(1);
  // Both lists are cut, so the build sees only type 0.
  user.definitions.resize(1);
  buildDatabaseNameMaps();
  EXPECT_EQ(databaseDataNameMap(kSelectUser, 1), nullptr);
  EXPECT_EQ(databaseDataNameMaps(kSelectUser).size(), 1u);
}

// Three types named Twice, Other, Twice, each with fields F G F G and entries B A B A C. Each name
// must map to its first index: A to 1, B to 0, C to 4.
TEST_F(DatabaseNamesTest, RepeatedNamesOfTypesFieldsAndEntriesMapToTheirLowestIndex) {
  const size_t first = static_cast<size_t>(changeableDatabase.typeCount());
  for (int copy = 0; copy < 3; ++copy)
    addDatabaseType(changeableDatabase, copy == 1 ? "Other" : "Twice", {"F", "G", "F", "G"}, {1000, 1001, 1002, 1003},
                    {{"B", {}, {}}, {"A", {}, {}}, {"B", {}, {}}, {"A", {}, {}}, {"C", {}, {}}});
  buildDatabaseNameMaps();
  const auto& types = databaseTypeNameMaps[kSelectChangeable];
  // The second "Twice", at first + 2, is ignored in favour of the first.
  EXPECT_EQ(types.at("Twice"), static_cast<int>(first));
  EXPECT_EQ(types.at("Other"), static_cast<int>(first) + 1);
  for (size_t t = first; t < first + 3; ++t) {
    EXPECT_EQ(*databaseDataNameMap(kSelectChangeable, static_cast<int>(t)),
              (DatabaseNameMap{{"A", 1}, {"B", 0}, {"C", 4}}));
    EXPECT_EQ(databaseFieldNameMaps[kSelectChangeable][t], (DatabaseNameMap{{"F", 0}, {"G", 1}}));
  }
}

}  // namespace
