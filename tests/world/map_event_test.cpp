// Map events: page choice at construction and on refresh, page changes
// under a forced route, the erase fade, and interpreters that go away with
// their page.

#include <gtest/gtest.h>

#include "interpreter/command_dispatcher.h"
#include "world_fixture.h"

namespace {

using script::var;

// Every test here uses a 10 x 10 map with the hero at (0, 0). pageWhenVariable returns a copy of
// the page with its first condition on variable n against atLeast. The tests use it for pages that
// hold once n reaches that value.
class MapEventTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    makeMap(std::vector<std::string>(10, std::string(10, '.')));
    placeHero(0, 0);
  }
  static EventPage pageWhenVariable(EventPage page, int32_t n, int32_t atLeast) {
    page.conditionFlags[0] = 0x11;
    page.leftOperands[0] = var(n);
    page.rightOperands[0] = atLeast;
    return page;
  }
};

// Variable 1 is set before the event is built, so construction already picks page 1. Its placement
// options move the event from (4, 4) to (7, 7), pixels included.
TEST_F(MapEventTest, ConstructionTakesTheHighestHoldingPageWithItsPlacement) {
  variableStore.writeLocationInt(var(1), 1);
  EventPage second = pageOf({.graphic = "second.png", .options = 0x40 | 0x80});
  Game_Event& e = addEvent({.id = 3, .x = 4, .y = 4}, {pageWhenVariable(second, 1, 1)});
  EXPECT_EQ(e.activePage, 1);
  EXPECT_EQ(e.graphicName, "second.png");
  EXPECT_EQ(e.x, 7);
  EXPECT_EQ(e.y, 7);
  EXPECT_EQ(e.pixelY, 7 * 64);
}

// A new page with the same direction byte keeps the direction the event turned to since. A page
// with a different byte, 8 here, replaces it.
TEST_F(MapEventTest, PageChangesKeepWhatTheEventTookSince) {
  EventPage second = pageOf({.graphic = "b.png"});
  Game_Event& e = addEvent({.id = 1, .x = 2, .y = 2}, {pageWhenVariable(second, 1, 1)});
  e.direction = 4;
  variableStore.writeLocationInt(var(1), 1);
  mapState.refreshAllEvents();
  EXPECT_EQ(mapState.events[0].direction, 4) << "same direction byte";
  EventPage third = pageWhenVariable(pageOf({.graphic = "c.png"}), 1, 2);
  third.direction = 8;
  mapState.events[0].definition.pages.push_back(third);
  variableStore.writeLocationInt(var(1), 2);
  mapState.refreshAllEvents();
  EXPECT_EQ(mapState.events[0].direction, 8);
}

// Under a forced route the running two-command route stays current. The new page's route goes into
// savedRoute, which is what resumes when the forced route ends.
TEST_F(MapEventTest, APageChangeUnderAForcedRouteReplacesTheRouteThatResumes) {
  EventPage second = pageOf({.moveType = 1, .route = {move(36)}});
  Game_Event& e = addEvent({.id = 1, .x = 2, .y = 2}, {pageWhenVariable(second, 1, 1)});
  e.forcedRouteActive = 1;
  e.currentRoute.commands = {move(38), move(39)};
  variableStore.writeLocationInt(var(1), 1);
  mapState.refreshAllEvents();
  EXPECT_EQ(mapState.events[0].currentRoute.commands.size(), 2u);
  EXPECT_EQ(mapState.events[0].savedRoute.commands.size(), 1u);
}

// Each update is checked, not only the last, so the opacity may not dip below 0 on any step. After
// four updates the event is erased and shows no page.
TEST_F(MapEventTest, TheEraseFadeEndsInNoPageAndNeverGoesNegative) {
  Game_Event& e = addEvent({.id = 1, .x = 2, .y = 2, .trigger = kTriggerAutoStart, .commands = ScriptBuilder().build()});
  e.startRequested = 0;
  e.eraseStartOpacity = 255;
  e.eraseDuration = 4;
  e.eraseTimer = 4;
  frameUnit = 3;
  for (int i = 0; i < 4; ++i) {
    mapState.events[0].updateEvent();
    EXPECT_GE(mapState.events[0].opacity, 0);
    EXPECT_EQ(mapState.events[0].startRequested, 0) << "a fading event does not start";
  }
  EXPECT_EQ(mapState.events[0].erased, 1);
  EXPECT_EQ(mapState.events[0].activePage, -1);
}

// Changing to page 1 replaces the event's interpreter. The message and choice waits that pointed
// at the old one are cleared.
TEST_F(MapEventTest, AnInterpreterGoneWithItsPageLetsGoOfItsWaits) {
  EventPage second = pageOf({.trigger = kTriggerParallel, .commands = ScriptBuilder().build()});
  Game_Event& e = addEvent({.id = 1, .x = 2, .y = 2, .trigger = kTriggerParallel, .commands = ScriptBuilder().build()},
                           {pageWhenVariable(second, 1, 1)});
  ASSERT_EQ(e.interpreters.size(), 1u);
  screenState.messageInterpreter = &e.interpreters.front();
  screenState.choiceInterpreter = &e.interpreters.front();
  // A copy made before the refresh keeps its own interpreter, so the refresh does not reach into
  // copies.
  const Game_Event snapshot = e;
  variableStore.writeLocationInt(var(1), 1);
  mapState.refreshAllEvents();
  EXPECT_EQ(screenState.messageInterpreter, nullptr);
  EXPECT_EQ(screenState.choiceInterpreter, nullptr);
  EXPECT_EQ(snapshot.interpreters.size(), 1u);
}

}  // namespace

namespace {

// A command code registered only by the test below and unregistered at its end.
constexpr int32_t kReplaceWorldCode = 424242;

// What a load does to the map from inside a script: every event replaced.
bool replaceTheWorld(EventInterpreter&) {
  // Destroys every event, including the one whose interpreter is running this command.
  destroyGameEvents(mapState.events);
  saveJustLoaded = 1;
  return false;
}

// The event whose parallel script runs the load stays alive until the script returns. Only then is
// the event list empty and the message wait released.
TEST_F(MapEventTest, ASaveLoadedByAParallelScriptKeepsTheRunningEventUntilItReturns) {
  ASSERT_TRUE(registerCommand(kReplaceWorldCode, replaceTheWorld, CommandOutcome::result));
  const CommandList script = ScriptBuilder().add(kReplaceWorldCode).build();
  Game_Event& e = addEvent({.id = 1, .x = 2, .y = 2, .trigger = kTriggerParallel, .commands = script});
  screenState.messageInterpreter = &e.interpreters.front();
  mapState.updateMap();
  EXPECT_TRUE(mapState.events.empty());
  EXPECT_EQ(screenState.messageInterpreter, nullptr) << "released once the script returned";
  // Both the global flag and the command registration are undone, so later tests start without
  // them.
  saveJustLoaded = 0;
  registerCommand(kReplaceWorldCode, nullptr, CommandOutcome::result);
}

}  // namespace
