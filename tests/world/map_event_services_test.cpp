// What the interpreter asks of the map's events: starts with the turn to
// the hero and back, pages for calls, reservations and the string queries.

#include <gtest/gtest.h>

#include "interpreter/interpreter_services.h"
#include "interpreter/string_queries.h"
#include "world_fixture.h"

namespace {

// Every test here starts on a plain 10 x 10 map with the hero placed by placeHero(4, 10).
class MapEventServicesTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    makeMap(std::vector<std::string>(10, std::string(10, '.')));
    placeHero(4, 10);  // below both events
  }
};

// A start is taken from the first requested event in list order. The event turns to face the hero,
// 2 here since he is below, until endEventTurn turns it back. The request is cleared for an
// action-key event but kept for an auto-start one, and an event with an erase fade running is not
// started.
TEST_F(MapEventServicesTest, StartsTurnToTheHeroAndBack) {
  const CommandList script = ScriptBuilder().build();
  addEvent({.id = 1, .x = 2, .y = 2, .trigger = kTriggerActionKey, .commands = script});
  addEvent({.id = 2, .x = 6, .y = 2, .trigger = kTriggerAutoStart, .commands = script});
  mapState.events[0].startRequested = 1;
  // Facing up first, so both the turn to the hero and the turn back can be seen.
  mapState.events[0].direction = 8;
  int32_t id = -1;
  std::shared_ptr<const CommandList> commands;
  ASSERT_TRUE(interpreterServices.takeMapEventStart(id, commands));
  EXPECT_EQ(id, 1);
  EXPECT_EQ(commands, mapState.events[0].commands.share());
  EXPECT_EQ(mapState.events[0].startRequested, 0);
  EXPECT_EQ(mapState.events[0].direction, 2);
  interpreterServices.endEventTurn(1);
  EXPECT_EQ(mapState.events[0].direction, 8);

  ASSERT_TRUE(interpreterServices.takeMapEventStart(id, commands));
  EXPECT_EQ(id, 2);
  EXPECT_EQ(mapState.events[1].startRequested, 1) << "an auto-start event keeps its request";
  // A running erase fade, which keeps event 2 from starting again.
  mapState.events[1].eraseDuration = 5;
  EXPECT_FALSE(interpreterServices.takeMapEventStart(id, commands)) << "fading events do not start";
}

// Page queries count pages from 0. An unknown event gives -1, page -1 is the commands now shown,
// and a page at or past the count gives nullptr and starts nothing.
TEST_F(MapEventServicesTest, PagesReservationsAndQueries) {
  const CommandList script = ScriptBuilder().set(script::var(1), 1).build();
  EventPage other = pageOf({.graphic = "b.png", .commands = ScriptBuilder().build()});
  other.conditionFlags[0] = 0x21;  // never: var 9 = 12345
  other.leftOperands[0] = script::var(9);
  other.rightOperands[0] = 12345;
  Game_Event& e = addEvent({.id = 7, .x = 2, .y = 2, .graphic = "a.png", .commands = script}, {other});
  // The name table is filled by hand, because addEvent does not fill it.
  mapState.eventIdByName["event7"] = 7;
  // Overlay in slot 2. The filename query below lists the slots one per line, leaving the empty
  // slot 1 as a blank line.
  setOverlayGraphic(e, "over.png", 2);
  EXPECT_EQ(interpreterServices.mapEventPageCount(7), 2);
  EXPECT_EQ(interpreterServices.mapEventPageCount(8), -1);
  EXPECT_EQ(interpreterServices.mapEventPage(7, -1), e.commands.share());
  EXPECT_EQ(interpreterServices.mapEventPage(7, 1)->size(), 1u);
  EXPECT_EQ(interpreterServices.mapEventPage(7, 2), nullptr);
  interpreterServices.requestMapEventStart(7, 2);
  EXPECT_EQ(e.startRequested, 0) << "page 2 is not below the page count";
  interpreterServices.requestMapEventStart(7, 1);
  EXPECT_EQ(e.startRequested, 1);

  EXPECT_EQ(answerGameQuery("<<GET_MAPEVENT_ID_FROM_NAME>>event7", -1, -1, 0), "7");
  EXPECT_EQ(answerGameQuery("<<GET_MAPEVENT_NAME_FROM_ID>>7", -1, -1, 0), "event7");
  EXPECT_EQ(answerGameQuery("<<GET_MAPEVENT_NAME_FROM_ID>>8", -1, -1, 0), "<<NotFound>>");
  EXPECT_EQ(answerGameQuery("<<GET_MAPEV_FILENAME>>7", -1, -1, 0), "a.png\n\nover.png");
  mapState.baseImageName = "base.png";
  EXPECT_EQ(answerGameQuery("<<GET_TILE_FILENAME>>0", -1, -1, 0), "base.png");
  // Tile 0 names the base image. Tile 32 finds no file.
  EXPECT_EQ(answerGameQuery("<<GET_TILE_FILENAME>>32", -1, -1, 0), "<<NotFound>>");
}

