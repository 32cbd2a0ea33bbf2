// Frames of the map world with scripted input: followers trailing the
// hero, the camera on a looping map, the triggers, event pages, parallel
// pages and forced move routes that hold their scripts.

#include <gtest/gtest.h>

#include "world_fixture.h"

namespace {

using script::var;

// var(n) += 1, as an event's whole script.
CommandList countUp(int32_t n) { return ScriptBuilder().variable(var(n), 1, 0, script::ops(1, 0)).build(); }

// Every test starts on a 30 by 15 floor map; '#' gets attribute 0x0F and 'C' gets 0x80.
class WorldScenarioTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    makeMap(std::vector<std::string>(15, std::string(30, '.')), {{'#', 0x0F}, {'C', 0x80}});
  }
  // Sets the 8-way and the 4-way direction alike, so the input is the same however it is read.
  void holdDirection(int32_t d) { inputState.direction8 = inputState.direction4 = d; }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  // Frames until the hero took `steps` more steps (at most 20 frames each).
  void walk(int32_t d, int steps) {
    holdDirection(d);
    for (int taken = 0, guard = 0; taken < steps && guard < 20 * steps; ++guard) {
      const int32_t x = player.x, y = player.y;
      frame();
      if (player.x != x || player.y != y) ++taken;
    }
    holdDirection(0);
  }
};

// With spacing 1, follower k stands k cells behind the hero. With spacing 20 after 30 steps from x
// 4, the hero is at 34 and follower 1 at 14; follower 2 would need x -6, so it and later followers
// stay at 4.
TEST_F(WorldScenarioTest, FollowersTrailAtTheirSpacing) {
  placeHero(4, 10);
  systemState.systemValue37 = 1;
  walk(6, 8);
  frames(12);
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(player.followers[static_cast<size_t>(k - 1)].x, player.x - k) << k;

  player = Game_Player();
  placeHero(4, 10);
  systemState.systemValue37 = 20;
  walk(6, 30);
  frames(12);
  EXPECT_EQ(player.followers[0].x, player.x - 20);
  for (int k = 2; k <= 5; ++k) EXPECT_EQ(player.followers[static_cast<size_t>(k - 1)].x, 4) << k;
}

// x counts half-tile cells, so the 30-tile map is 60 wide and 50 starts near the right edge.
// Walking right for 200 frames must wrap x below 10 while the screen position moves at most 8
// pixels per frame.
TEST_F(WorldScenarioTest, TheCameraFollowsAndWrapsOnALoopingMap) {
  mapState.loopX = 1;
  placeHero(50, 10);
  int32_t lastScreenX = player.computeScreenX(true);
  bool wrapped = false;
  holdDirection(6);
  for (int i = 0; i < 200; ++i) {
    frame();
    const int32_t screenX = player.computeScreenX(true);
    EXPECT_LE(std::abs(screenX - lastScreenX), 8) << "the view never jumps";
    lastScreenX = screenX;
    if (player.x < 10) wrapped = true;
  }
  EXPECT_TRUE(wrapped);
  EXPECT_GE(player.x, 0);
  EXPECT_LT(player.x, 60);
  EXPECT_NE(mapState.displayX, 0) << "the camera followed";
}

// The hero at half-tile (8, 6), tile (4, 3), faces up across the 'C' at tile (4, 2) to the event
// at (4, 1). Pressing decide runs its script once.
TEST_F(WorldScenarioTest, TheActionKeyReachesAcrossACounter) {
  makeMap({"..........", "..........", "....C.....", "..........", ".........."}, {{'C', 0x80}});
  gameBasicData.byteSettings[8] = 1;  // whole-tile steps
  player = Game_Player();
  addEvent({.id = 1, .x = 4, .y = 1, .trigger = kTriggerActionKey, .commands = countUp(1)});
  placeHero(8, 6);
  player.direction = 8;
  inputState.decidePushed = 1;
  frame();
  inputState.decidePushed = 0;
  frames(2);
  EXPECT_EQ(variableStore.readLocationInt(var(1)), 1);
  EXPECT_EQ(mapState.events[0].direction, 2) << "it faced the hero while its script ran";
}

