// A load brings back the saved map from its file through the map change,
// and a save whose map can no longer be loaded is refused while it is still
// only a staged copy, with the running game whole.

#include <gtest/gtest.h>

#include <filesystem>

#include "../state/save_game_folder.h"
#include "../state/state_test_support.h"
#include "builder/demo_game.h"
#include "builder/map_writer.h"
#include "core/exit_status.h"
#include "data/data_messages.h"
#include "state/save_file_names.h"
#include "state/save_to_slot.h"
#include "world/map_change.h"
#include "world/map_with_events.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string>& dataMessages() {
  static std::vector<std::string> messages;
  return messages;
}

// What a refused load must leave alone.
struct RunningGame {
  std::vector<std::vector<int32_t>> variables = variableStore.variableSets;
  int32_t mapId = mapState.mapId;
  int32_t displayX = mapState.displayX;
  int32_t heroX = player.x;
  std::vector<std::pair<int32_t, int32_t>> events;
  RunningGame() {
    for (const Game_Event& event : mapState.events) events.emplace_back(event.id, event.x);
  }
  bool operator==(const RunningGame&) const = default;
};

class SavedMapLoadTest : public GameStateFixture {
 protected:
  void SetUp() override {
    GameStateFixture::SetUp();
    ASSERT_NO_FATAL_FAILURE(game_.prepare("kova_saved_map"));
    screenState.sceneState = 1;
    // These tests have map files: the real check and load.
    savedMapCheck = &checkSavedMap;
    savedMapLoader = &loadSavedMap;
    dataMessages().clear();
    setDataMessageHook([](const std::string& title, const std::string& text) {
      dataMessages().push_back(title + "|" + text);
    });
    // Map 0 reads, map 1's file is gone, map 2's file is not a map.
    Database maps;
    addDatabaseType(maps, "maps", {"file"}, {2000},
                    {{"", {}, {"MapData/A.mps"}}, {"", {}, {"MapData/Gone.mps"}}, {"", {}, {"MapData/Bad.mps"}}});
    systemDatabase.types[0] = maps.types[0];
    ASSERT_TRUE(writeGameFile(dataPath + "MapData/A.mps", buildMapFile(mapWithEvents(8, 6, {1, 2, 3}))));
    ASSERT_TRUE(writeGameFile(dataPath + "MapData/Bad.mps", std::vector<uint8_t>(64, 0x7F)));
    kitForgetPathCache();
  }
  void TearDown() override {
    setDataMessageHook(nullptr);
    game_.restore();
    GameStateFixture::TearDown();
  }

  std::string savePath(int slot) {
    std::string p;
    EXPECT_TRUE(saveFilePath(kDefaultSavePrefix, slot, p));
    return p;
  }

  SaveGameFolder game_;
};

