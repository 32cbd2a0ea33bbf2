// The whole player, headless, on a game of two maps: a script moves the
// hero to the second map, changes the party and an event there and saves;
// a fresh start that loads the save finds everything where it was.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builder/common_event_writer.h"
#include "builder/demo_characters.h"
#include "builder/event_writer.h"
#include "builder/map_writer.h"
#include "data/common_events.h"
#include "data/database_access.h"
#include "data/database_files.h"
#include "interpreter/script_codes.h"
#include "player_run_fixture.h"
#include "state/storage_location.h"
#include "state/variable_store.h"
#include "world/game_player.h"
#include "world/map_state.h"

namespace {

using script::kLoadMode;
using script::kParty;
using script::kPlace;
using script::kSave;
using script::kSaveMode;
using script::kVariable;
using script::kWait;
using script::var;

constexpr int32_t kPlacedHero = -1;

constexpr char kSecondMapFile[] = "MapData/Map002.mps";
constexpr int32_t kSecondMap = 1;
constexpr int32_t kTargetX = 10, kTargetY = 8;  // tiles
constexpr int32_t kMovedEventX = 14;            // tiles

constexpr int32_t eventInfo(int32_t id, int32_t field) { return storageLocation::kEventInfoFirst + id * 10 + field; }

EventCommand setValue(int32_t location, int32_t value) { return makeCommand(kVariable, {location, value, 0, 0}); }

// An auto-start common event that runs while variable 0 is 0.
CommonEvent autoStart(const std::string& name, CommandList commands) {
  CommonEvent event;
  event.name = name;
  event.startCondition = 0x21;
  event.conditionCode = var(0);
  event.conditionValue = 0;
  commands.push_back(makeCommand(kEndOfListCode));
  event.commands = std::move(commands);
  return event;
}

// The second map: larger than the screen, so the camera follows the hero
// away from the origin, with two events.
MapData secondMap() {
  MapData map;
  map.header.name = "Second field";
  map.header.tileSetNumber = 0;
  map.header.width = 60;
  map.header.height = 45;
  resetLayers(map);
  for (int32_t id : {0, 1}) {
    MapEventData event;
    event.id = id;
    event.name = "Stone " + std::to_string(id);
    event.x = 3 + id;
    event.y = 4;
    event.pages[0].graphicName = "CharaChip/stone.png";
    map.events.push_back(event);
  }
  return map;
}

// What a save must bring back.
struct WorldPicture {
  int32_t mapId, heroX, heroY, displayX, displayY;
  std::vector<std::string> followers;
  std::vector<int32_t> followerX;
  std::vector<std::pair<int32_t, int32_t>> events;
  int16_t eventDirection;

  static WorldPicture ofRunningGame() {
    WorldPicture p{mapState.mapId, player.x, player.y, mapState.displayX, mapState.displayY, {}, {}, {}, 0};
    for (const Game_Character& follower : player.followers) {
      p.followers.push_back(follower.graphicName);
      p.followerX.push_back(follower.x);
    }
    for (const Game_Event& event : mapState.events) p.events.emplace_back(event.x, event.y);
    if (mapState.events.size() > 1) p.eventDirection = mapState.events[1].direction;
    return p;
  }
  bool operator==(const WorldPicture&) const = default;
};

class TwoMapRunTest : public PlayerRunTest {
 protected:
  void SetUp() override {
    PlayerRunTest::SetUp();
    // A missing character graphic waits for a key; every graphic the run
    // shows is there.
    for (const char* name : {"CharaChip/friend.png", "CharaChip/cat.png", "CharaChip/stone.png"})
      ASSERT_TRUE(writeDemoCharacterSheet(folder_ + "Data/" + name));
    writeGame();
    Database system = makeDemoSystemDatabase();
    resizeDatabaseType(system, 0, 2);
    ASSERT_TRUE(setDatabaseString(system, 0, kSecondMap, 0, kSecondMapFile));
    // No BGM, no BGS and no panorama of its own, as the first map.
    for (int field : {1, 2, 4}) ASSERT_TRUE(setDatabaseInt(system, 0, kSecondMap, field, -1));
    std::string error;
    ASSERT_TRUE(writeDatabaseFiles(folder_ + "Data/", kSystemDatabaseStem, system, {}, &error)) << error;
    ASSERT_TRUE(writeGameFile(folder_ + "Data/" + kSecondMapFile, buildMapFile(secondMap())));
  }

