// Placing characters with the hero's transfer request (130) and moving the
// map's view (281).

#include <gtest/gtest.h>

#include <climits>

#include "builder/database_writer.h"
#include "data/database_model.h"
#include "platform/graph.h"
#include "platform/pixels.h"
#include "platform/window.h"
#include "world/map_change.h"
#include "world/map_scene.h"
#include "world_fixture.h"

namespace {

using script::kPlace;
using script::kScroll;
using script::var;

constexpr int32_t kCurrentMap = 3;

class PlaceCommandTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    savedSystemDatabase_ = systemDatabase;
    systemDatabase = Database();
    systemDatabase.kind = kSystemDatabase;
    for (int t = 0; t < 7; ++t) addDatabaseType(systemDatabase, "type" + std::to_string(t), {"x"}, {1000}, {});
    // Entry 1's map field names variable 4.
    addDatabaseType(systemDatabase, "positions", {"map", "x", "y"}, {1000, 1001, 1002},
                    {{"start", {2, 3, 4}, {}}, {"inn", {var(4), 6, 7}, {}}, {"far", {var(2), var(2), INT_MIN + 1}, {}}});
    makeMap(std::vector<std::string>(8, std::string(10, '.')));
    mapState.mapId = kCurrentMap;
    placeHero(2, 2);
    addEvent({.id = 5, .x = 1, .y = 1});
  }
  void TearDown() override {
    systemDatabase = savedSystemDatabase_;
    WorldTest::TearDown();
  }

  // Runs one 130 as map event 5 would; true when the script went past it.
  bool place(std::vector<int32_t> arguments) {
    runScript(ScriptBuilder().add(kPlace, std::move(arguments)).set(var(9), 1), -1, 1, 5);
    const bool passed = variable(9) == 1;
    variable(9) = 0;
    return passed;
  }

 private:
  Database savedSystemDatabase_;
};

TEST_F(PlaceCommandTest, TheHeroAndRegisteredPositionsRequestATransfer) {
  variable(1) = -2;
  variable(2) = 9;
  variable(3) = 1;
  variable(4) = 6;
  struct Case {
    const char* name;
    std::vector<int32_t> arguments;
    int32_t map, x, y;
  };
  const Case cases[] = {
      {"the hero on the current map, in tiles", {-1, 4, 5, -1}, kCurrentMap, 8, 10},
      {"the hero to another map", {-1, 4, 5, 7}, 7, 8, 10},
      {"the map from a variable", {-1, 4, 5, var(2)}, 9, 8, 10},
      {"half tiles by the option", {-1, 3, 5, 7, 0x1}, 7, 3, 5},
      {"the option without the half-tile bit", {-1, 3, 5, 7, 0x0}, 7, 6, 10},
      {"a variable holding -2 stays on this map", {var(1), 4, 5, 7}, kCurrentMap, 8, 10},
      {"a registered position", {-10001, 0, 0, 0}, 2, 6, 8},
      {"a registered position through variables", {-10001, var(3), 0, 0}, 6, 12, 14},
  };
  for (const Case& c : cases) {
    screenState.transferRequested = 0;
    EXPECT_FALSE(place(c.arguments)) << c.name << ": the event pauses for a frame";
    EXPECT_EQ(screenState.transferRequested, 1) << c.name;
    EXPECT_EQ(screenState.transferMapId, c.map) << c.name;
    EXPECT_EQ(screenState.transferX, c.x) << c.name;
    EXPECT_EQ(screenState.transferY, c.y) << c.name;
  }
  EXPECT_EQ(player.x, 2) << "the hero waits for the frame body's transfer";
}

