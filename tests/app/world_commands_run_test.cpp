// The whole player, headless, on a two-map game: the hero walks into a
// door that turns to him and calls another event's page; a common event
// then changes a chip, erases an event, scrolls the view and sends the hero
// to the second map.

#include <gtest/gtest.h>

#include <array>

#include "app/frame_body.h"
#include "app/started_player_fixture.h"
#include "app/title_pass.h"
#include "builder/demo_tiles.h"
#include "core/screen_geometry.h"
#include "builder/event_writer.h"
#include "builder/map_writer.h"
#include "builder/tile_set_writer.h"
#include "data/common_events.h"
#include "data/database_files.h"
#include "interpreter/script_codes.h"
#include "platform/input_devices.h"
#include "platform/key_codes.h"
#include "platform/pixels.h"
#include "player_run_fixture.h"
#include "state/input_state.h"
#include "state/variable_store.h"
#include "world/map_state.h"

namespace {

using script::kCall;
using script::kErase;
using script::kPlace;
using script::kScroll;
using script::kVariablePlus;
using script::setVariable;
using script::var;

constexpr int32_t kChangeChips = 242;

// 124, category 1: a field of a character into variable n.
EventCommand characterField(int32_t n, int32_t who, int32_t field) {
  return makeCommand(kVariablePlus, {var(n), 1 << 12, who, field});
}
EventCommand currentMap(int32_t n) { return makeCommand(kVariablePlus, {var(n), 3 << 12, 0, 0}); }
// 124, category 2: what `code` reads at tile (x, y) into variable n.
EventCommand mapPosition(int32_t n, int32_t code, int32_t x, int32_t y) {
  return makeCommand(kVariablePlus, {var(n), (2 << 12) | (code << 16), x, y});
}

CommandList ended(CommandList commands) {
  commands.push_back(makeCommand(kEndOfListCode));
  return commands;
}

// Page conditions: variable `code` compared by `op` (2 "=", 1 "at least").
EventPage pageWhen(int32_t code, int op, int32_t value) {
  EventPage page;
  page.conditionFlags[0] = static_cast<uint8_t>(0x01 | (op << 4));
  page.leftOperands[0] = code;
  page.rightOperands[0] = value;
  return page;
}

MapData plainMap(int32_t width, int32_t height) {
  MapData map;
  map.header.tileSetNumber = 0;
  map.header.width = width;
  map.header.height = height;
  resetLayers(map);
  for (auto& column : map.layers[0])
    for (int32_t& cell : column) cell = 0;
  return map;
}

// The hero starts at tile (3, 3) facing the door at (4, 3), which faces up.
MapData firstMap() {
  MapData map = plainMap(60, 40);
  MapEventData door;
  door.id = 0;
  door.name = "Door";
  door.x = 4;
  door.y = 3;
  door.pages[0].graphicName = "CharaChip/sign.png";  // a shown event blocks the way
  door.pages[0].direction = 8;
  door.pages[0].trigger = 3;  // the hero's touch
  door.pages[0].commands = ended({
      characterField(1, -1, 5),         // its direction while it runs
      makeCommand(kCall, {1, 1}),       // the helper's second page
      setVariable(4, 1),
  });
  // Once the door has run it only stands there, still facing up.
  EventPage quiet = pageWhen(var(4), 1, 1);
  quiet.graphicName = "CharaChip/sign.png";
  quiet.direction = 8;
  quiet.commands = ended({});
  door.pages.push_back(quiet);

  MapEventData helper;
  helper.id = 1;
  helper.name = "Helper";
  helper.x = 20;
  helper.y = 20;
  helper.pages[0].commands = ended({setVariable(2, 11)});
  EventPage called = pageWhen(var(99), 2, 12345);  // never shown
  called.commands = ended({setVariable(2, 77), characterField(3, -1, 10)});
  helper.pages.push_back(called);
  map.events = {door, helper};
  return map;
}

// Starts once the door has run: changes a chip and erases the helper,
// scrolls the view two tiles right, at once and waiting for the end, then
// sends the hero to map 1.
CommonEvent travelEvent() {
  CommonEvent event;
  event.name = "Travel";
  event.startCondition = 0x21;  // auto start while variable 4 = 1
  event.conditionCode = var(4);
  event.conditionValue = 1;
  event.commands = ended({
      setVariable(4, 2),
      characterField(9, 0, 5),  // the door, its script over
      mapPosition(10, 5, 12, 12),
      makeCommand(kChangeChips, {1, 12, 12, 1, 1, 9}),  // chip 1 of the base image
      mapPosition(11, 5, 12, 12),
      mapPosition(12, 1, 20, 20),
      makeCommand(kErase, {1, 0}),
      mapPosition(13, 1, 20, 20),
      characterField(6, -2, 6),
      makeCommand(kScroll, {0x180, 2, 0}),
      characterField(5, -2, 6),
      makeCommand(kPlace, {-1, 2, 5, 1}),
      currentMap(7),
      characterField(8, -2, 0),
  });
  return event;
}

// Chips 0 and 1 of the base image in one flat colour each, so a drawn cell
// tells which chip it shows.
constexpr uint32_t kChip0Colour = 0x2060A0u;
constexpr uint32_t kChip1Colour = 0xD09030u;
constexpr int32_t kChangedX = 12, kChangedY = 12;

template <class Base>
class WorldCommandsGame : public Base {
 protected:
  void TearDown() override {
    kitClearInjectedInput();
    Base::TearDown();
  }