// Forced routes are counted over the followers too, not only over the events.
TEST_F(MapEventServicesTest, ForcedRouteAndScrollWaits) {
  addEvent({.id = 1, .x = 2, .y = 2});
  EXPECT_FALSE(interpreterServices.anyForcedRouteRunning());
  player.followers[3].forcedRouteActive = 1;
  EXPECT_TRUE(interpreterServices.anyForcedRouteRunning());
  EXPECT_FALSE(interpreterServices.mapScrolling());
  mapState.startMapScroll(0, 40, 2);
  EXPECT_TRUE(interpreterServices.mapScrolling());
}

// Reading right as 6 and left as 4, variable 20 becomes 0 * 10 + 6 after event 4 and then 6 * 10 +
// 4 = 64 after event 1. This gives both the order and each event's facing while it ran.
TEST_F(MapEventServicesTest, RequestedEventsRunInListOrderFacingTheHeroUntilTheirScriptsEnd) {
  using script::var;
  // Event 4 stands first in the list; each notes its own direction while
  // it runs and the order it ran in.
  const CommandList script = ScriptBuilder()
                                 .add(124, {var(10), 1 << 12, -1, 5})
                                 .variable(var(20), var(20), 10, script::ops(0, 2))
                                 .variable(var(20), var(20), var(10), script::ops(0, 0))
                                 .build();
  addEvent({.id = 4, .x = 2, .y = 5, .trigger = kTriggerActionKey, .commands = script});
  addEvent({.id = 1, .x = 6, .y = 5, .trigger = kTriggerHeroTouch, .commands = script});
  for (Game_Event& event : mapState.events) {
    event.direction = 8;
    event.startRequested = 1;
  }
  placeHero(8, 10);  // between them, on their row
  variable(20) = 0;
  frame();
  // Both ran in one frame, one after the other: 4 facing right, 1 left.
  EXPECT_EQ(variable(20), 64);
  for (const Game_Event& event : mapState.events) {
    EXPECT_EQ(event.direction, 8) << event.id << " turned back";
    EXPECT_EQ(event.startRequested, 0) << event.id;
  }
}

// Command 210 runs event 6's page 1 as event 6, without switching the page the event shows. The
// caller then goes on in the same frame.
TEST_F(MapEventServicesTest, APageCallRunsThePageAsTheEventAndLeavesItsShownPage) {
  using script::var;
  EventPage second = pageOf({.graphic = "b.png", .commands = ScriptBuilder()
                                                                .set(var(1), 5)
                                                                .add(124, {var(2), 1 << 12, -1, 10})
                                                                .build()});
  // Page 1 never holds, so the event keeps showing page 0 and only the call can run page 1.
  second.conditionFlags[0] = 0x21;  // never: var 9 = 12345
  second.leftOperands[0] = var(9);
  second.rightOperands[0] = 12345;
  addEvent({.id = 6, .x = 2, .y = 2, .graphic = "a.png", .commands = ScriptBuilder().set(var(1), 1).build()},
           {second});
  runScript(ScriptBuilder().add(210, {6, 1}).set(var(3), 1));
  EXPECT_EQ(variable(1), 5) << "page 1, not the shown page 0";
  EXPECT_EQ(variable(2), 6) << "the page runs as event 6";
  EXPECT_EQ(variable(3), 1) << "the caller went on in the same frame";
  EXPECT_EQ(mapState.events[0].activePage, 0);
  EXPECT_EQ(mapState.events[0].graphicName, "a.png");
}

}  // namespace
