// Erasing map events: the fade, the one-frame pause, the end of the
// erasing script and the next start in the same frame.

#include <gtest/gtest.h>

#include "world_fixture.h"

namespace {

using script::kErase;
using script::var;

class EraseEventTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // Every test starts on a 6 by 6 map with the hero in the top-left corner, away from the events
    // it adds.
    makeMap(std::vector<std::string>(6, std::string(6, '.')));
    placeHero(0, 0);
  }
};

TEST_F(EraseEventTest, AnotherEventFadesAndTheScriptPausesOneFrame) {
  struct Case {
    int32_t fade;
    int16_t opacity;
    int32_t duration;
  };
  // A fade of 0 or below hides the event at once with no timer. A fade of 12 keeps opacity 255 and
  // sets both the duration and the timer to 12.
  for (const Case& c : {Case{0, 0, 0}, Case{-7, 0, 0}, Case{12, 255, 12}}) {
    // Clearing the events keeps each case's event at index 0.
    mapState.events.clear();
    addEvent({.id = 4, .x = 2, .y = 2});
    EventInterpreter& script = runScript(ScriptBuilder().add(kErase, {4, c.fade}).set(var(1), 1));
    const Game_Event& event = mapState.events[0];
    EXPECT_EQ(event.opacity, c.opacity) << c.fade;
    EXPECT_EQ(event.eraseDuration, c.duration) << c.fade;
    EXPECT_EQ(event.eraseTimer, c.duration) << c.fade;
    EXPECT_EQ(event.eraseStartOpacity, 255) << c.fade;
    // The write to variable 1 after the erase command only runs on the next frame, so it stays at
    // 0 here.
    EXPECT_EQ(variable(1), 0) << "paused for the frame";
    runFrame(script);
    EXPECT_EQ(variable(1), 1);
    variable(1) = 0;
  }
}

TEST_F(EraseEventTest, AMissingEventCostsOnlyThePause) {
  // Event 9 does not exist, yet the script still waits one frame before going on.
  EventInterpreter& script = runScript(ScriptBuilder().add(kErase, {9, 0}).set(var(1), 1));
  EXPECT_EQ(variable(1), 0);
  runFrame(script);
  EXPECT_EQ(variable(1), 1);
}

TEST_F(EraseEventTest, AnAutoStartEventErasingItselfStartsTheNextInTheSameFrame) {
  // Target -1 erases the running event itself, which ends its script, so the set to 99 never runs.
  addEvent({.id = 1, .x = 1, .y = 1, .trigger = kTriggerAutoStart,
            .commands = ScriptBuilder().add(kErase, {-1, 0}).set(var(1), 99).build()});
  addEvent({.id = 2, .x = 3, .y = 3, .trigger = kTriggerAutoStart,
            .commands = ScriptBuilder().set(var(2), 7).build()});
  frame();
  EXPECT_EQ(mapState.events[0].opacity, 0);
  EXPECT_EQ(variable(1), 0) << "the erasing script ended";
  EXPECT_EQ(mainInterpreter.mapEventId, 2) << "the next event started in the erasing frame";
  EXPECT_EQ(variable(2), 0) << "and runs from the next frame on";
  frame();
  EXPECT_EQ(variable(2), 7);
  EXPECT_EQ(variable(1), 0);
}

TEST_F(EraseEventTest, TheRunningEventIsLeftAloneWhenItIsGoneOrOnAnotherMap) {
  struct Case {
    int32_t mapId;
    int32_t eventId;
    const char* what;
  };
  for (const Case& c : {Case{0, 9, "no longer on the map"}, Case{5, 1, "started on another map"}}) {
    mapState.events.clear();
    addEvent({.id = 1, .x = 1, .y = 1});
    interpreter_ = EventInterpreter();
    // The script is started with map 0 and event 9, or with map 5 and event 1. In both cases the
    // erase leaves event 1 untouched, with eraseDuration -1 and opacity 255. After two frames the
    // script has ended and variable 1 is still 0.
    startScript(interpreter_, ScriptBuilder().add(kErase, {-1, 0}).set(var(1), 1).shared(), c.mapId, c.eventId, -1);
    runFrame(interpreter_);
    runFrame(interpreter_);
    EXPECT_EQ(interpreter_.commandList, nullptr) << c.what;
    EXPECT_EQ(mapState.events[0].eraseDuration, -1) << c.what;
    EXPECT_EQ(mapState.events[0].opacity, 255) << c.what;
    EXPECT_EQ(variable(1), 0) << c.what;
  }
}

TEST_F(EraseEventTest, ACommonEventCannotEraseItselfAndGoesOnNextFrame) {
  // With the extra argument 3, target -1 produces one report instead of erasing anything, but the
  // script still pauses for a frame.
  EventInterpreter& script = runScript(ScriptBuilder().add(kErase, {-1, 0}).set(var(1), 1), 3);
  EXPECT_EQ(reports().size(), 1u);
  EXPECT_EQ(variable(1), 0);
  runFrame(script);
  EXPECT_EQ(variable(1), 1);
}

}  // namespace
