// The route executor: setting commands, blocked steps, turns, values read
// through storage locations, relative codes and route indexes out of range.

#include <gtest/gtest.h>

#include "world/move_route.h"
#include "world_fixture.h"

namespace {

// A 10 x 10 map in which '#' cells get 0x0F, with the hero at (0, 0); most routes here run on a
// bare Game_Character.
class MoveRouteTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    makeMap(std::vector<std::string>(10, std::string(10, '.')), {{'#', 0x0F}});
    placeHero(0, 0);
  }
  // Starts `commands` as a forced route at index 0. The flags go into byte 5 of the route's bytes,
  // where these tests put kRouteRepeat and kRouteSkipBlocked.
  Game_Character& forced(Game_Character& c, std::vector<MoveCommand> commands, uint8_t flags = 0) {
    c.currentRoute.bytes[5] = flags;
    c.currentRoute.commands = std::move(commands);
    c.routeIndex = 0;
    c.forcedRouteActive = 1;
    return c;
  }
};

TEST_F(MoveRouteTest, SettingCommandsRunTogetherAndRepeat) {
  Game_Character c;
  // All four setting commands run in one call: an opacity of 300 comes out as 255, and -5 below
  // comes out as 0. With the repeat flag the route stays forced at index 0; without it the route
  // ends.
  forced(c, {move(36), move(38), move(29, {5}), move(45, {300})}, kRouteRepeat);
  runMoveRoute(c);
  EXPECT_EQ(c.directionFix, 1);
  EXPECT_EQ(c.passThrough, 1);
  EXPECT_EQ(c.moveSpeed, 5);
  EXPECT_EQ(c.opacity, 255);
  EXPECT_EQ(c.routeIndex, 0) << "back to the start for the next call";
  EXPECT_TRUE(c.forcedRouteActive);
  forced(c, {move(45, {-5})});
  runMoveRoute(c);
  EXPECT_EQ(c.opacity, 0);
  EXPECT_FALSE(c.forcedRouteActive);
}

TEST_F(MoveRouteTest, BlockedStepsWaitUnlessSkipped) {
  for (uint8_t flags : {uint8_t{0}, kRouteSkipBlocked}) {
    Game_Character c;
    c.setCharacterPosition(0, 4, 1);
    // Each call tries code 1 from (0, 4) and x stays 0. Without the skip flag the index waits at
    // 0; with it, two calls pass two commands.
    forced(c, {move(1), move(1), move(1)}, flags);
    for (int i = 0; i < 2; ++i) runMoveRoute(c);
    EXPECT_EQ(c.routeIndex, flags ? 2 : 0);
    EXPECT_EQ(c.x, 0);
  }
}

TEST_F(MoveRouteTest, TurnsOneACall) {
  struct Case {
    uint8_t code;
    bool eight;
    int16_t from, to;
  };
  // Each case holds two identical turns, but a call performs only the first, so the index ends at
  // 1.
  const Case cases[] = {{12, false, 6, 4}, {12, false, 8, 2}, {12, true, 8, 1}, {15, false, 4, 6},
                        {9, false, 2, 4},  {22, false, 2, 4}, {23, true, 2, 3}};
  for (const Case& c : cases) {
    Game_Character ch;
    ch.eightDirectionGraphics = c.eight;
    ch.direction = c.from;
    forced(ch, {move(c.code), move(c.code)});
    runMoveRoute(ch);
    EXPECT_EQ(ch.direction, c.to) << int(c.code);
    EXPECT_EQ(ch.routeIndex, 1);
  }
}

TEST_F(MoveRouteTest, ValuesComeFromStorageLocationsAndRelativeCodesAreOwn) {
  variableStore.writeLocationInt(script::var(7), 30);
  Game_Character c;
  forced(c, {move(47, {script::var(7)})});
  runMoveRoute(c);
  EXPECT_EQ(c.waitCounter, 30);
  // At two ticks a frame, the 30-tick wait runs down in 15 updates.
  frameUnit = 2;
  int frames = 0;
  while (c.waitCounter > 0 && frames < 100) {
    c.updateCharacterMotion();
    ++frames;
  }
  EXPECT_EQ(frames, 15) << "30 ticks at two ticks a frame";

  reports().clear();
  // Codes 1,100,003 and 1,600,003 run by the hero each give one report.
  forced(player, {move(28, {1'100'003, 9})});
  runMoveRoute(player);
  EXPECT_EQ(reports().size(), 1u) << "the hero has no self variables";
  forced(player, {move(28, {1'600'003, 9})});
  runMoveRoute(player);
  EXPECT_EQ(reports().size(), 2u);
}

TEST_F(MoveRouteTest, IndexesOutsideTheRouteAreNeverRead) {
  for (int16_t index : {int16_t{-5}, int16_t{4}, int16_t{32767}}) {
    Game_Character c;
    forced(c, {move(36), move(38)});
    // With two commands, -5, 4 and 32767 all fall outside 0..1, so nothing runs and the index
    // stays as set.
    c.routeIndex = index;
    runMoveRoute(c);
    EXPECT_EQ(c.directionFix, 0) << index;
    EXPECT_EQ(c.routeIndex, index);
  }
}

TEST_F(MoveRouteTest, ANewForcedRouteKeepsTheSavedOwnRoute) {
  EventSpec spec{.id = 1, .x = 4, .y = 4, .moveType = 1};
  spec.route = {move(8), move(9), move(10), move(11)};
  Game_Event& e = addEvent(spec);
  e.routeIndex = 3;
  // Command 201 with argument 1 forces a route on event 1, whose own four-command route is at
  // index 3.
  EventCommand command = makeCommand(201, {1});
  MoveRoute first;
  first.commands = {move(36)};
  first.bytes[5] = kRouteRepeat;
  command.moveRoute = {first};
  mainInterpreter.currentCommand = &command;
  cmdMoveRoute(mainInterpreter);
  EXPECT_TRUE(e.forcedRouteActive);
  MoveRoute second;
  second.commands = {move(37)};
  command.moveRoute = {second};
  cmdMoveRoute(mainInterpreter);  // runs at once and ends
  EXPECT_FALSE(e.forcedRouteActive);
  EXPECT_EQ(e.routeIndex, 3);
  EXPECT_EQ(e.currentRoute.commands.size(), 4u);
  // command is a local, so the interpreter must not keep pointing at it.
  mainInterpreter.currentCommand = nullptr;
}

}  // namespace
