#include <gtest/gtest.h>

#include <vector>

#include "interpreter/interpreter_services.h"
#include "interpreter/parallel_common_events.h"
#include "script_harness.h"

namespace {

using namespace script;

// The running map's parallel common events, refreshed as the map world
// refreshes them when a script changed a value.
std::vector<ParallelCommonEntry>& entries() {
  static std::vector<ParallelCommonEntry> list;
  return list;
}
uint8_t pagesPending = 0;

class ParallelCommonTest : public InterpreterTest {
 protected:
  void SetUp() override {
    InterpreterTest::SetUp();
    savedServices_ = interpreterServices;
    entries().clear();
    pagesPending = 0;
    interpreterServices.pageRefreshPending = &pagesPending;
    interpreterServices.refreshAllEvents = [] {
      for (ParallelCommonEntry& entry : entries()) refreshParallelCommon(entry);
      pagesPending = 0;
    };
    interpreterServices.takeMapEventStart = nullptr;
  }
  void TearDown() override {
    entries().clear();
    interpreterServices = savedServices_;
    InterpreterTest::TearDown();
  }

  // Common event `index` runs in parallel: kind 2 while variable 5 is 1,
  // kind 3 always.
  static void parallel(int32_t index, int kind, const ScriptBuilder& script) {
    CommonEvent& event = commonEvents[static_cast<size_t>(index)];
    event.startCondition = startByte(kind, 2);
    event.conditionCode = var(5);
    event.conditionValue = 1;
    event.commands = script.build();
  }

  // The frame body's interpreter steps: the main interpreter, then the
  // parallel common events.
  void runFrameBody() {
    runFrame(mainInterpreter);
    runParallelCommonEvents(entries(), 3);
  }

  static const ParallelCommonEntry& entry(size_t k) { return entries()[k]; }

  InterpreterServices savedServices_;
};

// Counts frames in variable `n`: one step a frame, for ever.
ScriptBuilder countFrames(int32_t n) {
  ScriptBuilder script;
  script.loop().variable(var(n), 1, 0, ops(1, 0)).add(kWait, {1}).endLoop();
  return script;
}

TEST_F(ParallelCommonTest, MapSetUpMakesOneEntryPerParallelCommonEvent) {
  parallel(4, 2, countFrames(6));
  parallel(9, 3, countFrames(7));
  commonEvents[2].startCondition = startByte(1, 2);
  variable(5) = 0;
  addParallelCommonEntries(entries());
  ASSERT_EQ(entries().size(), 2u);
  EXPECT_EQ(entry(0).commonEvent, 4);
  EXPECT_TRUE(entry(0).interpreters.empty());
  EXPECT_EQ(entry(1).commonEvent, 9);
  ASSERT_EQ(entry(1).interpreters.size(), 1u);
  EXPECT_EQ(entry(1).interpreters[0].isParallel, 1);
  EXPECT_EQ(entry(1).interpreters[0].isMain, 0);

  // The list lives across map changes.
  variable(5) = 1;
  addParallelCommonEntries(entries());
  EXPECT_EQ(entries().size(), 2u);
  EXPECT_TRUE(entry(0).interpreters.empty());
}

TEST_F(ParallelCommonTest, WhileTheConditionHoldsItRunsAndIsDroppedMidScriptAtTheNextRefresh) {
  parallel(4, 2, countFrames(6));
  addParallelCommonEntries(entries());
  variable(5) = 1;
  refreshParallelCommon(entries()[0]);
  for (int i = 0; i < 3; ++i) runFrameBody();
  EXPECT_EQ(variable(6), 3);
  const EventInterpreter& running = entry(0).interpreters.at(0);
  EXPECT_EQ(running.commonEventIndex, 4);
  EXPECT_EQ(running.mapEventId, -1);
  EXPECT_EQ(running.mapId, 3);
  EXPECT_EQ(running.commandList, commonEvents[4].commands.share());

  // The main interpreter, idle, refreshes the pages its script changed.
  variable(5) = 0;
  pagesPending = 1;
  runFrameBody();
  EXPECT_TRUE(entry(0).interpreters.empty());
  EXPECT_EQ(variable(6), 3);

  // Kept again, it starts from the top.
  variable(5) = 1;
  pagesPending = 1;
  runFrameBody();
  runFrameBody();
  EXPECT_EQ(variable(6), 5);
}

TEST_F(ParallelCommonTest, AlwaysParallelRestartsTheFrameAfterItEnds) {
  parallel(9, 3, ScriptBuilder().variable(var(7), 1, 0, ops(1, 0)));
  variable(5) = 0;
  addParallelCommonEntries(entries());
  for (int i = 0; i < 4; ++i) runFrameBody();
  EXPECT_EQ(variable(7), 4);
  pagesPending = 1;
  runFrameBody();
  EXPECT_EQ(variable(7), 5);
  EXPECT_EQ(entry(0).interpreters.size(), 1u);
}

TEST_F(ParallelCommonTest, OtherKindsAndEventsPastTheListHaveNoInterpreter) {
  parallel(4, 3, countFrames(6));
  entries().resize(3);
  entries()[0].commonEvent = 4;
  entries()[1].commonEvent = 2;  // kind 0 by default
  entries()[2].commonEvent = 40;
  for (ParallelCommonEntry& e : entries()) refreshParallelCommon(e);
  EXPECT_EQ(entry(0).interpreters.size(), 1u);
  EXPECT_TRUE(entry(1).interpreters.empty());
  EXPECT_TRUE(entry(2).interpreters.empty());

  // An interpreter its entry kept stays as it was; once the event turns
  // into an auto-start one, it is dropped.
  runFrameBody();
  const EventInterpreter* kept = &entry(0).interpreters[0];
  refreshParallelCommon(entries()[0]);
  EXPECT_EQ(&entry(0).interpreters[0], kept);
  EXPECT_NE(kept->commandList, nullptr);
  commonEvents[4].startCondition = startByte(1, 2);
  refreshParallelCommon(entries()[0]);
  EXPECT_TRUE(entry(0).interpreters.empty());
}

TEST_F(ParallelCommonTest, ADroppedInterpreterLetsGoOfTheWindowsThatWaitForIt) {
  parallel(4, 2, countFrames(6));
  variable(5) = 1;
  addParallelCommonEntries(entries());
  runFrameBody();
  EventInterpreter& waiting = entries()[0].interpreters[0];
  waiting.waitMessage = 1;
  screenState.messageInterpreter = &waiting;
  screenState.choiceInterpreter = &waiting;

  variable(5) = 0;
  refreshParallelCommon(entries()[0]);
  EXPECT_EQ(screenState.messageInterpreter, nullptr);
  EXPECT_EQ(screenState.choiceInterpreter, nullptr);
}

}  // namespace