  // The demo's common events with `event` in place of its greeting, which
  // would hold the main interpreter waiting for the player.
  void writeCommonEvents(const CommonEvent& event) {
    std::vector<CommonEvent> events = makeDemoGame().commonEvents;
    std::erase_if(events, [](const CommonEvent& e) { return e.name == "Greeting"; });
    events.push_back(event);
    resizeCommonEvents(static_cast<int>(events.size()), events);
    ASSERT_TRUE(writeGameFile(folder_ + "Data/BasicData/CommonEvent.dat", buildCommonEventFile(events)));
  }
};

TEST_F(TwoMapRunTest, ASaveMadeOnTheSecondMapBringsItBackAfterAFreshStart) {
  ASSERT_NO_FATAL_FAILURE(writeCommonEvents(autoStart(
      "Travel and save",
      {
          setValue(var(0), 1),
          makeCommand(kPlace, {kPlacedHero, kTargetX, kTargetY, kSecondMap}),
          makeCommand(kParty, {2, 2}, 0, {"CharaChip/friend.png"}),
          makeCommand(kParty, {2, 3}, 0, {"CharaChip/cat.png"}),
          makeCommand(kWait, {20}),
          setValue(eventInfo(1, kInfoTileX), kMovedEventX),
          setValue(eventInfo(1, kInfoDirection), 4),
          makeCommand(kSave, {kSaveMode, 1}),
          setValue(var(1), 1),
      })));
  ASSERT_EQ(run({}, 40), 0) << messages_;
  ASSERT_EQ(variableStore.variableSets[0][1], 1) << "the script reached its end";
  const WorldPicture saved = WorldPicture::ofRunningGame();
  ASSERT_EQ(saved.mapId, kSecondMap) << "the transfer moved the hero to the second map";
  EXPECT_EQ(saved.heroX, kTargetX * 2);
  EXPECT_EQ(saved.heroY, kTargetY * 2);
  EXPECT_GT(saved.displayX, 0) << "the camera follows the hero into the map";
  EXPECT_GT(saved.displayY, 0);
  ASSERT_GE(saved.followers.size(), 2u);
  EXPECT_EQ(saved.followers[0], "CharaChip/friend.png");
  EXPECT_EQ(saved.followers[1], "CharaChip/cat.png");
  ASSERT_EQ(saved.events.size(), 2u);
  EXPECT_EQ(saved.events[1].first, kMovedEventX * 2);
  EXPECT_EQ(saved.eventDirection, 4);

  // A fresh start on the first map, whose script only loads the save.
  ASSERT_NO_FATAL_FAILURE(writeCommonEvents(autoStart("Load", {makeCommand(kSave, {kLoadMode, 1})})));
  ASSERT_EQ(run({}, 10), 0) << messages_;
  EXPECT_EQ(variableStore.variableSets[0][0], 1) << "the loaded game does not start the script again";
  const WorldPicture loaded = WorldPicture::ofRunningGame();
  EXPECT_EQ(loaded.mapId, saved.mapId);
  EXPECT_EQ(loaded.heroX, saved.heroX);
  EXPECT_EQ(loaded.heroY, saved.heroY);
  EXPECT_EQ(loaded.displayX, saved.displayX);
  EXPECT_EQ(loaded.displayY, saved.displayY);
  EXPECT_EQ(loaded.followers, saved.followers);
  EXPECT_EQ(loaded.followerX, saved.followerX);
  EXPECT_EQ(loaded.events, saved.events) << "not overwritten by the first page refresh";
  EXPECT_EQ(loaded.eventDirection, saved.eventDirection);
  EXPECT_EQ(mapState.mapData.header.width, 60) << "the map's own file was loaded";
}

}  // namespace
