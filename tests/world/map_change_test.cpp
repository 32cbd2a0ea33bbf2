// The map change and the hero's transfer, on map files made by code: the
// camera placed on the hero, the map's settings (loop, panorama, tileset),
// events by name, the parallel entries, a failing file and the test-play
// reload.

#include <gtest/gtest.h>

#include "builder/database_writer.h"
#include "builder/demo_game.h"
#include "builder/map_writer.h"
#include "core/screen_geometry.h"
#include "data/common_events.h"
#include "data/data_test_support.h"
#include "data/database_files.h"
#include "data/database_model.h"
#include "state/screen_state.h"
#include "state/system_state.h"
#include "world/game_player.h"
#include "world/map_change.h"
#include "world/map_scene.h"
#include "world/map_state.h"

namespace {

// Map settings as System Database type 0 holds them: file, BGM, BGS, loop
// mode, panorama number, two fields unused here, panorama text.
struct MapSettings {
  std::string file{};
  // Loop mode as stored in the maps entry. The tests below show 1 looping horizontally and 2
  // vertically.
  int32_t loop = 0;
  int32_t panorama = -2;  // leaves the panorama alone
  std::string panoramaText{};
};

MapData mapOf(int32_t width, int32_t height, std::vector<MapEventData> events = {}) {
  MapData map;
  map.header.width = width;
  map.header.height = height;
  resetLayers(map);
  map.events = std::move(events);
  return map;
}

MapEventData eventNamed(int32_t id, const std::string& name, int32_t x = 0, int32_t y = 0) {
  MapEventData event;
  event.id = id;
  event.name = name;
  event.x = x;
  event.y = y;
  return event;
}

// The tests write process-wide globals. SetUp saves the system database, screen and system states
// and the common events, and TearDown puts them back. mapState and player are reset at both ends.
// The 640 x 480 screen, scale 1 and 32-pixel tiles set here are what the camera numbers below are
// worked from.
class MapChangeTest : public DataFileTest {
 protected:
  void SetUp() override {
    DataFileTest::SetUp();
    savedSystemDatabase_ = systemDatabase;
    savedScreenState_ = screenState;
    savedSystemState_ = systemState;
    savedCommonEvents_ = commonEvents;
    screenWidth = 640;
    screenHeight = 480;
    screenScale = 1;
    tileSize = 32;
    systemState = SystemState();
    screenState = ScreenState();
    // Scene state 1 is the running scene. The tests detect a failed load by it turning to -1.
    screenState.sceneState = 1;
    mapState = MapState();
    player = Game_Player();
    commonEvents.assign(1, CommonEvent{});
    // The common event list and resizeCommonEvents are kept at the same count, here and in
    // TearDown.
    resizeCommonEvents(1);
  }
  void TearDown() override {
    systemDatabase = savedSystemDatabase_;
    screenState = savedScreenState_;
    systemState = savedSystemState_;
    commonEvents = savedCommonEvents_;
    resizeCommonEvents(static_cast<int>(commonEvents.size()));
    mapState = MapState();
    player = Game_Player();
    DataFileTest::TearDown();
  }

  // Builds a fresh system database with a single "maps" type whose entry index is the map id. Each
  // entry takes BGM and BGS -2, the map's loop and panorama numbers, two zeros, and the strings
  // file and panorama text.
  void setMaps(const std::vector<MapSettings>& maps) {
    systemDatabase = Database();
    systemDatabase.kind = kSystemDatabase;
    std::vector<DemoEntry> entries;
    for (const MapSettings& map : maps)
      entries.push_back({"", {-2, -2, map.loop, map.panorama, 0, 0}, {map.file, map.panoramaText}});
    addDatabaseType(systemDatabase, "maps", {"file", "bgm", "bgs", "loop", "panorama", "a", "b", "text"},
                    {2000, 1000, 1001, 1002, 1003, 1004, 1005, 2001}, entries);
  }

  // One map, id 0, written to "MapData/A.mps".
  void useOneMap(const MapData& map, MapSettings settings = {}) {
    // The file name is always overwritten, so a caller's settings only choose loop and panorama.
    settings.file = "MapData/A.mps";
    putDataFile(settings.file, buildMapFile(map));
    setMaps({settings});
  }