  void writeTwoMapGame() {
    this->writeGame();
    this->writeCommonEvents({travelEvent()});
    const std::string& folder = this->folder_;

    Database system = makeDemoSystemDatabase();
    DatabaseType& maps = system.types[0];
    maps.resizeEntries(2);
    maps.copyEntry(1, 0);
    maps.setText(1, 0, "MapData/Map002.mps");
    std::string error;
    ASSERT_TRUE(writeDatabaseFiles(folder + "Data/", kSystemDatabaseStem, system, {}, &error)) << error;
    ASSERT_TRUE(writeGameFile(folder + "Data/" + kDemoMapFile, buildMapFile(firstMap())));
    ASSERT_TRUE(writeGameFile(folder + "Data/MapData/Map002.mps", buildMapFile(plainMap(10, 8))));
    // Room for chips 0 and 1 of the base image in the attribute table.
    std::vector<TileSet> tileSets = makeDemoGame().tileSets;
    tileSets[0].tileAttributes.resize(64, 0);
    ASSERT_TRUE(writeGameFile(folder + "Data/BasicData/TileSetData.dat", buildTileSetFile(tileSets)));
    std::vector<uint32_t> base(static_cast<size_t>(8 * kDemoTileSize) * kDemoTileSize, 0xFF000000u | kChip0Colour);
    for (int y = 0; y < kDemoTileSize; ++y)
      for (int x = kDemoTileSize; x < 2 * kDemoTileSize; ++x)
        base[static_cast<size_t>(y) * 8 * kDemoTileSize + x] = 0xFF000000u | kChip1Colour;
    ASSERT_TRUE(writePngFile(folder + "Data/" + kDemoBaseImage, base, 8 * kDemoTileSize, kDemoTileSize));
  }

  static void pushRight() {
    std::array<uint8_t, 256> keys{};
    keys[kitKeyRight] = 1;  // the hero pushes against the door all along
    kitInjectKeyboardState(keys.data());
  }
};

using WorldCommandsRunTest = WorldCommandsGame<PlayerRunTest>;
using WorldCommandsFrameTest = WorldCommandsGame<StartedPlayerTest>;

TEST_F(WorldCommandsRunTest, TheHeroTouchesADoorThatCallsAPageThenScrollsAndTravels) {
  writeTwoMapGame();
  pushRight();

  EXPECT_EQ(run({}, 40), 0) << messages_;
  ASSERT_FALSE(variableStore.variableSets.empty());
  const std::vector<int32_t>& v = variableStore.variableSets[0];
  EXPECT_EQ(v[1], 4) << "the door faced the hero on its left while its script ran";
  EXPECT_EQ(v[2], 77) << "the helper's second page ran";
  EXPECT_EQ(v[3], 1) << "the called page runs as the helper";
  EXPECT_EQ(v[9], 8) << "the door turned back when its script ended";
  EXPECT_EQ(v[11], v[10] + 1) << "the chip changed from chip 0 to chip 1";
  EXPECT_EQ(v[12], 1) << "the helper stood there";
  EXPECT_EQ(v[13], -1) << "until it was erased";
  EXPECT_EQ(v[6] - v[5], 64) << "the view moved two tiles right";
  EXPECT_EQ(v[7], 1) << "the hero reached map 1";
  EXPECT_EQ(v[8], 2);
  EXPECT_EQ(v[4], 2);
  EXPECT_EQ(mapState.mapId, 1);
}

// Frame by frame through the frame body: every frame drawn while the first
// map shows draws the changed cell in the colour of the chip it holds, the
// old chip's before 242 and the new one's after.
TEST_F(WorldCommandsFrameTest, TheDrawnFramesShowTheChangedChip) {
  writeTwoMapGame();
  startGame();
  titleResetPass(scene_);
  pushRight();

  int oldChipFrames = 0, newChipFrames = 0;
  // The first frame carries out the transfer to the start map.
  for (int frame = 0; frame < 40 && mapState.mapId != 1; ++frame) {
    pollInput();
    scene_.timing.drawFlag = 1;
    updateAndDrawFrame(scene_);
    if (mapState.mapId != 0) continue;
    ASSERT_EQ(mapState.mapData.header.width, 60);
    const int32_t chip = mapState.mapData.layers[0][kChangedX][kChangedY];
    ASSERT_TRUE(chip == 0 || chip == 1) << chip;
    // The middle of the cell, where the view's origin (quarter pixels) puts it.
    const int x = kChangedX * kDemoTileSize + kDemoTileSize / 2 - mapState.displayX / 4;
    const int y = kChangedY * kDemoTileSize + kDemoTileSize / 2 - mapState.displayY / 4;
    ASSERT_TRUE(x >= 0 && x < screenWidth && y >= 0 && y < screenHeight) << x << ", " << y;
    EXPECT_EQ(kitGetGraphPixel(kKitBackBuffer, x, y) & 0xFFFFFFu, chip == 0 ? kChip0Colour : kChip1Colour)
        << "frame " << frame << ", chip " << chip;
    ++(chip == 0 ? oldChipFrames : newChipFrames);
  }
  EXPECT_GT(oldChipFrames, 0) << "frames with the old chip were drawn";
  EXPECT_GT(newChipFrames, 0) << "frames with the new chip were drawn before the transfer";
  EXPECT_EQ(mapState.mapId, 1) << "the hero reached the second map";
}

}  // namespace
