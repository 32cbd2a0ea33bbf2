#pragma once
// Interpreter tests with small databases of known contents, the name maps
// built from them and the loaded entry counts of the Changeable Database.
//
// Every database has type 0 "Things": fields "Count" (number, default 7),
// "Label" (text) and "Score" (number, default -3), entries "Entry 0" ...
// holding Count 10 × i, Score -i and Label "<db> i". The Changeable
// Database's Things has 3 entries, the User Database's 4; type 1 "Empty"
// has no entries. The System Database's types 1 to 3 hold 15 entries each
// (sound lists: 5 own and 10 spare).

#include <string>
#include <vector>

#include "builder/database_writer.h"
#include "data/database_model.h"
#include "data/database_names.h"
#include "script_harness.h"

namespace dbscript {
inline constexpr int32_t kDatabase = 250;
inline constexpr int32_t kCsv = 251;
inline constexpr int32_t kEntries = 252;
inline constexpr int32_t kCountField = 0, kLabelField = 1, kScoreField = 2;

// Option word of the database commands.
constexpr int32_t options(int32_t mode, int32_t op, int32_t selector, int32_t direction, int32_t flags = 0) {
  return flags | mode | (op << 4) | (selector << 8) | (direction << 12);
}
constexpr int32_t cdb(int32_t type, int32_t data, int32_t field) {
  return 1'100'000'000 + type * 1'000'000 + data * 100 + field;
}
}  // namespace dbscript

class DatabaseCommandTest : public InterpreterTest {
 protected:
  void SetUp() override {
    InterpreterTest::SetUp();
    saved_ = {userDatabase, changeableDatabase, systemDatabase};
    savedCounts_ = changeableEntryCounts;
    changeableDatabase = makeDatabase(kChangeableDatabase, "C", 3);
    userDatabase = makeDatabase(kUserDatabase, "U", 4);
    systemDatabase = makeDatabase(kSystemDatabase, "S", 2);
    for (int t = 1; t <= 3; ++t) {
      std::vector<DemoEntry> sounds;
      for (int i = 0; i < 15; ++i) sounds.push_back({"Sound " + std::to_string(i), {}, {"s"}});
      addDatabaseType(systemDatabase, "Sounds" + std::to_string(t), {"File"}, {2000}, sounds);
    }
    changeableEntryCounts = {3, -1};
    buildDatabaseNameMaps();
  }
  void TearDown() override {
    userDatabase = saved_[0];
    changeableDatabase = saved_[1];
    systemDatabase = saved_[2];
    changeableEntryCounts = savedCounts_;
    buildDatabaseNameMaps();
    InterpreterTest::TearDown();
  }

  static Database makeDatabase(int32_t kind, const std::string& tag, int count) {
    Database database;
    database.kind = kind;
    std::vector<DemoEntry> entries;
    for (int i = 0; i < count; ++i)
      entries.push_back({"Entry " + std::to_string(i), {i * 10, -i}, {tag + " " + std::to_string(i)}});
    addDatabaseType(database, "Things", {"Count", "Label", "Score"}, {1000, 2000, 1001}, entries, {7, 0, -3});
    addDatabaseType(database, "Empty", {"Only"}, {1000}, {});
    return database;
  }

  static DatabaseEntry thing(const Database& database, int data) {
    return database.types[0].entry(static_cast<size_t>(data));
  }
  static size_t thingCount(const Database& database) { return database.types[0].entryCount(); }

 private:
  std::vector<Database> saved_;
  std::vector<int32_t> savedCounts_;
};
