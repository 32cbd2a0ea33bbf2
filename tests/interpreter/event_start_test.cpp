/*
 * Tests how the main interpreter picks the next script when it is idle. A reserved common event
 * runs first, then a map event handed over by the takeMapEventStart service, then auto-start
 * common events whose condition holds. Each script run through recordRun appends a digit to
 * variable 10, so the order reads as a number such as 573. The fixture clears the three map-world
 * services and the start counter, and restores the services afterwards. Further tests check the
 * condition operators of commonEventConditionHolds and how numbers resolve to characters.
 */
#include <gtest/gtest.h>

#include <memory>

#include "interpreter/character_lookup.h"
#include "interpreter/event_start.h"
#include "interpreter/interpreter_services.h"
#include "script_harness.h"

namespace {

using namespace script;

// Each started script appends its number to variable 10 as a decimal digit,
// so the variable spells the order in which they ran.
ScriptBuilder recordRun(int32_t number) {
  ScriptBuilder script;
  // Variable 10 becomes variable 10 × 10 + number, so runs of 5, 7 and 3 spell 573.
  script.variable(var(10), 10, 0, ops(3, 0)).variable(var(10), number, 0, ops(1, 0));
  return script;
}

class EventStartTest : public InterpreterTest {
 protected:
  void SetUp() override {
    InterpreterTest::SetUp();
    savedServices_ = interpreterServices;
    interpreterServices.takeMapEventStart = nullptr;
    interpreterServices.refreshAllEvents = nullptr;
    interpreterServices.pageRefreshPending = nullptr;
    mapEventStarts() = 0;
  }
  void TearDown() override {
    interpreterServices = savedServices_;
    InterpreterTest::TearDown();
  }

  // Common event `index` starts by itself while variable `conditionVariable`
  // is at least 1, and runs `script`.
  static void autoStart(int32_t index, int32_t conditionVariable, const ScriptBuilder& script) {
    CommonEvent& event = commonEvents[static_cast<size_t>(index)];
    event.startCondition = startByte(1, 1);
    event.conditionCode = var(conditionVariable);
    event.conditionValue = 1;
    event.commands = script.build();
  }

  // One map event (id 7) asks to start, once.
  static int& mapEventStarts() {
    static int starts = 0;
    return starts;
  }
  static bool takeOneMapEventStart(int32_t& eventId, std::shared_ptr<const CommandList>& commands) {
    // The post-increment makes only the first call hand over event 7; every later call reports
    // that nothing is waiting.
    if (mapEventStarts()++ > 0) return false;
    eventId = 7;
    // The map event's script waits one tick, which splits the run across two frames.
    commands = recordRun(7).add(kWait, {1}).shared();
    return true;
  }

