// A frame's scripts are bounded in time as well as in steps: slow steps
// (a file written and synced, a save) that would hold one frame for days
// within the step budget pause at the time bound, as at the step limit.

#include <gtest/gtest.h>

#include "core/error_report.h"
#include "i18n/language.h"
#include "interpreter/command_dispatcher.h"
#include "interpreter/script_watch.h"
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

bool runSlowCommand(EventInterpreter&) {
  ++slow.calls;
  slow.clock->advanceMs(slow.slowMs);
  if (slow.calls == slow.reportAtCall) reportError(true, "slow command", "", "");
  kitRaiseAttention();
  return true;
}

// A report that holds the game until the player answers.
constexpr int64_t kAnswerAfterMs = 30'000;
void presentSlowlyAnsweredReport(bool, std::string, std::string, std::string) {
  slow.clock->advanceMs(kAnswerAfterMs);
}

class ScriptWatchTest : public InterpreterTest {
 protected:
  void SetUp() override {
    InterpreterTest::SetUp();
    savedLanguage_ = currentLanguage;
    currentLanguage = 1;
    ASSERT_EQ(registeredHandler(kSlowCommand), nullptr);
    registerCommand(kSlowCommand, runSlowCommand, CommandOutcome::next);
    slow = SlowCommandState{};
    slow.clock = &clock_;
    watchFrameScripts(true);
  }
  void TearDown() override {
    watchFrameScripts(false);
    kitClearAttention();
    registerCommand(kSlowCommand, nullptr, CommandOutcome::next);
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
                       // report are not the script's: ten more steps.
                       Case{"a report answered late", 5, 15}}) {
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

}  // namespace