TEST_F(PlaceCommandTest, OtherCharactersArePlacedAtOnce) {
  variable(1) = -5000;
  variable(2) = 5;
  struct Case {
    const char* name;
    std::vector<int32_t> arguments;
    const Game_Character* moved;
    int32_t x, y;
  };
  const Game_Character* event = &mapState.events[0];
  const Case cases[] = {
      {"this event as written", {-2, 4, 5, 0}, event, 8, 10},
      {"an event by id", {5, 6, 1, 0}, event, 12, 2},
      {"an event by id in half tiles", {5, 3, 7, 0, 0x1}, event, 3, 7},
      {"an event through a variable", {var(2), 2, 2, 0}, event, 4, 4},
      {"the first follower", {-3, 7, 6, 0}, &player.followers[0], 14, 12},
      {"a variable holding -5000: nobody", {var(1), 7, 6, 0}, nullptr, 0, 0},
      {"an event that is not there", {9, 7, 6, 0}, nullptr, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(place(c.arguments)) << c.name;
    EXPECT_EQ(screenState.transferRequested, 0) << c.name;
    if (c.moved) {
      EXPECT_EQ(c.moved->x, c.x) << c.name;
      EXPECT_EQ(c.moved->y, c.y) << c.name;
    }
  }
  EXPECT_EQ(player.x, 2);
  EXPECT_EQ(player.y, 2);
}

// Positions wrap in 32 bits on their way into the request; an option word
// with every bit set is read bit by bit; a placed character is held inside
// the map whatever it is given.
TEST_F(PlaceCommandTest, ExtremePositionsWrapAndClampWithoutOverflow) {
  variable(1) = INT_MIN;
  variable(2) = INT_MAX;
  variable(3) = 2;  // the entry whose fields are extreme
  struct Case {
    const char* name;
    std::vector<int32_t> arguments;
    bool transfer;
    int32_t map, x, y;  // the request, or where event 5 stands
    bool reported;
  };
  // Values from 1,000,000 up name storage places, so the extremes come
  // through variables.
  const int32_t lowest = var(1), highest = var(2);
  const Case cases[] = {
      {"tiles doubled past the top wrap", {-1, highest, lowest, -1}, true, kCurrentMap, -2, 0, false},
      {"the highest map number", {-1, 1, 1, highest}, true, INT_MAX, 2, 2, false},
      {"half tiles are taken as they are", {-1, lowest, highest, lowest, 0x1}, true, INT_MIN, INT_MIN, INT_MAX, false},
      {"every option bit: half tiles, transition 15 (none)", {-1, 3, 4, 7, -1}, true, 7, 3, 4, false},
      {"the lowest option word: tiles, no transition", {-1, 3, 4, 7, INT_MIN}, true, 7, 6, 8, false},
      {"a registered position with extreme fields", {-10001, var(3), 0, 0}, true, INT_MAX, -2, 2, false},
      {"a registered position that does not exist", {-10001, lowest, 0, 0}, true, 0, 0, 0, true},
      {"an event far right and above, clamped", {5, highest, lowest, 0}, false, 0, 18, 0, true},
      {"an event in half tiles, clamped in half tiles", {5, highest, highest, 0, 0x1}, false, 0, 9, 7, true},
      {"nobody at the lowest id", {lowest, 1, 1, 0}, false, 0, 9, 7, false},
      {"no event at the highest id", {highest, 1, 1, 0}, false, 0, 9, 7, false},
  };
  for (const Case& c : cases) {
    screenState.transferRequested = 0;
    reports().clear();
    EXPECT_EQ(place(c.arguments), !c.transfer) << c.name;
    EXPECT_EQ(screenState.transitionActive, 0) << c.name;
    EXPECT_EQ(screenState.transferRequested, c.transfer ? 1 : 0) << c.name;
    if (c.transfer) {
      EXPECT_EQ(screenState.transferMapId, c.map) << c.name;
      EXPECT_EQ(screenState.transferX, c.x) << c.name;
      EXPECT_EQ(screenState.transferY, c.y) << c.name;
    } else {
      EXPECT_EQ(mapState.events[0].x, c.x) << c.name;
      EXPECT_EQ(mapState.events[0].y, c.y) << c.name;
    }
    EXPECT_EQ(!reports().empty(), c.reported) << c.name;
  }
}

// The frame body carries out requests at the ends of the range on the
// current map: past the far edges the hero is held inside the map (in half
// tiles, to the last tile's number), left of and above it he comes within
// one map size of the edge, and the view stays on the map, not on the far
// target.
TEST_F(PlaceCommandTest, ATransferFromTheEndsOfTheRangeStaysInsideTheMap) {
  makeMap(std::vector<std::string>(40, std::string(60, '.')));
  mapState.mapId = kCurrentMap;
  variable(1) = INT_MIN;
  variable(2) = INT_MAX;
  struct Case {
    const char* name;
    std::vector<int32_t> arguments;
    int32_t x, y, displayX, displayY;
  };
  // ((2 x 59 + 2) x 32 - 2 x 640) and ((2 x 39 + 2) x 32 - 2 x 480);
  // -2^31 leaves -8 divided by 120 half tiles and -48 divided by 80.
  const Case cases[] = {
      {"left and below, in half tiles", {-1, var(1), var(2), -1, 0x1}, -8, 39, 0, 1600},
      {"right and above, in half tiles", {-1, var(2), var(1), -1, 0x1}, 59, -48, 2560, 0},
      {"tiles wrapped to -2 and 0", {-1, var(2), var(1), -1}, -2, 0, 0, 0},
  };
  MapScene scene;
  for (const Case& c : cases) {
    screenState.transferRequested = 0;
    place(c.arguments);
    ASSERT_EQ(screenState.transferRequested, 1) << c.name;
    transferMap(scene);
    EXPECT_EQ(player.x, c.x) << c.name;
    EXPECT_EQ(player.y, c.y) << c.name;
    EXPECT_EQ(mapState.displayX, c.displayX) << c.name;
    EXPECT_EQ(mapState.displayY, c.displayY) << c.name;
  }
}

TEST_F(PlaceCommandTest, ASecondTransferWaitsForTheFirst) {
  start(mainInterpreter, ScriptBuilder().add(kPlace, {-1, 1, 1, -1}).add(kPlace, {-1, 2, 3, -1}).set(var(9), 1));
  for (int i = 0; i < 5; ++i) runFrame(mainInterpreter);
  EXPECT_EQ(screenState.transferX, 2) << "the first request stays as it was";
  EXPECT_EQ(variable(9), 0);

  screenState.transferRequested = 0;  // the frame body carried it out
  runFrame(mainInterpreter);
  EXPECT_EQ(screenState.transferRequested, 1);
  EXPECT_EQ(screenState.transferX, 4);
  EXPECT_EQ(screenState.transferY, 6);

  // A running transition holds the request back the same way.
  screenState.transferRequested = 0;
  screenState.transitionActive = 1;
  runScript(ScriptBuilder().add(kPlace, {-1, 5, 5, -1}), -1, 3);
  EXPECT_EQ(screenState.transferRequested, 0);
}

TEST_F(PlaceCommandTest, ATransferToAnotherMapHoldsTheScriptUntilItIsDone) {
  start(mainInterpreter, ScriptBuilder().add(kPlace, {-1, 1, 1, 8}).set(var(9), 1));
  for (int i = 0; i < 4; ++i) runFrame(mainInterpreter);
  EXPECT_EQ(variable(9), 0);
  mapState.mapId = 8;
  screenState.transferRequested = 0;
  runFrame(mainInterpreter);
  EXPECT_EQ(variable(9), 1);
}

TEST_F(PlaceCommandTest, TheOptionStartsThePreparedTransition) {
  kitSetScreenMode(screenWidth, screenHeight, 32, 60);
  kitDeleteAllGraphs();
  screenState.createTransitionBuffers();
  screenState.transitionValue = 12;
  struct Case {
    const char* name;
    std::vector<int32_t> arguments;
    uint8_t windowOpen;
    uint8_t active, waits;
  };
  const Case cases[] = {
      {"none", {-1, 1, 1, -1, 0x00}, 0, 0, 0},
      {"start", {-1, 1, 1, -1, 0x10}, 0, 1, 0},
      {"start and wait", {-1, 1, 1, -1, 0x20}, 0, 1, 1},
      {"another character starts it too", {5, 1, 1, 0, 0x10}, 0, 1, 0},
      {"an open window keeps it back", {-1, 1, 1, -1, 0x10}, 1, 0, 0},
      {"mode 3 is nothing", {-1, 1, 1, -1, 0x30}, 0, 0, 0},
      {"without the option word nothing starts", {-1, 1, 1, -1}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    screenState.transferRequested = 0;
    screenState.transitionActive = 0;
    screenState.transitionFlag = 0;
    screenState.drawSuppressed = 1;
    screenState.windowOpen = c.windowOpen;
    kitSetGraphPixel(kKitBackBuffer, 3, 2, 0xFF405060u);
    kitSetGraphPixel(screenState.transitionBuffer(), 3, 2, 0xFF000000u);
    place(c.arguments);
    EXPECT_EQ(screenState.transitionActive, c.active) << c.name;
    EXPECT_EQ(screenState.transitionFlag, c.waits) << c.name;
    if (c.active) {
      EXPECT_EQ(screenState.transitionTimeLeft, 12) << c.name;
      EXPECT_EQ(screenState.drawSuppressed, 0) << c.name;
      EXPECT_EQ(kitGetGraphPixel(screenState.transitionBuffer(), 3, 2) & 0xFFFFFFu, 0x405060u) << c.name;
    }
  }
  kitDeleteAllGraphs();
}

class ScrollCommandTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    makeMap(std::vector<std::string>(40, std::string(60, '.')));
    placeHero(40, 30);
  }
};