  InterpreterServices savedServices_;
};

TEST_F(EventStartTest, ReservationMapEventAndAutoStartRunInThatOrder) {
  autoStart(3, 1, recordRun(3).set(var(1), 0));
  commonEvents[5].commands = recordRun(5).build();
  setUpInterpreter(mainInterpreter, 1);
  interpreterServices.takeMapEventStart = takeOneMapEventStart;
  variable(1) = 1;
  screenState.pendingCommonEvent = 5;

  // Reservation 5 runs and clears pendingCommonEvent, then map event 7 runs until its wait, giving
  // 57.
  runFrame(mainInterpreter);
  // The map event's script waits a tick: it still runs as map event 7.
  EXPECT_EQ(variable(10), 57);
  EXPECT_EQ(mainInterpreter.mapEventId, 7);
  EXPECT_EQ(mainInterpreter.commonEventIndex, -1);
  EXPECT_EQ(screenState.pendingCommonEvent, -1);

  runFrame(mainInterpreter);
  // Map event 7 finishes, then auto-start 3 runs and clears variable 1 so it does not start again,
  // giving 573.
  EXPECT_EQ(variable(10), 573);
  EXPECT_EQ(mainInterpreter.commandList, nullptr);
}

TEST_F(EventStartTest, WithoutTheMapWorldNoMapEventStarts) {
  autoStart(3, 1, recordRun(3).set(var(1), 0));
  setUpInterpreter(mainInterpreter, 1);
  variable(1) = 1;
  runFrame(mainInterpreter);
  EXPECT_EQ(variable(10), 3);
}

TEST_F(EventStartTest, ReservationPastTheListIsDroppedAndTheNextEventStarts) {
  autoStart(3, 1, recordRun(3).set(var(1), 0));
  setUpInterpreter(mainInterpreter, 1);
  variable(1) = 1;
  // A reservation of 20 has no event, so it is dropped without a report and auto-start 3 runs
  // instead.
  screenState.pendingCommonEvent = 20;
  runFrame(mainInterpreter);
  EXPECT_EQ(variable(10), 3);
  EXPECT_EQ(screenState.pendingCommonEvent, -1);
  EXPECT_TRUE(reports().empty());
}

TEST_F(EventStartTest, ReservedEventSpeaksForTheMapEventTheInterpreterLastRan) {
  commonEvents[5].commands = ScriptBuilder().add(kWait, {5}).build();
  // No setUpInterpreter here: the map event id 4 from the interpreter's last run stays alongside
  // the reserved common 5.
  mainInterpreter.mapEventId = 4;
  screenState.pendingCommonEvent = 5;
  runFrame(mainInterpreter);
  EXPECT_EQ(mainInterpreter.commonEventIndex, 5);
  EXPECT_EQ(mainInterpreter.mapEventId, 4);
}

TEST_F(EventStartTest, AutoStartRestartsWhileItsConditionHoldsAndStopsWhenTheScriptClearsIt) {
  // Counts its runs in variable 2 and clears its own condition on the third.
  ScriptBuilder script;
  // Starts while variable 1 is at least 1, adds 1 to variable 2 each run, and clears variable 1
  // once variable 2 reaches 3.
  script.variable(var(2), 1, 0, ops(1, 0)).ifCompare(var(2), 1, 3).set(var(1), 0).endIf();
  autoStart(2, 1, script);
  setUpInterpreter(mainInterpreter, 1);

  // Variable 1 is still 0, so nothing starts.
  runFrame(mainInterpreter);
  EXPECT_EQ(variable(2), 0);

  variable(1) = 1;
  runFrame(mainInterpreter);
  // All three runs happen within one frame, restarting each time until the condition is cleared.
  EXPECT_EQ(variable(2), 3);
  EXPECT_EQ(mainInterpreter.commandList, nullptr);
  runFrame(mainInterpreter);
  EXPECT_EQ(variable(2), 3);

  variable(1) = 1;
  runFrame(mainInterpreter);
  // Variable 2 is already past 3 on this run, so a single run clears the condition again.
  EXPECT_EQ(variable(2), 4);
  EXPECT_EQ(variable(1), 0);
}

TEST_F(EventStartTest, OnlyTheMainInterpreterAtTheTopStartsEvents) {
  autoStart(3, 1, recordRun(3).set(var(1), 0));
  variable(1) = 1;
  interpreter_ = EventInterpreter();
  setUpInterpreter(interpreter_, 1);
  // callDepth 1 marks a called interpreter, and `parallel` is set up as not main; neither starts
  // the auto-start event.
  interpreter_.callDepth = 1;
  runFrame(interpreter_);
  EventInterpreter parallel;
  setUpInterpreter(parallel, 0);
  runFrame(parallel);
  EXPECT_EQ(variable(10), 0);
}

TEST_F(EventStartTest, AStartRefreshesPendingPagesFirst) {
  static uint8_t pending = 0;
  static int refreshes = 0;
  pending = 1;
  refreshes = 0;
  // The refresh runs only while the pending flag is set, and it clears the flag, so the second
  // start does not refresh.
  interpreterServices.pageRefreshPending = &pending;
  interpreterServices.refreshAllEvents = [] {
    ++refreshes;
    pending = 0;
  };
  startNextEvent(mainInterpreter);
  startNextEvent(mainInterpreter);
  EXPECT_EQ(refreshes, 1);
}

TEST_F(EventStartTest, ConditionOperatorsAndOwnSelfVariables) {
  struct Case {
    int op;
    int32_t value, compared;
    bool holds;
  };
  // Traced rows: op 0 holds for 5 against 4 but not 4 against 4, ops 1, 2 and 3 hold for equal
  // values, and ops 7 and 15 fail for equal values.
  const Case cases[] = {
      {0, 5, 4, true},  {0, 4, 4, false}, {1, 4, 4, true},  {2, 4, 4, true},   {2, 3, 4, false},
      {3, 4, 4, true},  {4, 4, 4, false}, {5, 3, 4, true},  {6, 7, 5, true},   {6, 2, 6, false},
      {7, 4, 4, false}, {15, 4, 4, false},
  };
  CommonEvent event;
  event.conditionCode = var(1);
  for (const Case& c : cases) {
    event.startCondition = startByte(1, c.op);
    event.conditionValue = c.compared;
    variable(1) = c.value;
    EXPECT_EQ(commonEventConditionHolds(event, 0), c.holds) << c.op << " " << c.value << " " << c.compared;
  }
  // Its relative self variable is that of the index it is tested for.
  event.conditionCode = 1'600'004;
  event.startCondition = startByte(1, 2);
  event.conditionValue = 9;
  variableStore.commonSelfInts[6][4] = 9;
  EXPECT_TRUE(commonEventConditionHolds(event, 6));
  EXPECT_FALSE(commonEventConditionHolds(event, 5));
}

TEST_F(EventStartTest, CharactersByNumber) {
  struct Case {
    int32_t value, mapEvent;
    bool found, partyMember;
    int32_t id;
  };
  // Traced rows: -2, -3 and -7 give party members 0, 1 and 5, and -8 is not found. -1 gives the
  // running map event, or nothing when there is none, and 0 and 12 are map event ids as they
  // stand. Each row is tried both as a literal and through variable 3.
  const Case cases[] = {
      {-2, -1, true, true, 0}, {-3, -1, true, true, 1},  {-7, 4, true, true, 5},   {-8, 4, false, false, 0},
      {-1, 4, true, false, 4}, {-1, -1, false, false, 0}, {0, -1, true, false, 0}, {12, 4, true, false, 12},
  };
  EventInterpreter interpreter;
  for (const Case& c : cases) {
    interpreter.mapEventId = c.mapEvent;
    variable(3) = c.value;
    for (const int32_t argument : {c.value, var(3)}) {
      // Preset to the opposite flag and -99 so that a found result must overwrite both fields.
      CharacterRef who{!c.partyMember, -99};
      ASSERT_EQ(characterRefById(interpreter, argument, who), c.found) << c.value;
      if (!c.found) continue;
      EXPECT_EQ(who.partyMember, c.partyMember) << c.value;
      EXPECT_EQ(who.id, c.id) << c.value;
    }
  }

  // The world says which characters are there.
  static int marker = 0;
  // The hook returns the marker only for map character 3, and null for party members and every
  // other id.
  interpreterServices.findCharacter = [](CharacterRef who) {
    return who.partyMember || who.id != 3 ? nullptr : reinterpret_cast<Game_Character*>(&marker);
  };
  EXPECT_EQ(findCharacterById(interpreter, 3), reinterpret_cast<Game_Character*>(&marker));
  EXPECT_EQ(findCharacterById(interpreter, 4), nullptr);
  EXPECT_EQ(findCharacterById(interpreter, -2), nullptr);
  interpreter.mapEventId = -1;
  // With no running map event, -1 resolves to no character, so the lookup gives null.
  EXPECT_EQ(findCharacterById(interpreter, -1), nullptr);
}

}  // namespace