TEST_F(SavedMapLoadTest, ASaveWhoseMapCannotBeLoadedIsRefusedWithTheRunningGameWhole) {
  struct Case {
    int32_t mapId;
    const char* why;
  } const cases[] = {{7, "no such map in the map settings"}, {1, "the map file is gone"}, {2, "the map file is damaged"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    mapState.mapId = c.mapId;
    variableStore.variableSets[0][5] = 1234;
    ASSERT_TRUE(saveToSlot(1, kDefaultSavePrefix));

    ASSERT_TRUE(changeMap(mapState, 0));
    mapState.events[1].x = 9;
    mapState.displayX = 64;
    player.x = 4;
    variableStore.variableSets[0][5] = 555;
    const RunningGame before;
    reports().clear();

    EXPECT_FALSE(loadSaveFile(saveManager, 1, true, false, kDefaultSavePrefix));
    EXPECT_TRUE(RunningGame() == before);
    EXPECT_EQ(screenState.sceneState, 1);
    EXPECT_EQ(screenState.stateReplaced, 0);
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_NE(reports()[0].line2.find("ID " + std::to_string(c.mapId)), std::string::npos) << reports()[0].line2;
    // The save is whole: it stays for a game whose map comes back.
    EXPECT_TRUE(fs::exists(savePath(1)));
    EXPECT_FALSE(fs::exists(savePath(1) + ".broken"));
  }
  EXPECT_FALSE(dataMessages().empty()) << "the map load names the file it could not read";
}

TEST_F(SavedMapLoadTest, ALoadBringsTheSavedMapBackThroughTheMapChange) {
  ASSERT_TRUE(changeMap(mapState, 0));
  mapState.events[2].x = 12;
  mapState.events[2].direction = 4;
  mapState.displayX = 96;
  ASSERT_TRUE(saveToSlot(2, kDefaultSavePrefix));

  // The running game moves on to no map at all.
  mapState = MapState();
  ASSERT_TRUE(loadSaveFile(saveManager, 2, true, false, kDefaultSavePrefix));
  EXPECT_EQ(screenState.sceneState, 1);
  EXPECT_EQ(mapState.mapId, 0);
  EXPECT_EQ(mapState.mapData.header.width, 8);
  EXPECT_EQ(mapState.displayX, 96);
  ASSERT_EQ(mapState.events.size(), 3u);
  EXPECT_EQ(mapState.events[2].x, 12);
  EXPECT_EQ(mapState.events[2].direction, 4);
  EXPECT_EQ(mapState.events[2].eventMapId, 0);
  // What only the map change makes: the name index of the loaded map.
  EXPECT_EQ(mapState.eventIdByName.at("event2"), 2);
  EXPECT_EQ(mapState.pageRefreshPending, 1);
}

// The check pass keeps the map it read, and the live read of the same map
// takes that one without reading the file again: a file damaged in between
// no longer matters. Without a checked map (or for another map) the live
// read reads the file itself.
TEST_F(SavedMapLoadTest, TheLiveReadTakesTheMapTheCheckRead) {
  ASSERT_TRUE(checkSavedMap(0));
  ASSERT_TRUE(writeGameFile(dataPath + "MapData/A.mps", std::vector<uint8_t>(64, 0x7F)));
  kitForgetPathCache();
  mapState = MapState();
  ASSERT_TRUE(loadSavedMap(0));
  EXPECT_EQ(mapState.mapId, 0);
  EXPECT_EQ(mapState.mapData.header.width, 8);
  EXPECT_EQ(mapState.events.size(), 3u);
  EXPECT_EQ(mapState.eventIdByName.at("event1"), 1);

  struct Case {
    const char* what;
    int32_t checked, loaded;
    const char* fileNow;  // map 0's file in the map settings at the live read
  } const cases[] = {{"the checked map is taken only once", -1, 0, "MapData/A.mps"},
                     {"a checked map is not taken for another", 0, 1, "MapData/A.mps"},
                     {"a later refused check drops the map checked before", 2, 0, "MapData/A.mps"},
                     {"settings naming another file since the check", 0, 0, "MapData/Bad.mps"}};
  ASSERT_TRUE(writeGameFile(dataPath + "MapData/A.mps", buildMapFile(mapWithEvents(8, 6, {1, 2, 3}))));
  kitForgetPathCache();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.checked >= 0) {
      ASSERT_TRUE(checkSavedMap(0));
    }
    if (c.checked == 2) {
      EXPECT_FALSE(checkSavedMap(2));
    }
    // Map 0's file is damaged now, map 1's gone: each live read fails.
    ASSERT_TRUE(writeGameFile(dataPath + "MapData/A.mps", std::vector<uint8_t>(64, 0x7F)));
    kitForgetPathCache();
    systemDatabase.types[0].setText(0, 0, c.fileNow);
    resetRunEnd();
    noteGameRunning();
    EXPECT_FALSE(loadSavedMap(c.loaded));
    EXPECT_EQ(screenState.sceneState, 1);
    // The game goes on: a later quit is a normal one.
    EXPECT_FALSE(mapFailureEndsScene());
    EXPECT_EQ(notedRunEnd(), kExitNormal);
    systemDatabase.types[0].setText(0, 0, "MapData/A.mps");
    ASSERT_TRUE(writeGameFile(dataPath + "MapData/A.mps", buildMapFile(mapWithEvents(8, 6, {1, 2, 3}))));
    kitForgetPathCache();
  }
  resetRunEnd();
}

// A map that cannot be read, whole or only its tiles, leaves the scene
// ended by that failure until it is withdrawn.
TEST_F(SavedMapLoadTest, AFailedMapReadEndsTheSceneUntilWithdrawn) {
  struct Case {
    const char* what;
    bool tilesOnly;
  } const cases[] = {{"the map change", false}, {"the reload of the tiles", true}};
  clearMapFailure();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(changeMap(mapState, 0));
    EXPECT_FALSE(mapFailureEndsScene());
    if (c.tilesOnly) {
      reloadMapTiles(mapState, 2);
    } else {
      EXPECT_FALSE(changeMap(mapState, 2));
    }
    EXPECT_EQ(screenState.sceneState, -1);
    EXPECT_TRUE(mapFailureEndsScene());
    clearMapFailure();
    screenState.sceneState = 1;
  }
}

}  // namespace