TEST_F(ScrollCommandTest, ScrollsByADistance) {
  variable(1) = -3;
  struct Case {
    const char* name;
    int32_t options, dx, dy;
    int32_t leftX, dirX, leftY, dirY;
  };
  const Case cases[] = {
      {"tiles", 0x40, 2, -1, 256, 6, 128, 8},
      {"pixels", 0x240, 10, 3, 40, 6, 12, 2},
      {"a distance from a variable", 0x40, var(1), 0, 384, 4, 0, 8},
  };
  for (const Case& c : cases) {
    runScript(ScriptBuilder().add(kScroll, {c.options, c.dx, c.dy}));
    EXPECT_EQ(mapState.scrollLeftX, c.leftX) << c.name;
    EXPECT_EQ(mapState.scrollDirX, c.dirX) << c.name;
    EXPECT_EQ(mapState.scrollLeftY, c.leftY) << c.name;
    EXPECT_EQ(mapState.scrollDirY, c.dirY) << c.name;
    EXPECT_EQ(interpreter_.waitScroll, 0) << c.name;
  }
}

TEST_F(ScrollCommandTest, AtOnceWithTheWaitBitStillWaitsForTheEnd) {
  for (const bool wait : {false, true}) {
    mapState.displayX = 0;
    variable(9) = 0;
    start(mainInterpreter, ScriptBuilder().add(kScroll, {0x80 | (wait ? 0x100 : 0), 3, 0}).set(var(9), 1));
    frame();
    EXPECT_EQ(variable(9), wait ? 0 : 1) << wait;
    frame();
    EXPECT_EQ(mapState.displayX, 384) << wait;
    EXPECT_EQ(variable(9), 1) << wait;
  }
}

