/*
 * Drives EventInterpreter through runFrame, runInterpreter and the main interpreter to check how a
 * frame runs. It covers tick waits, the per-frame step limit with its report and pause, rebasing
 * of relative codes, logging of watched writes, values a called event returns, windows releasing
 * interpreters, command lists outliving a reload, and common-event reservations. It ends with a
 * script written to and loaded from a real data file.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "builder/common_event_writer.h"
#include "builder/data_file_options.h"
#include "core/globals.h"
#include "i18n/language.h"
#include "interpreter/command_arguments.h"
#include "interpreter/command_dispatcher.h"
#include "interpreter/interpreter_services.h"
#include "platform/files.h"
#include "script_harness.h"

namespace {

using namespace script;

class RunLoopTest : public InterpreterTest {
 protected:
  void SetUp() override {
    InterpreterTest::SetUp();
    savedLanguage_ = currentLanguage;
    // The report wording checked below is the one for language 1.
    currentLanguage = 1;
  }
  void TearDown() override {
    currentLanguage = savedLanguage_;
    InterpreterTest::TearDown();
  }
  int savedLanguage_ = 0;
};

TEST_F(RunLoopTest, WaitCountsTicksFromTheFrameOfTheCommand) {
  struct Case {
    int32_t unit, ticks, frameOfNextCommand;
  };
  // Each frame adds unit ticks, and the command's own frame counts. With unit 1 and 3 ticks, the
  // count reaches 3 in frame 3, so the next command runs in frame 4. With unit 3 and 4 ticks, the
  // count reaches 6 in frame 2, so it runs in frame 3. Zero or negative ticks run it in frame 1.
  for (const Case c : {Case{1, 3, 4}, Case{3, 3, 2}, Case{3, 4, 3}, Case{1, -5, 1}, Case{1, 0, 1}}) {
    frameUnit = c.unit;
    variable(1) = 0;
    interpreter_ = EventInterpreter();
    start(interpreter_, ScriptBuilder().add(kWait, {c.ticks}).set(var(1), 1));
    int frame = 0;
    // The ten-frame cap turns a wait that never ends into a failure, not a hang.
    while (variable(1) == 0 && frame < 10) {
      ++frame;
      runFrame(interpreter_);
    }
    EXPECT_EQ(frame, c.frameOfNextCommand) << c.unit << " " << c.ticks;
  }
}

TEST_F(RunLoopTest, EndlessLoopReportsOnceThenPausesThreeTicksAndRunsAgain) {
  interpreter_ = EventInterpreter();
  start(interpreter_, ScriptBuilder().loop().variable(var(1), 1, 0, ops(1, 0)).endLoop());
  // The first frame runs the loop up to the step limit, so the counter passes a million and one
  // report is made.
  runFrame(interpreter_);
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_NE(reports()[0].line1.find("5 million"), std::string::npos) << reports()[0].line1;
  EXPECT_EQ(reports()[0].line2, "");  // the frame took no time on the test clock
  const int32_t afterFirst = variable(1);
  EXPECT_GT(afterFirst, 1'000'000);

  // The next two frames run nothing and report nothing. The third runs again and meets the limit
  // again, giving a second report.
  runFrame(interpreter_);
  runFrame(interpreter_);
  EXPECT_EQ(variable(1), afterFirst);
  EXPECT_EQ(reports().size(), 1u);

  runFrame(interpreter_);
  EXPECT_GT(variable(1), afterFirst);
  EXPECT_EQ(reports().size(), 2u);
}

// The pause after the step limit must hold the script that runs next, even
// when the limit is met in the loop of an event waiting for a call: otherwise
// that script goes on with the whole budget, and each level of a deep chain
// of calls gets another.
TEST_F(RunLoopTest, StepLimitMetInTheCallersLoopPausesTheScriptThatRunsNext) {
  for (const bool calledEventEnded : {false, true}) {
    variable(1) = 0;
    interpreter_ = EventInterpreter();
    ScriptBuilder counting;
    counting.loop().variable(var(1), 1, 0, ops(1, 0)).endLoop();
    ScriptBuilder waitingForTheCall;
    waitingForTheCall.add(kComment);
    start(interpreter_, calledEventEnded ? counting : waitingForTheCall, -1);
    interpreter_.line = 1;
    EventInterpreter& child = interpreter_.addChild({});
    child.commonEventIndex = 4;
    child.callDepth = 1;
    if (!calledEventEnded) startCommands(child, counting.shared());
    const size_t reportsBefore = reports().size();
    // Starting at the limit lets no step run in this call, so one report is made and the counter
    // stays 0. This holds whether the limit is met in the waiting caller or in the called event.
    // The same two-frame hold follows.
    screenState.frameCommandSteps = kFrameStepLimit;
    runInterpreter(interpreter_);
    EXPECT_EQ(reports().size(), reportsBefore + 1) << calledEventEnded;
    EXPECT_EQ(variable(1), 0) << calledEventEnded;

    runFrame(interpreter_);
    runFrame(interpreter_);
    EXPECT_EQ(variable(1), 0) << calledEventEnded;
    runFrame(interpreter_);
    EXPECT_GT(variable(1), 0) << calledEventEnded;
  }
}

TEST_F(RunLoopTest, StepLimitReportNamesASlowFrame) {
  interpreter_ = EventInterpreter();
  start(interpreter_, ScriptBuilder().loop().endLoop());
  screenState.frameCommandSteps = 0;
  // The update time is set 40,000 back on the kitGetUs clock, and the report's second line must
  // carry both 40 and 16.
  screenState.updateTimes[0] = kitGetUs() - 40'000;
  runInterpreter(interpreter_);
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_NE(reports()[0].line2.find("40"), std::string::npos) << reports()[0].line2;
  EXPECT_NE(reports()[0].line2.find("16"), std::string::npos) << reports()[0].line2;
}

TEST_F(RunLoopTest, RelativeCodesAreRebasedForTheRunningScript) {
  EventInterpreter interpreter;
  interpreter.mapId = 3;
  interpreter.commonEventIndex = 12;
  variableStore.commonSelfInts[12][3] = 77;
  variableStore.mapSelfVariables.assign(4, {});
  variableStore.mapSelfVariables[3].assign(1, std::vector<int32_t>(10, 0));
  variableStore.mapSelfVariables[3][0][0] = 55;
  // Codes below 1,000,000 pass through unchanged. 1,600,003 reads slot 3 of common event 12's self
  // ints.
  EXPECT_EQ(resolveArgument(interpreter, 999'999), 999'999);
  EXPECT_EQ(resolveArgument(interpreter, 1'000'000), 55);  // event 0's self variable 0 on map 3
  EXPECT_EQ(resolveArgument(interpreter, 1'100'003), 999'993);
  EXPECT_EQ(resolveArgument(interpreter, 1'600'003), 77);  // 15,001,203

  // Before mapEventId is set, this relative store is reported, with the code named in the first
  // line.
  storeIntToLocation(interpreter, 1'100'001, 5);
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_NE(reports()[0].line1.find("1100001"), std::string::npos) << reports()[0].line1;

  // With map event 0, self slot 4 lands in mapSelfVariables[3][0][4], and common self slot 5 lands
  // in commonSelfStrings[12][0], readable back through the same code.
  interpreter.mapEventId = 0;
  storeIntToLocation(interpreter, 1'100'004, 44);
  EXPECT_EQ(variableStore.mapSelfVariables[3][0][4], 44);
  storeStringToLocation(interpreter, 1'600'005, "self text");
  EXPECT_EQ(variableStore.commonSelfStrings[12][0], "self text");
  EXPECT_EQ(resolveStringArgument(interpreter, 1'600'005), "self text");
}

TEST_F(RunLoopTest, WatchedWritesAreLoggedWithTheLineThatWroteThem) {
  const InterpreterServices saved = interpreterServices;
  // Writes are logged only while the debug window reports open, and only for codes in
  // watchedLocations. Both are undone before the checks.
  interpreterServices.debugWindowOpen = [] { return true; };
  watchedLocations.insert(var(8));
  debugLog.clear();
  runScript(ScriptBuilder().set(var(8), 5).set(var(9), 6).set(var(8), 7), 4);
  const std::string log = debugLog;
  watchedLocations.erase(var(8));
  interpreterServices = saved;
  EXPECT_NE(log.find("2000008 = 5"), std::string::npos) << log;
  EXPECT_NE(log.find("2000008 = 7"), std::string::npos) << log;
  EXPECT_EQ(log.find("2000009"), std::string::npos) << log;
  EXPECT_NE(log.find("0"), std::string::npos);
  EXPECT_NE(log.find("Common4/2"), std::string::npos) << log;  // the second write is on line 2
}

TEST_F(RunLoopTest, CalledEventThatEndsAtOnceReturnsItsValueInTheSameFrame) {
  for (const bool asText : {false, true}) {
    interpreter_ = EventInterpreter();
    start(interpreter_, ScriptBuilder().add(kComment).set(var(2), 1), -1);
    variableStore.commonSelfInts[4][3] = 321;
    variableStore.commonSelfStrings[4][2] = "returned";
    interpreter_.line = 1;  // as a call leaves it: one past the calling command
    interpreter_.returnDestination = asText ? text(5) : var(1);
    interpreter_.returnSource = asText ? 15'000'407 : 15'000'403;
    EventInterpreter& child = interpreter_.addChild({});
    child.commonEventIndex = 4;
    child.callDepth = 1;
    // The empty child ends in its first step. 15,000,403 returns commonSelfInts[4][3] and
    // 15,000,407 returns commonSelfStrings[4][2]. The child is then removed, returnDestination is
    // cleared, and the caller runs its next command in the same frame.
    startCommands(child, ScriptBuilder().shared());
    runFrame(interpreter_);
    EXPECT_TRUE(interpreter_.children.empty());
    EXPECT_EQ(variable(2), 1);
    if (asText) {
      EXPECT_EQ(stringVariable(5), "returned");
    } else {
      EXPECT_EQ(variable(1), 321);
    }
    EXPECT_EQ(interpreter_.returnDestination, 0);
  }
}

TEST_F(RunLoopTest, WindowsNeverHoldAnInterpreterThatWentAway) {
  {
    // Destroying an interpreter clears any window pointer to it. A move hands the pointer to the
    // new object, and resetInterpreter clears it.
    EventInterpreter gone;
    screenState.messageInterpreter = &gone;
    screenState.choiceInterpreter = &gone;
  }
  EXPECT_EQ(screenState.messageInterpreter, nullptr);
  EXPECT_EQ(screenState.choiceInterpreter, nullptr);

  EventInterpreter waiting;
  screenState.messageInterpreter = &waiting;
  EventInterpreter moved(std::move(waiting));
  EXPECT_EQ(screenState.messageInterpreter, &moved);
  resetInterpreter(moved);
  EXPECT_EQ(screenState.messageInterpreter, nullptr);

  // A copy takes no waits; assigning over a waiting one drops its waits.
  screenState.choiceInterpreter = &moved;
  EventInterpreter copy(moved);
  EXPECT_EQ(screenState.choiceInterpreter, &moved);
  moved = copy;
  EXPECT_EQ(screenState.choiceInterpreter, nullptr);
}

TEST_F(RunLoopTest, RunningListStaysAliveWhenTheCommonEventsAreReloaded) {
  commonEvents[3].commands = ScriptBuilder().set(var(1), 1).add(kWait, {1}).set(var(2), 2).build();
  screenState.pendingCommonEvent = 3;
  // The reservation starts common event 3 this frame. Its list is shared, so reassigning
  // commonEvents leaves it running to its end, after which commandList is null.
  runFrame(mainInterpreter);
  EXPECT_EQ(variable(1), 1);
  EXPECT_EQ(mainInterpreter.commonEventIndex, 3);
  // A reload replaces every list while the script waits.
  commonEvents.assign(20, CommonEvent{});
  runFrame(mainInterpreter);
  runFrame(mainInterpreter);
  EXPECT_EQ(variable(2), 2);
  EXPECT_EQ(mainInterpreter.commandList, nullptr);
}

TEST_F(RunLoopTest, ReservationsStartWhenTheMainInterpreterIsIdle) {
  // Common event 5 reserves itself (600,100) and counts; 500,000 + 7
  // reserves common event 7; a relative reservation below 0 reserves 0.
  commonEvents[5].commands = ScriptBuilder()
                                 .variable(var(1), 1, 0, ops(1, 0))
                                 .ifCompare(var(1), 4, 3).add(kReserve, {600'100}).elseBranch().add(kReserve, {500'007}).endIf()
                                 .build();
  commonEvents[7].commands = ScriptBuilder().set(var(2), 7).add(kReserve, {600'000}).build();
  commonEvents[0].commands = ScriptBuilder().set(var(3), 1).build();
  screenState.pendingCommonEvent = 5;
  // Event 5 runs three times (var 1 reaches 3), then event 7, then event 0. Each is started by the
  // reservation the one before left.
  for (int frame = 0; frame < 6; ++frame) runFrame(mainInterpreter);
  EXPECT_EQ(variable(1), 3);
  EXPECT_EQ(variable(2), 7);
  EXPECT_EQ(variable(3), 1);
  EXPECT_EQ(screenState.pendingCommonEvent, -1);

  // A reservation past the list starts nothing.
  screenState.pendingCommonEvent = 500;
  runFrame(mainInterpreter);
  EXPECT_EQ(mainInterpreter.commandList, nullptr);
  EXPECT_EQ(screenState.pendingCommonEvent, -1);
}

// Sums the primes below 1,000 by trial division in a common event that a
// real "CommonEvent.dat" holds, started by reservation.
TEST_F(RunLoopTest, ReservedCommonEventSumsThePrimesBelowOneThousand) {
  const ScriptBuilder primes = primeSumScript();

  std::vector<CommonEvent> events(8);
  events[6].name = "primes";
  events[6].commands = primes.build();
  resizeCommonEvents(8, events);
  // The process id keeps concurrent runs apart. dataPath points the loader at the written file,
  // and both are undone before the asserts so a failure leaves nothing behind.
  const auto folder = std::filesystem::temp_directory_path() / ("kova_primes_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder / "BasicData");
  const std::string savedDataPath = dataPath;
  dataPath = folder.string() + "/";
  const std::vector<uint8_t> bytes = buildCommonEventFile(events);
  {
    std::FILE* file = std::fopen((folder / "BasicData" / "CommonEvent.dat").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  const int loaded = loadCommonEvents("BasicData/CommonEvent.dat");
  dataPath = savedDataPath;
  std::filesystem::remove_all(folder);
  ASSERT_EQ(loaded, 1);
  ASSERT_GE(commonEvents.size(), 7u);

  screenState.pendingCommonEvent = 6;
  // One frame must finish the whole run with no report, so the trial division stays under the step
  // limit. There are 168 primes below 1,000, and they sum to 76,127.
  runFrame(mainInterpreter);
  EXPECT_EQ(mainInterpreter.commandList, nullptr);
  EXPECT_EQ(variable(4), 168);
  EXPECT_EQ(variable(5), 76127);
  EXPECT_TRUE(reports().empty());
}

}  // namespace
