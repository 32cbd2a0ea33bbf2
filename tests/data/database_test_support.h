#pragma once
// Set-up shared by the database tests: the data-file test folder, every
// report caught with all three lines, the fatal stop of a missing database
// file caught instead of ending the run, and small database builders.

#include <string>
#include <vector>

#include "builder/database_writer.h"
#include "data/database_access.h"
#include "data/database_files.h"
#include "data/database_model.h"
#include "data/database_names.h"
#include "data_test_support.h"

// A list of entry names as a plain list of texts, for comparing.
inline std::vector<std::string> namesOf(const DatabaseNameList& names) { return {names.begin(), names.end()}; }

struct CaughtReports {
  std::vector<std::vector<std::string>> lines;  // each report's three lines
  int databaseExits = 0;
  static CaughtReports& get() {
    static CaughtReports caught;
    return caught;
  }
};

class DatabaseTest : public DataFileTest {
 protected:
  void SetUp() override {
    DataFileTest::SetUp();
    CaughtReports::get() = CaughtReports{};
    setErrorReportHook([](const std::string& a, const std::string& b, const std::string& c) {
      CaughtReports::get().lines.push_back({a, b, c});
      CaughtMessages::get().reports.push_back(a);
    });
    setDatabaseExitHook([](int) { ++CaughtReports::get().databaseExits; });
    setDatabaseLocationSource([] { return std::string("LOCATION"); });
    databaseAccessFailed = 0;
    savedSystem_ = systemDatabase;
    savedUser_ = userDatabase;
    savedChangeable_ = changeableDatabase;
  }
  void TearDown() override {
    setDatabaseExitHook(nullptr);
    setDatabaseLocationSource(nullptr);
    systemDatabase = savedSystem_;
    userDatabase = savedUser_;
    changeableDatabase = savedChangeable_;
    changeableFileFormat = DatabaseFileFormat{};
    DataFileTest::TearDown();
  }

  const std::vector<std::vector<std::string>>& reportLines() { return CaughtReports::get().lines; }
  int databaseExits() { return CaughtReports::get().databaseExits; }

 private:
  Database savedSystem_, savedUser_, savedChangeable_;
};

// A database of one type with kinds [number, text, number] ("Count",
// "Label", "Score"; defaults 7, 0, -3) and the given entries.
inline Database smallDatabase(int32_t kind, int entryCount) {
  Database db;
  db.kind = kind;
  std::vector<DemoEntry> entries;
  for (int i = 0; i < entryCount; ++i)
    entries.push_back({"Entry " + std::to_string(i), {i * 10, -i}, {"text " + std::to_string(i)}});
  addDatabaseType(db, "Things", {"Count", "Label", "Score"}, {1000, 2000, 1001}, entries, {7, 0, -3});
  return db;
}