TEST_F(ScrollCommandTest, BackToTheHeroCentresHimWithinTheMap) {
  systemState.systemValue131 = 16;
  mapState.displayX = 100;
  mapState.displayY = 50;
  runScript(ScriptBuilder().add(kScroll, {0x41}));
  // ((40 + 1) x 32 - 640 - 2 x 16) x 2 and ((30 + 1) x 32 - 480) x 2.
  EXPECT_EQ(mapState.scrollLeftX, 1280 - 100);
  EXPECT_EQ(mapState.scrollLeftY, 1024 - 50);
  EXPECT_EQ(mapState.scrollDirX, 6);

  // A map narrower than the screen: the target is 0.
  makeMap(std::vector<std::string>(40, std::string(8, '.')));
  placeHero(14, 30);
  systemState.systemValue131 = -400;
  runScript(ScriptBuilder().add(kScroll, {0x141}));
  EXPECT_EQ(mapState.scrollLeftX, 100);
  EXPECT_EQ(mapState.scrollDirX, 4);
  EXPECT_EQ(interpreter_.waitScroll, 1);
}

// Distances multiply into quarter pixels in 32 bits, so the largest ones
// wrap; what comes out is scrolled to its end without overflowing, on a
// plain and on a looping map, at the slowest, the out-of-range and the
// at-once speeds.
TEST_F(ScrollCommandTest, ExtremeDistancesWrapAndScrollToTheirEnd) {
  variable(1) = INT_MIN;
  variable(2) = INT_MAX;
  const int32_t maxX = (60 * 32 - 640) * 4;
  struct Case {
    const char* name;
    int32_t options, dx, dy;
    bool loops;
    int32_t leftX, dirX, speedX;  // as the scroll starts
    int32_t endX, endY;           // the origin once it has run from (100, 100)
  };
  variable(3) = 1 << 24;  // tiles whose quarter pixels are 2^31
  variable(4) = 1 << 26;  // ... 2^33
  const int32_t lowest = var(1), highest = var(2);
  const Case cases[] = {
      {"pixels, the highest: -4 after the wrap", 0x280, highest, 0, false, 4, 4, 256, 96, 100},
      {"pixels, the lowest: 0 after the wrap", 0x280, lowest, lowest, false, 0, 4, 1, 100, 100},
      {"tiles wrapping to the lowest value", 0x080, var(3), 0, false, INT_MAX, 4, 2'000'000'000, 0, 100},
      {"tiles wrapping to 0", 0x080, var(4), 0, false, 0, 4, 1, 100, 100},
      {"tiles, the highest, both ways", 0x080, highest, highest, false, 128, 4, 5792, 0, 0},
      {"-1000 pixels on a plain map stops at 0", 0x270, -1000, 0, false, 4000, 4, 256, 0, 100},
      {"speed 15 takes 2^15 a frame", 0x2F0, 20000, 1, false, 80000, 6, 32767, maxX, 104},
      {"speed 9 takes 512 a frame", 0x290, 2000, 0, false, 8000, 6, 512, maxX, 100},
      {"the lowest option word: mode 0, speed 0, pixels", INT_MIN | 0x200, 3, -3, false, 12, 6, 1, 112, 88},
      {"a looping map wraps the origin", 0x080, var(3), 0, true, INT_MAX, 4, 2'000'000'000, 5733, 100},
  };
  for (const Case& c : cases) {
    makeMap(std::vector<std::string>(40, std::string(60, '.')), {}, c.loops, c.loops);
    mapState.displayX = mapState.displayY = 100;
    runScript(ScriptBuilder().add(kScroll, {c.options, c.dx, c.dy}));
    EXPECT_EQ(mapState.scrollLeftX, c.leftX) << c.name;
    EXPECT_EQ(mapState.scrollDirX, c.dirX) << c.name;
    EXPECT_EQ(mapState.scrollSpeedX, c.speedX) << c.name;
    for (int i = 0; i < 200 && (mapState.scrollLeftX > 0 || mapState.scrollLeftY > 0); ++i) mapState.updateMap();
    EXPECT_EQ(mapState.scrollLeftX, 0) << c.name;
    EXPECT_EQ(mapState.scrollLeftY, 0) << c.name;
    EXPECT_EQ(mapState.displayX, c.endX) << c.name;
    EXPECT_EQ(mapState.displayY, c.endY) << c.name;
  }
}

// Back to the hero from anywhere: a hero, a camera correction or an origin
// at the ends of the range gives a target inside the map (0 when the map is
// narrower than the screen), or the wrapped difference on a looping map.
TEST_F(ScrollCommandTest, BackToTheHeroFromExtremePlaces) {
  struct Case {
    const char* name;
    int32_t mapWidth;
    bool loops;
    int32_t heroX, correction, displayX;
    int32_t leftX, dirX;
  };
  const Case cases[] = {
      {"a hero far right stops at the right edge", 60, false, INT_MAX, 0, 0, (60 * 32 - 640) * 4, 6},
      {"a hero far left stops at 0", 60, false, INT_MIN, 0, 400, 400, 4},
      {"the highest correction pulls to 0", 60, false, 40, INT_MAX, 400, 400, 4},
      {"the lowest correction pushes to the edge", 60, false, 40, INT_MIN, 0, (60 * 32 - 640) * 4, 6},
      {"an origin at the lowest value, narrow map", 8, false, 14, -400, INT_MIN, INT_MAX, 4},
      {"an origin at the highest value, narrow map", 8, false, 14, 400, INT_MAX, INT_MAX, 4},
      {"a looping narrow map is not held", 8, true, 14, 0, 0, 320, 4},
  };
  for (const Case& c : cases) {
    makeMap(std::vector<std::string>(40, std::string(static_cast<size_t>(c.mapWidth), '.')), {}, c.loops);
    player.x = c.heroX;
    player.y = 30;
    systemState.systemValue131 = c.correction;
    mapState.displayX = c.displayX;
    runScript(ScriptBuilder().add(kScroll, {0x81}));
    EXPECT_EQ(mapState.scrollLeftX, c.leftX) << c.name;
    EXPECT_EQ(mapState.scrollDirX, c.dirX) << c.name;
    for (int i = 0; i < 5 && mapState.scrollLeftX > 0; ++i) mapState.updateMap();
    EXPECT_EQ(mapState.scrollLeftX, 0) << c.name;
    if (!c.loops) {
      EXPECT_GE(mapState.displayX, 0) << c.name;
      EXPECT_LE(mapState.displayX, std::max(0, (c.mapWidth * 32 - 640) * 4)) << c.name;
    }
  }
}

TEST_F(ScrollCommandTest, TheViewLockIsSetAndClearedWithoutAWait) {
  interpreter_ = EventInterpreter();
  runScript(ScriptBuilder().add(kScroll, {0x102}));
  EXPECT_EQ(systemState.scrollSetting, 1);
  EXPECT_EQ(interpreter_.waitScroll, 0);
  runScript(ScriptBuilder().add(kScroll, {0x5, 3, 3}));
  EXPECT_EQ(systemState.scrollSetting, 1) << "mode 5 does nothing";
  EXPECT_EQ(mapState.scrollLeftX, 0);
  runScript(ScriptBuilder().add(kScroll, {0x3}));
  EXPECT_EQ(systemState.scrollSetting, 0);
}

// Cells left of and above the map are taken as given: only cells past the
// far edges are reported and clamped. Whatever is given, the character's
// cell stays within a few map widths, and every reading of it (the
// variable operation's fields, the frame's tile and event tests, the drawn
// scene) stays inside the map.
TEST_F(PlaceCommandTest, CellsLeftOfAndAboveTheMapAreTakenAsGiven) {
  constexpr int32_t kPlus = 124;
  const auto field = [this](int32_t who, int32_t code) {
    variable(8) = 0;
    runScript(ScriptBuilder().add(kPlus, {var(8), (1 << 12), who, code}), -1, 1, 5);
    return variable(8);
  };
  addEvent({.id = 0, .x = 4, .y = 4});
  variable(1) = INT_MIN;
  struct Case {
    const char* name;
    int32_t x, y;  // the command's arguments; var(1) stands for INT_MIN
    int32_t half;  // the option's half-tile bit
    int32_t cellX, cellY;
    int32_t heroX, heroY;  // the request holds half tiles, doubled in 32 bits
  };
  // Half tiles of a 10 x 8 map: 20 across, 16 down. -2^31 leaves -8 when
  // divided by 20 and nothing when divided by 16.
  const Case cases[] = {
      {"half a tile left and above", -1, -1, 1, -1, -1, -1, -1},
      {"a tile left and above", -1, -1, 0, -2, -2, -2, -2},
      {"the lowest half tiles", var(1), var(1), 1, -8, 0, -8, 0},
      {"the lowest tiles", var(1), var(1), 0, -16, 0, 0, 0},
  };
  MapScene scene;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reports().clear();
    EXPECT_TRUE(place({0, c.x, c.y, 0, c.half}));
    EXPECT_EQ(mapState.events[1].x, c.cellX);
    EXPECT_EQ(mapState.events[1].y, c.cellY);

    screenState.transferRequested = 0;
    place({-1, c.x, c.y, -1, c.half});
    ASSERT_EQ(screenState.transferRequested, 1);
    transferMap(scene);
    EXPECT_EQ(player.x, c.heroX);
    EXPECT_EQ(player.y, c.heroY);
    EXPECT_TRUE(reports().empty()) << reports()[0].line1;

    for (int32_t id : {0, -2}) {
      const int32_t x = id == 0 ? c.cellX : c.heroX, y = id == 0 ? c.cellY : c.heroY;
      // x / 2 truncates toward zero: half a tile left reads as tile 0.
      EXPECT_EQ(field(id, 0), ((x / 2) % 10 + 10) % 10) << "tile x of " << id;
      EXPECT_EQ(field(id, 1), ((y / 2) % 8 + 8) % 8) << "tile y of " << id;
      EXPECT_EQ(field(id, 2), (x % 20 + 20) % 20) << "half-tile x of " << id;
      EXPECT_EQ(field(id, 3), (y % 16 + 16) % 16) << "half-tile y of " << id;
    }
    for (int n = 0; n < 3; ++n) frame();
    resetSceneSprites(scene);
    drawMapScene(scene);
  }
}

}  // namespace