// Standing on a hero-touch event for 20 frames counts only once. An event-touch event on the same
// cell counts again in most of 10 frames, while the hero-touch count stays 1.
TEST_F(WorldScenarioTest, HeroTouchStartsOnceAndEventTouchEveryFrame) {
  addEvent({.id = 1, .x = 6, .y = 5, .trigger = kTriggerHeroTouch, .graphic = "", .commands = countUp(1)});
  placeHero(10, 10);
  walk(6, 2);
  frames(20);
  EXPECT_EQ(variableStore.readLocationInt(var(1)), 1);

  addEvent({.id = 2, .x = 6, .y = 5, .trigger = kTriggerEventTouch, .graphic = "", .commands = countUp(2)});
  frames(10);
  EXPECT_GE(variableStore.readLocationInt(var(2)), 5) << "requested again whenever the main interpreter is idle";
  EXPECT_EQ(variableStore.readLocationInt(var(1)), 1);
}

TEST_F(WorldScenarioTest, APageSwitchesOnAVariableAndAParallelPageRuns) {
  EventSpec first{.id = 1, .x = 2, .y = 2, .graphic = "a.png"};
  EventPage second = pageOf({.trigger = kTriggerParallel, .graphic = "b.png", .commands = countUp(2)});
  // pageRefreshPending below makes the pages be checked again once var 1 is set.
  second.conditionFlags[0] = 0x11;  // var 1 >= 1
  second.leftOperands[0] = var(1);
  second.rightOperands[0] = 1;
  addEvent(first, {second});
  placeHero(20, 20);
  frames(2);
  EXPECT_EQ(mapState.events[0].graphicName, "a.png");
  variableStore.writeLocationInt(var(1), 1);
  mapState.pageRefreshPending = 1;
  frames(5);
  EXPECT_EQ(mapState.events[0].graphicName, "b.png");
  EXPECT_EQ(mapState.events[0].activePage, 1);
  // Five frames give exactly five passes of the parallel page.
  EXPECT_EQ(variableStore.readLocationInt(var(2)), 5) << "one pass of the parallel script per frame";
}

TEST_F(WorldScenarioTest, AForcedRouteWithTheWaitBitHoldsItsScriptThenTheOwnRouteResumes) {
  EventSpec walker{.id = 1, .x = 5, .y = 5, .moveType = 1};
  walker.route = {move(8), move(9), move(10), move(11), move(8), move(9), move(10)};
  walker.routeFlags = kRouteRepeat;
  Game_Event& event = addEvent(walker);
  event.moveFrequency = 0;
  placeHero(40, 20);
  // Runs the walker's own repeating route until command 3 is next; 50 updates is the limit.
  for (int guard = 0; guard < 50 && mapState.events[0].routeIndex != 3; ++guard) mapState.events[0].updateEvent();
  ASSERT_EQ(mapState.events[0].routeIndex, 3);
  // A high move frequency keeps the own route resting while the forced route runs.
  mapState.events[0].moveFrequency = 100;  // the own route rests meanwhile

  MoveRoute forced;
  forced.bytes[5] = kRouteWait;
  forced.commands = {move(0), move(0), move(0)};  // three steps down
  // The route command carries the forced route. The variable set after it shows when the script
  // has moved past the command.
  EventCommand routeCommand = makeCommand(201, {1});
  routeCommand.moveRoute = {forced};
  CommandList list{routeCommand};
  const CommandList rest = ScriptBuilder().set(var(3), 1).build();
  list.insert(list.end(), rest.begin(), rest.end());
  startCommands(mainInterpreter, std::make_shared<const CommandList>(list));
  int framesHeld = 0;
  // Frames until var 3 is set, 200 at most. With the wait bit, the script waits at the route
  // command until all three steps are done.
  for (int i = 0; i < 200 && variableStore.readLocationInt(var(3)) == 0; ++i) {
    frame();
    ++framesHeld;
  }
  EXPECT_EQ(variableStore.readLocationInt(var(3)), 1);
  EXPECT_GT(framesHeld, 10) << "three steps take time";
  EXPECT_EQ(mapState.events[0].y, 13);
  EXPECT_FALSE(mapState.events[0].forcedRouteActive);
  EXPECT_EQ(mapState.events[0].routeIndex, 3);
  // Once the forced route ends, the own route is back at index 3 with all seven commands.
  EXPECT_EQ(mapState.events[0].currentRoute.commands.size(), 7u);
}

}  // namespace