  // Fills the same request fields a script would fill, then runs the transfer. The tests check
  // that the request flag is cleared afterwards.
  void transfer(int32_t mapId, int32_t x, int32_t y) {
    screenState.transferRequested = 1;
    screenState.transferMapId = mapId;
    screenState.transferX = x;
    screenState.transferY = y;
    transferMap(scene_);
  }

  MapScene scene_;

 private:
  Database savedSystemDatabase_;
  ScreenState savedScreenState_;
  SystemState savedSystemState_;
  std::vector<CommonEvent> savedCommonEvents_;
};

// The logical screen is 640 x 480 with 32-pixel tiles; origins are in
// quarter pixels.
TEST_F(MapChangeTest, TheCameraCentresOnTheHeroInsideTheMapUnlessItLoops) {
  // The expected origins follow (2 * targetX + 2) * 32 - 2 * (640 + 2 * correctionX), held between
  // 0 and width * 128 - 2560 unless the map loops. The middle case gives 202 * 32 - 1280 = 5184.
  // The right edge gives 11456, which a plain map holds at 100 * 128 - 2560 = 10240. A correction
  // of 16 gives 6464 - 1344 = 5120.
  struct Case {
    const char* what;
    int32_t width;
    int32_t loop;
    int32_t targetX;  // half tiles
    int32_t correctionX;
    int32_t expectedX;
  } const cases[] = {
      {"narrow map", 10, 0, 4, 0, 0},
      {"narrow looping map", 10, 1, 4, 0, -960},
      {"middle of a wide map", 100, 0, 100, 0, 5184},
      {"left edge", 100, 0, 0, 0, 0},
      {"right edge", 100, 0, 198, 0, 10240},
      {"right edge, looping", 100, 1, 198, 0, 11456},
      {"moved by the correction", 100, 0, 100, 16, 5120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    useOneMap(mapOf(c.width, 15), {.loop = c.loop});
    // The horizontal correction is read from system value 131.
    systemState.systemValue131 = c.correctionX;
    // No map is loaded before, so map 0 is a new map, unlike the same-map transfer tested below.
    mapState.mapId = -1;
    transfer(0, c.targetX, 2);
    EXPECT_EQ(mapState.displayX, c.expectedX);
    EXPECT_EQ(mapState.loopX, c.loop);
    EXPECT_EQ(screenState.transferRequested, 0);
    EXPECT_EQ(player.x, c.targetX);
  }
}

TEST_F(MapChangeTest, TheVerticalCameraUsesItsOwnCorrectionAndLoop) {
  // Loop mode 2 loops only vertically. A plain 100-row map would stop at 12800 - 1920 = 10880, so
  // 11808 shows the loop.
  useOneMap(mapOf(20, 100), {.loop = 2});
  systemState.systemValue132 = -8;
  transfer(0, 2, 198);
  // (2 * 198 + 2) * 32 - 2 * (480 - 16), beyond the map's lowest origin.
  EXPECT_EQ(mapState.displayY, 11808);
  EXPECT_EQ(mapState.loopX, 0);
  EXPECT_EQ(mapState.loopY, 1);
}

// A transfer to the map already loaded keeps the Game_Event objects themselves, at the same
// address and with their moved positions. It still recomputes the camera from the hero.
TEST_F(MapChangeTest, ATransferOnTheSameMapKeepsTheEventsAndMovesOnlyTheHero) {
  useOneMap(mapOf(20, 15, {eventNamed(1, "door", 3, 3)}));
  transfer(0, 2, 2);
  ASSERT_EQ(mapState.events.size(), 1u);
  Game_Event* before = &mapState.events[0];
  mapState.events[0].setCharacterPosition(10, 12, 1);
  // A value the transfer must overwrite: the camera is placed again even on the same map.
  mapState.displayX = 777;

  transfer(0, 20, 20);
  ASSERT_EQ(mapState.events.size(), 1u);
  EXPECT_EQ(&mapState.events[0], before);
  EXPECT_EQ(mapState.events[0].x, 10);
  EXPECT_EQ(mapState.events[0].y, 12);
  EXPECT_EQ(player.x, 20);
  EXPECT_EQ(player.y, 20);
  EXPECT_EQ(mapState.displayX, 0);  // a 20-tile map is only as wide as the screen
}

// Map 1's file is never written, so loading it fails. The scene ends with -1, the hero, map id and
// events stay as map 0 left them, and a message box is shown.
TEST_F(MapChangeTest, AMapFileThatFailsEndsTheSceneAndLeavesTheHeroWhereHeWas) {
  putDataFile("MapData/A.mps", buildMapFile(mapOf(20, 15, {eventNamed(1, "door")})));
  setMaps({{.file = "MapData/A.mps"}, {.file = "MapData/Missing.mps"}});
  transfer(0, 4, 6);
  ASSERT_EQ(screenState.sceneState, 1);

  transfer(1, 8, 8);
  EXPECT_EQ(screenState.sceneState, -1);
  EXPECT_EQ(player.x, 4);
  EXPECT_EQ(player.y, 6);
  EXPECT_EQ(mapState.mapId, 0);
  EXPECT_EQ(mapState.events.size(), 1u);
  EXPECT_FALSE(boxes().empty());
}

// As the cases show, lines end in \n or \r\n, the first line is the file, leading '+' and spaces
// are accepted, a non-number gives 0, and numbers saturate at the int32_t limits.
TEST_F(MapChangeTest, PanoramaTextGivesTheFileAndThreeNumbers) {
  struct Case {
    const char* text;
    PanoramaSetting expected;
  } const cases[] = {
      {"sky.png\n-4\n2\n3", {"sky.png", -4, 2, 3}},
      {"sky.png\r\n-4\r\n2\r\n3\r\n", {"sky.png", -4, 2, 3}},
      {"cloud.png", {"cloud.png", 0, 0, 0}},
      {"12.png", {"12.png", 12, 12, 12}},  // a missing line reads from the start
      {"a\n 7", {"a", 7, 0, 0}},
      {"\n5\n6\n7", {"", 5, 6, 7}},
      {"b\n\n+9\nx", {"b", 9, 9, 0}},
      {"c\n99999999999\n-99999999999\n", {"c", 2147483647, -2147483647 - 1, 0}},
      {"\r\r", {"", 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const PanoramaSetting got = parsePanoramaText(c.text);
    EXPECT_EQ(got.file, c.expected.file);
    EXPECT_EQ(got.speedX, c.expected.speedX);
    EXPECT_EQ(got.speedY, c.expected.speedY);
    EXPECT_EQ(got.parallax, c.expected.parallax);
  }
}

// Panorama numbers 0 and up, and -1, set the item and keep the file. -2 changes nothing. -3 takes
// file and numbers from the text and marks the panorama changed, unless the file name is empty,
// which gives item -1, an empty file and no change mark.
TEST_F(MapChangeTest, TheMapsPanoramaSettingReachesTheSystemState) {
  struct Case {
    const char* what;
    int32_t number;
    const char* text;
    int32_t expectedItem;
    const char* expectedFile;
    uint8_t expectedChanged;
  } const cases[] = {
      {"by number", 5, "", 5, "old.png", 0},
      {"none", -1, "", -1, "old.png", 0},
      {"left alone", -2, "", 7, "old.png", 0},
      {"by text", -3, "sky.png\n1\n2\n3", 7, "sky.png", 1},
      {"by an empty file name", -3, "\n1", -1, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    useOneMap(mapOf(20, 15), {.panorama = c.number, .panoramaText = c.text});
    // Set again in each case, because each changeMap may write these three values.
    systemState.panoramaItem = 7;
    systemState.panoramaFile = "old.png";
    screenState.panoramaChanged = 0;
    ASSERT_TRUE(changeMap(mapState, 0));
    EXPECT_EQ(systemState.panoramaItem, c.expectedItem);
    EXPECT_EQ(systemState.panoramaFile, c.expectedFile);
    EXPECT_EQ(screenState.panoramaChanged, c.expectedChanged);
  }
}

// The name table keeps one id per name, the later event's, so duplicates overwrite rather than
// add.
TEST_F(MapChangeTest, EventsAreFoundByNameAndTheLaterOfTwoNamesakesWins) {
  useOneMap(mapOf(20, 15, {eventNamed(1, "door"), eventNamed(2, "chest"), eventNamed(3, "door")}));
  ASSERT_TRUE(changeMap(mapState, 0));
  EXPECT_EQ(mapState.eventIdByName.size(), 2u);
  EXPECT_EQ(mapState.eventIdByName.at("door"), 3);
  EXPECT_EQ(mapState.eventIdByName.at("chest"), 2);
  ASSERT_EQ(mapState.events.size(), 3u);
  EXPECT_EQ(mapState.displayX, 0);
  // The map change also resets the scroll speed to 4.
  EXPECT_EQ(mapState.scrollSpeedX, 4);
}

// The second change finds common event 2 qualifying too, yet the parallel entries stay as the
// first change built them.
TEST_F(MapChangeTest, ParallelCommonEventsGetEntriesOnTheFirstMapChangeOnly) {
  useOneMap(mapOf(20, 15));
  commonEvents.assign(3, CommonEvent{});
  resizeCommonEvents(3);
  commonEvents[1].startCondition = 0x03;  // always
  ASSERT_TRUE(changeMap(mapState, 0));
  ASSERT_EQ(mapState.parallelCommons.size(), 1u);
  EXPECT_EQ(mapState.parallelCommons[0].commonEvent, 1);

  commonEvents[2].startCondition = 0x03;
  ASSERT_TRUE(changeMap(mapState, 0));
  ASSERT_EQ(mapState.parallelCommons.size(), 1u);
  EXPECT_EQ(mapState.parallelCommons[0].commonEvent, 1);
}

// Tileset 7 of 2 is reported once, with its number in the text, and tileset 0's images and
// attributes are loaded in its place.
TEST_F(MapChangeTest, ATilesetNumberOutsideTheListIsReportedAndTilesetZeroUsed) {
  MapData map = mapOf(20, 15);
  map.header.tileSetNumber = 7;
  useOneMap(map);
  mapState.tileSets.assign(2, TileSet{});
  mapState.tileSets[0].imageNames = {"base0.png", "auto0.png"};
  mapState.tileSets[0].tileAttributes = {1, 2, 3};
  mapState.tileSets[1].imageNames = {"base1.png"};
  ASSERT_TRUE(changeMap(mapState, 0));
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_NE(reports()[0].find("7"), std::string::npos) << reports()[0];
  EXPECT_EQ(mapState.baseImageName, "base0.png");
  EXPECT_EQ(mapState.autotileImageNames[0], "auto0.png");
  EXPECT_EQ(mapState.loadedTileAttributes, (std::vector<int32_t>{1, 2, 3}));
}

// A reload takes only the layers from the file. The header name set by hand and the events survive
// it.
TEST_F(MapChangeTest, ReloadingTheTilesReplacesOnlyTheLayers) {
  useOneMap(mapOf(20, 15, {eventNamed(1, "door")}));
  transfer(0, 2, 2);
  mapState.mapData.header.name = "kept";
  MapData edited = mapOf(20, 15);
  edited.layers[0][3][4] = 5;
  putDataFile("MapData/A.mps", buildMapFile(edited));
  reloadMapTiles(mapState, 0);
  EXPECT_EQ(mapState.mapData.layers[0][3][4], 5);
  EXPECT_EQ(mapState.mapData.header.name, "kept");
  EXPECT_EQ(mapState.events.size(), 1u);

  // With the file gone, the reload fails: the scene ends and the layers already loaded stay.
  std::filesystem::remove(dataPath + "MapData/A.mps");
  reloadMapTiles(mapState, 0);
  EXPECT_EQ(screenState.sceneState, -1);
  EXPECT_EQ(mapState.mapData.layers[0][3][4], 5);
}

// Builds and loads a complete demo game, so the reload has real database files to read again.
TEST_F(MapChangeTest, TheTestPlayReloadReadsTheGameAgainAndKeepsTheCamera) {
  std::string error;
  ASSERT_TRUE(writeDemoGame(exeFolder, false, &error)) << error;
  ASSERT_TRUE(addDemoDatabases(exeFolder, false, &error)) << error;
  loadDatabases(false);
  transfer(0, 6, 6);
  ASSERT_EQ(screenState.sceneState, 1);
  const size_t events = mapState.events.size();
  mapState.displayX = 1234;
  mapState.displayY = -56;
  // The events are cleared and the camera moved, to show that the reload rebuilds the events but
  // leaves the camera as it finds it.
  mapState.events.clear();

  reloadTestPlayData();
  EXPECT_EQ(screenState.sceneState, 1);
  EXPECT_EQ(mapState.mapId, 0);
  EXPECT_EQ(mapState.events.size(), events);
  EXPECT_EQ(mapState.displayX, 1234);
  EXPECT_EQ(mapState.displayY, -56);
  EXPECT_EQ(systemState.panoramaItem, -1);
  EXPECT_GT(commonEvents.size(), 1u);
}

}  // namespace
