// A frame's scripts are bounded in time as well as in steps: slow steps
// (a file written and synced, a save) that would hold one frame for days
// within the step budget pause at the time bound, as at the step limit.

#include <gtest/gtest.h>

#include "core/error_report.h"
#include "i18n/language.h"
#include "interpreter/command_dispatcher.h"
#include "interpreter/script_watch.h"
#include "platform/thread_start.h"
#include "script_harness.h"

namespace {

using namespace script;

// A command of our own that costs `slowMs` on the test clock, raising the
// attention flag afterwards as the ticker would while it ran.
constexpr int32_t kSlowCommand = 77'001;

struct SlowCommandState {
  KitManualClock* clock = nullptr;
  int64_t slowMs = 1000;
  int calls = 0;
  int reportAtCall = -1;  // on this call the command reports an error
};
SlowCommandState slow;

bool raiseAsTheTicker = true;

bool runSlowCommand(EventInterpreter&) {
  ++slow.calls;
  slow.clock->advanceMs(slow.slowMs);
  if (slow.calls == slow.reportAtCall) reportError(true, "slow command", "", "");
  if (raiseAsTheTicker) kitRaiseAttention();
  return true;
}

// Time that is not the script's: `away` of it inside one command.
enum class Away { none, box, stop, boxNotShown, stopInBox, shortBox };
constexpr int32_t kAwayCommand = 77'002;
constexpr int64_t kBoxAnsweredAfterMs = 30'000;
constexpr int64_t kStoppedForMs = 11'000;
Away awayKind = Away::none;

bool runAwayCommand(EventInterpreter&) {
  switch (awayKind) {
    case Away::none:
      // The same eleven seconds, spent by the script itself.
      slow.clock->advanceMs(kStoppedForMs);
      break;
    case Away::box:
      // As a message box that the user answers late.
      kitWaitOnUser([] {
        slow.clock->advanceMs(kBoxAnsweredAfterMs);
        return true;
      });
      break;
    case Away::stop:
      // The process stopped (Ctrl+Z, then fg); the ticker wakes that late.
      slow.clock->advanceMs(kStoppedForMs);
      kitNoteStopped(kStoppedForMs * 1000);
      break;
    case Away::boxNotShown:
      // A box that could not be shown (no display) after as long.
      kitWaitOnUser([] {
        slow.clock->advanceMs(kStoppedForMs);
        return false;
      });
      break;
    case Away::stopInBox:
      // The process stopped while the user had the box.
      kitWaitOnUser([] {
        slow.clock->advanceMs(kBoxAnsweredAfterMs);
        kitNoteStopped(kStoppedForMs * 1000);
        return true;
      });
      break;
    case Away::shortBox:
      // A tenth of a second of the script's, then a box answered at once.
      slow.clock->advanceMs(100);
      kitWaitOnUser([] {
        slow.clock->advanceMs(300);
        return true;
      });
      break;
  }
  kitRaiseAttention();
  return true;
}

// A second slow command, counted on its own, for a second script.
constexpr int32_t kOtherSlowCommand = 77'003;
int otherSlowCalls = 0;
bool runOtherSlowCommand(EventInterpreter&) {
  ++otherSlowCalls;
  slow.clock->advanceMs(slow.slowMs);
  kitRaiseAttention();
  return true;
}

// A report that holds the game until the player answers.
constexpr int64_t kAnswerAfterMs = 30'000;
void presentSlowlyAnsweredReport(bool, std::string, std::string, std::string) {
  kitWaitOnUser([] {
    slow.clock->advanceMs(kAnswerAfterMs);
    return true;
  });
}

class ScriptWatchTest : public InterpreterTest {
 protected:
  void SetUp() override {
    InterpreterTest::SetUp();
    savedLanguage_ = currentLanguage;
    currentLanguage = 1;
    ASSERT_EQ(registeredHandler(kSlowCommand), nullptr);
    registerCommand(kSlowCommand, runSlowCommand, CommandOutcome::next);
    ASSERT_EQ(registeredHandler(kAwayCommand), nullptr);
    registerCommand(kAwayCommand, runAwayCommand, CommandOutcome::next);
    ASSERT_EQ(registeredHandler(kOtherSlowCommand), nullptr);
    registerCommand(kOtherSlowCommand, runOtherSlowCommand, CommandOutcome::next);
    otherSlowCalls = 0;
    slow = SlowCommandState{};
    slow.clock = &clock_;
    watchFrameScripts(true);
  }
  void TearDown() override {
    watchFrameScripts(false);
    kitClearAttention();
    registerCommand(kSlowCommand, nullptr, CommandOutcome::next);
    registerCommand(kAwayCommand, nullptr, CommandOutcome::next);
    registerCommand(kOtherSlowCommand, nullptr, CommandOutcome::next);
    setErrorPresenter(nullptr);
    currentLanguage = savedLanguage_;
    InterpreterTest::TearDown();
  }
  int savedLanguage_ = 0;
};

TEST_F(ScriptWatchTest, SlowStepsPauseAtTheTimeBoundWithTheStepLimitReport) {
  ASSERT_EQ(kFrameScriptTimeBoundUs, 10'000'000);
  // Nine seconds of slow steps end within the frame unreported.
  ScriptBuilder nineSlowSteps;
  for (int i = 0; i < 9; ++i) nineSlowSteps.add(kSlowCommand);
  nineSlowSteps.set(var(1), 1);
  runScript(nineSlowSteps);
  EXPECT_EQ(slow.calls, 9);
  EXPECT_EQ(variable(1), 1);
  EXPECT_TRUE(reports().empty());

  struct Case {
    const char* name;
    int reportAtCall;     // -1: no report
    int callsBeforePause;
  };
  for (const Case c : {Case{"endless slow steps", -1, 10},
                       // The player's thirty seconds before answering the
                       // report are not the script's: the frame's ten
                       // seconds are five before it and five after.
                       Case{"a report answered late", 5, 10}}) {
    slow.calls = 0;
    slow.reportAtCall = c.reportAtCall;
    if (c.reportAtCall >= 0) {
      setErrorReportHook(nullptr);
      setErrorPresenter(presentSlowlyAnsweredReport);
    }
    interpreter_ = EventInterpreter();
    start(interpreter_, ScriptBuilder().loop().add(kSlowCommand).endLoop());
    runFrame(interpreter_);
    setErrorPresenter(nullptr);
    setErrorReportHook([](const std::string& a, const std::string& b, const std::string& d) {
      reports().push_back({a, b, d});
    });
    EXPECT_EQ(slow.calls, c.callsBeforePause) << c.name;
    if (c.reportAtCall < 0) {
      ASSERT_EQ(reports().size(), 1u) << c.name;
      EXPECT_NE(reports()[0].line1.find("5 million"), std::string::npos) << reports()[0].line1;
      EXPECT_NE(reports()[0].line2.find("10000 ms"), std::string::npos) << reports()[0].line2;
    }

    // Paused for three ticks, as at the step limit; then it runs again for
    // a whole bound.
    runFrame(interpreter_);
    runFrame(interpreter_);
    EXPECT_EQ(slow.calls, c.callsBeforePause) << c.name;
    runFrame(interpreter_);
    EXPECT_EQ(slow.calls, c.callsBeforePause + 10) << c.name;
    reports().clear();
  }
}

TEST_F(ScriptWatchTest, TimeInABoxOrStoppedIsNotTheScripts) {
  // Nine seconds of the script's own, with eleven more in the middle.
  ScriptBuilder script;
  for (int i = 0; i < 5; ++i) script.add(kSlowCommand);
  script.add(kAwayCommand);
  for (int i = 0; i < 4; ++i) script.add(kSlowCommand);
  script.set(var(1), 1);

  struct Case {
    const char* name;
    Away away;
    bool paused;
  };
  for (const Case c : {Case{"the script's own eleven seconds", Away::none, true},
                       Case{"a box answered after thirty seconds", Away::box, false},
                       Case{"stopped for eleven seconds", Away::stop, false}}) {
    awayKind = c.away;
    slow.calls = 0;
    variable(1) = 0;
    reports().clear();
    runScript(script);
    EXPECT_EQ(variable(1), c.paused ? 0 : 1) << c.name;
    EXPECT_EQ(reports().size(), c.paused ? 1u : 0u) << c.name;
    EXPECT_EQ(slow.calls, c.paused ? 5 : 9) << c.name;
  }
}

// Only the script's own time counts towards the bound, and all of it does:
// a box that never showed, a stop counted twice or a span of an earlier
// frame must not let it run longer.
TEST_F(ScriptWatchTest, TimeAwayIsCountedOnceAndOnlyWhenItWasAway) {
  struct Case {
    const char* name;
    Away away;
    int awayCommands;
    int slowBefore;        // seconds of slow steps before the away commands
    int slowCallsAtPause;  // the slow steps run when the bound pauses it
  };
  for (const Case c : {// Eleven seconds of the script's: paused right after.
                       Case{"a box that never showed", Away::boxNotShown, 1, 0, 0},
                       // Thirty seconds away, not forty-one.
                       Case{"a stop while a box was up", Away::stopInBox, 1, 0, 10},
                       // Four of the script's own seconds among the boxes.
                       Case{"forty short boxes after a long one in the frame before", Away::shortBox, 40, 4, 2}}) {
    // A box answered after thirty seconds, in the frame before.
    awayKind = Away::box;
    ScriptBuilder oneBox;
    oneBox.add(kAwayCommand);
    runScript(oneBox);

    awayKind = c.away;
    slow.calls = 0;
    reports().clear();
    ScriptBuilder script;
    for (int i = 0; i < c.slowBefore; ++i) script.add(kSlowCommand);
    for (int i = 0; i < c.awayCommands; ++i) script.add(kAwayCommand);
    script.loop().add(kSlowCommand).endLoop();
    interpreter_ = EventInterpreter();
    start(interpreter_, script);
    runFrame(interpreter_);
    EXPECT_EQ(slow.calls, c.slowBefore + c.slowCallsAtPause) << c.name;
    EXPECT_EQ(reports().size(), 1u) << c.name;
  }
}

TEST_F(ScriptWatchTest, TheTimeBoundHoldsForTheWholeFrame) {
  ScriptBuilder endlessSlow;
  endlessSlow.loop().add(kSlowCommand).endLoop();
  ScriptBuilder sixSlowThenEndlessFast;
  for (int i = 0; i < 6; ++i) sixSlowThenEndlessFast.add(kSlowCommand);
  sixSlowThenEndlessFast.loop().set(var(3), 1).endLoop();
  ScriptBuilder second;
  second.set(var(2), 1).loop().add(kOtherSlowCommand).endLoop();

  struct Case {
    const char* name;
    const ScriptBuilder* first;
    int secondCallsInFrame;  // -1: the second script takes no step at all
  };
  for (const Case c : {// The first uses the frame's ten seconds: the second
                       // waits for the next frame.
                       Case{"the first passes the time bound", &endlessSlow, -1},
                       // The first meets the step count after six seconds:
                       // the second has the frame's other four.
                       Case{"the first meets the step count", &sixSlowThenEndlessFast, 4}}) {
    slow.calls = 0;
    otherSlowCalls = 0;
    variable(2) = 0;
    reports().clear();
    EventInterpreter first, other;
    start(first, *c.first);
    start(other, second);
    screenState.frameCommandSteps = 0;
    screenState.updateTimes[0] = kitGetUs();
    runInterpreter(first);
    runInterpreter(other);
    if (c.secondCallsInFrame < 0) {
      EXPECT_EQ(variable(2), 0) << c.name;
      EXPECT_EQ(otherSlowCalls, 0) << c.name;
      EXPECT_EQ(reports().size(), 1u) << c.name;
    } else {
      EXPECT_EQ(variable(2), 1) << c.name;
      EXPECT_EQ(otherSlowCalls, c.secondCallsInFrame) << c.name;
      EXPECT_EQ(reports().size(), 2u) << c.name;
    }

    if (c.secondCallsInFrame >= 0) continue;  // both are paused now
    // The next frame runs the second script, while the first is paused.
    const int firstCalls = slow.calls;
    screenState.frameCommandSteps = 0;
    screenState.updateTimes[0] = kitGetUs();
    runInterpreter(first);
    runInterpreter(other);
    EXPECT_EQ(variable(2), 1) << c.name;
    EXPECT_EQ(slow.calls, firstCalls) << c.name;
    EXPECT_GT(otherSlowCalls, 0) << c.name;
  }
}

// Without a thread for the ticker (the system gave none) the scripts read
// the clock themselves: slow steps that raise nothing still pause at the
// bound. Run in a fresh process, whose ticker has not started yet.
class ScriptWatchWithoutTickerTest : public ScriptWatchTest {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    kitRefuseThreadStarts("ticker", 1'000'000);
    ScriptWatchTest::SetUp();
  }
  void TearDown() override {
    raiseAsTheTicker = true;
    ScriptWatchTest::TearDown();
    kitRefuseThreadStarts(nullptr, 0);
  }
};

TEST_F(ScriptWatchWithoutTickerTest, SlowStepsStillPauseAtTheTimeBound) {
  EXPECT_EXIT(
      {
        raiseAsTheTicker = false;
        bool sound = !kitHasAttentionTicker();
        start(interpreter_, ScriptBuilder().loop().add(kSlowCommand).endLoop());
        runFrame(interpreter_);
        // A step is a second: the check comes within a few of the bound.
        sound = sound && slow.calls >= 10 && slow.calls <= 30 && reports().size() == 1 &&
                reports()[0].line2.find("ms") != std::string::npos;
        runFrame(interpreter_);
        sound = sound && slow.calls <= 30;
        std::exit(sound ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
