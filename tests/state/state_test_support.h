#pragma once
// A small game state made by code for the state tests: three databases, a
// few common events, a map with events, a hero with followers, and the
// reports the code under test makes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builder/database_writer.h"
#include "core/error_report.h"
#include "data/common_events.h"
#include "data/database_model.h"
#include "i18n/language.h"
#include "state/screen_state.h"
#include "state/system_state.h"
#include "state/variable_store.h"
#include "world/game_player.h"
#include "world/map_state.h"
#include "world/world_save_records.h"

struct Report {
  std::string line1, line2, line3;
};

inline std::vector<Report>& recordedReports() {
  static std::vector<Report> reports;
  return reports;
}

inline void recordReport(const std::string& a, const std::string& b, const std::string& c) {
  recordedReports().push_back({a, b, c});
}

// The first line of each report, for the tests that check only what it says.
inline std::vector<std::string> reportLines;
inline void collectReportLine(const std::string& line1, const std::string&, const std::string&) {
  reportLines.push_back(line1);
}

// System variable 0; system variable n is at kSysVar + n.
inline constexpr int32_t kSysVar = 9000000;

// Sizes of System Database types 14 (normal variables) to 23 (spare set 9).
inline std::vector<int> defaultSetSizes() { return {100, 5, 5, 5, 0, 0, 0, 0, 0, 0}; }

inline Database makeSystemDatabase(const std::vector<int>& setSizes, int typeCount = 24) {
  Database db;
  db.kind = kSystemDatabase;
  for (int t = 0; t < typeCount; ++t) {
    std::vector<DemoEntry> entries;
    const int count = t >= 14 && t < 24 && static_cast<size_t>(t - 14) < setSizes.size() ? setSizes[t - 14] : 2;
    for (int e = 0; e < count; ++e) entries.push_back({"", {t * 100 + e}, {"sys" + std::to_string(e)}});
    addDatabaseType(db, "type" + std::to_string(t), {"n", "t"}, {1000, 2000}, entries);
  }
  return db;
}

// The map these tests hold has no file: it always counts as loadable, and a
// load makes its events afresh from the definitions already held, as a map
// load would from the file.
inline bool heldMapLoadable(int32_t) { return true; }
inline bool reloadHeldMap(int32_t mapId) {
  mapState.mapId = mapId;
  destroyGameEvents(mapState.events);
  for (const MapEventData& definition : mapState.mapData.events) mapState.events.emplace_back(mapId, definition);
  return true;
}

class GameStateFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    savedLanguage_ = currentLanguage;
    currentLanguage = 0;
    savedLoader_ = savedMapLoader;
    savedMapLoader = &reloadHeldMap;
    savedCheck_ = savedMapCheck;
    savedMapCheck = &heldMapLoadable;
    recordedReports().clear();
    setErrorReportHook(&recordReport);

    commonEvents.assign(4, CommonEvent{});
    systemDatabase = makeSystemDatabase(defaultSetSizes());
    userDatabase = Database();
    userDatabase.kind = kUserDatabase;
    // Type 0: a number field, a text field and a field without a cell.
    addDatabaseType(userDatabase, "items", {"price", "name", "none"}, {1000, 2000, 0},
                    {{"a", {10}, {"alpha"}}, {"b", {20}, {"beta"}}});
    changeableDatabase = Database();
    changeableDatabase.kind = kChangeableDatabase;
    addDatabaseType(changeableDatabase, "party", {"hp", "title"}, {1000, 2000}, {{"x", {7}, {"hero"}}}, {55, 0});
    linkDatabases();

    systemState = SystemState();
    screenState = ScreenState();
    mapState = MapState();
    mapState.mapId = 3;
    for (int id : {1, 4, 9}) {
      MapEventData data;
      data.id = id;
      mapState.mapData.events.push_back(data);
      mapState.events.emplace_back().id = id;
    }
    player = Game_Player();
    variableStore = VariableStore();
  }

  void TearDown() override {
    setErrorReportHook(nullptr);
    savedMapLoader = savedLoader_;
    savedMapCheck = savedCheck_;
    currentLanguage = savedLanguage_;
    commonEvents.clear();
    systemDatabase = Database();
    userDatabase = Database();
    changeableDatabase = Database();
    mapState = MapState();
    player = Game_Player();
    variableStore = VariableStore();
    systemState = SystemState();
    screenState = ScreenState();
  }

  static std::vector<Report>& reports() { return recordedReports(); }

 private:
  int savedLanguage_ = 1;
  SavedMapLoader savedLoader_ = nullptr;
  SavedMapLoader savedCheck_ = nullptr;
};
