#include <gtest/gtest.h>

#include <climits>

#include "interpreter/command_dispatcher.h"
#include "interpreter/common_event_precompile.h"
#include "interpreter/variable_operation.h"
#include "script_harness.h"

namespace {

using namespace script;

struct IntegerCase {
  int32_t assignment, calculation, old, a, b, expected;
};

// Integer mode through the whole command: operand 1 and 2 literals, the
// destination starting at `old`.
TEST_F(InterpreterTest, IntegerOperatorsClampAndTreatZeroDivisorsAsOne) {
  const IntegerCase cases[] = {
      {0, 0, 9, 500'000, 499'999, 999'999},              // +
      {0, 1, 9, -999'999, 5, -1'000'004},                // -
      {0, 2, 9, 999'999, 999'999, 2'000'000'000},        // × limited
      {0, 3, 9, 7, 2, 3},                                // ÷ truncates
      {0, 3, 9, -7, 2, -3},                              // ... toward zero
      {0, 3, 9, 7, 0, 7},                                // ÷0 as ÷1
      {0, 4, 9, -7, 3, -1},                              // remainder keeps a's sign
      {0, 4, 9, 7, 0, 0},                                // %0 as %1
      {0, 5, 9, 12, 10, 8},                              // and
      {0, 7, 9, 12, 10, 0},                              // undefined calculation
      {1, 0, 1'999'999'990, 20, 0, 2'000'000'000},       // += limited
      {2, 0, -1'999'999'999, 5, 0, -2'000'000'000},      // -= limited
      {3, 0, 100'000, 100'000, 0, 2'000'000'000},        // ×= limited
      {4, 0, 9, 0, 0, 9},                                // ÷= 0 leaves it
      {4, 0, -9, 2, 0, -4},
      {5, 0, 9, 0, 0, 0},                                // %= 0 as %1
      {5, 0, 9, 4, 0, 1},
      {6, 0, 9, 4, 0, 9},                                // lower bound
      {7, 0, 9, 4, 0, 4},                                // upper bound
      {8, 0, 9, -4, 0, 4},                               // abs
      {9, 0, 9, 0, 0, 0},                                // angle of (0, 0)
      {9, 0, 9, -1, 0, 1800},
      {9, 0, 9, 0, 1, 900},
      {9, 0, 9, 0, -1, 2700},
      {10, 0, 9, 900, 0, 1000},                          // sine × 1000
      {10, 0, 9, 300, 0, 499},                           // truncated, not rounded
      {11, 0, 9, 900, 0, 0},                             // cosine × 1000
      {11, 0, 9, 1800, 0, -1000},
      {12, 0, 9, 4, 0, 9},                               // stores nothing
  };
  for (const IntegerCase& c : cases) {
    variable(1) = c.old;
    runScript(ScriptBuilder().variable(var(1), c.a, c.b, ops(c.assignment, c.calculation)));
    EXPECT_EQ(variable(1), c.expected) << c.assignment << "/" << c.calculation << " " << c.a << " " << c.b;
  }
  EXPECT_TRUE(reports().empty());
}

TEST_F(InterpreterTest, LimitsAtTwoBillionBothWays) {
  variable(2) = 1'500'000'000;
  runScript(ScriptBuilder().variable(var(1), var(2), var(2), ops(0, 0)));
  EXPECT_EQ(variable(1), 2'000'000'000);
  variable(4) = -2'000'000'000;
  runScript(ScriptBuilder().variable(var(5), var(4), 5, ops(0, 1)));
  EXPECT_EQ(variable(5), -2'000'000'000);
}

TEST_F(InterpreterTest, RealModeTruncatesEveryResult) {
  variable(1) = 10;
  runScript(ScriptBuilder()
                .variable(var(2), 7, 2, ops(0, 3, 0x2))   // 7 ÷ 2 = 3.5 stores 3
                .variable(var(1), 1, 2, ops(3, 3, 0x2))   // 10 × 0.5 = 5
                .variable(var(3), 1, 9, ops(0, 6, 0x2))   // random yields 0 in real mode
                .variable(var(4), 900, 0, ops(10, 0, 0x2)));
  EXPECT_EQ(variable(2), 3);
  EXPECT_EQ(variable(1), 5);
  EXPECT_EQ(variable(3), 0);
  EXPECT_EQ(variable(4), 1000);
}

TEST_F(InterpreterTest, SmallLimitOptionAndRangesAndRandomOperands) {
  runScript(ScriptBuilder()
                .variable(var(1), 999'999, 234'568, ops(0, 0, 0x1))
                .variable(var(10), 1, 6, ops(0, 6, 0x10000))
                .add(kVariable, {var(20), 7, 0, ops(0, 0, 0x10000), 3}));
  EXPECT_EQ(variable(1), 999'999);
  EXPECT_GE(variable(10), 1);
  EXPECT_LE(variable(10), 6);
  EXPECT_EQ(variable(11), 0);  // extent 0 (argument 5 missing): one destination
  for (int n = 20; n <= 23; ++n) EXPECT_EQ(variable(n), 7) << n;
  EXPECT_EQ(variable(24), 0);
}

// A range counts its destinations against the frame's step budget: a range
// of two billion destinations would otherwise hold the frame for minutes.
// Past the budget it is reported as a suspected endless loop and ends.
TEST_F(InterpreterTest, ARangeEndsAtTheFrameStepLimit) {
  EventInterpreter& run = interpreter_;
  start(run, ScriptBuilder().add(kVariable, {var(0), 5, 0, ops(0, 0, 0x10000), 900}).set(var(999), 1));
  screenState.frameCommandSteps = kFrameStepLimit - 100;
  screenState.updateTimes[0] = kitGetUs();
  runInterpreter(run);
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_EQ(variable(0), 5);
  EXPECT_EQ(variable(50), 5);
  EXPECT_EQ(variable(500), 0) << "destinations past the budget are left alone";
  EXPECT_EQ(variable(999), 0) << "the interpreter pauses after the report";
  for (int frame = 0; frame < 5; ++frame) runFrame(run);
  EXPECT_EQ(variable(999), 1) << "the script goes on after the range";
}

TEST_F(InterpreterTest, RangeOfRandomNumbersDrawsEachAfresh) {
  runScript(ScriptBuilder().add(kVariable, {var(30), 0, 1'000'000 - 1, ops(0, 6, 0x10000), 3}));
  const bool allSame = variable(30) == variable(31) && variable(31) == variable(32) && variable(32) == variable(33);
  EXPECT_FALSE(allSame);
}

TEST_F(InterpreterTest, IndirectOperandsAndDestination) {
  variable(1) = var(2);
  variable(2) = 41;
  variable(3) = 500;
  runScript(ScriptBuilder()
                .variable(var(1), var(1), 1, ops(0, 0, 0x20 | 0x10)));  // *v1 := *v1 + 1
  EXPECT_EQ(variable(2), 42);

  runScript(ScriptBuilder().variable(var(3), 5, 0, ops(0, 0, 0x10)).set(var(9), 1));
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_NE(reports()[0].line1.find("> 500"), std::string::npos);
  EXPECT_EQ(variable(3), 500);  // nothing stored
  EXPECT_EQ(variable(9), 1);    // the script goes on

  reports().clear();
  runScript(ScriptBuilder().variable(var(4), 12, 0, ops(0, 0, 0x20)));
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_NE(reports()[0].line1.find("> 12"), std::string::npos);
  EXPECT_EQ(variable(4), 0);
}

TEST_F(InterpreterTest, LiteralFlagsTakeLargeNumbersAsThemselves) {
  runScript(ScriptBuilder().variable(var(1), 5'000'000, 2'000'000, ops(0, 0, 0x4 | 0x8)));
  EXPECT_EQ(variable(1), 7'000'000);
}

TEST_F(InterpreterTest, StringVariablesAsNumbersAndAsDestinations) {
  stringVariable(1) = "12abc";
  stringVariable(2) = "abc";
  stringVariable(3) = "  -7";
  runScript(ScriptBuilder()
                .variable(var(1), text(1), 0, ops(0, 0))
                .variable(var(2), text(2), 0, ops(0, 0))
                .variable(var(3), text(3), 0, ops(0, 0)));
  EXPECT_EQ(variable(1), 12);
  EXPECT_EQ(variable(2), 0);
  EXPECT_EQ(variable(3), -7);

  stringVariable(4) = "Hello";
  stringVariable(5) = ", world";
  stringVariable(6) = "old";
  runScript(ScriptBuilder()
                .variable(text(7), text(4), text(5), ops(0, 0))   // concatenation
                .variable(text(6), text(5), 0, ops(1, 0))         // append
                .variable(text(8), 0, 0, ops(0, 0))               // empty
                .variable(text(9), text(4), text(5), ops(0, 1)));  // calculation not 0: operand 2 left out
  EXPECT_EQ(stringVariable(7), "Hello, world");
  EXPECT_EQ(stringVariable(6), "old, world");
  EXPECT_EQ(stringVariable(8), "");
  EXPECT_EQ(stringVariable(9), "Hello");

  runScript(ScriptBuilder().variable(text(10), var(1), 0, ops(0, 0)));
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_EQ(stringVariable(10), "");
}

TEST_F(InterpreterTest, ExtremeQuotientsNeverTrap) {
  EXPECT_EQ(calculateInteger(3, INT_MIN, -1), INT_MIN);
  EXPECT_EQ(calculateInteger(4, INT_MIN, -1), 0);
  bool stored = false;
  EXPECT_EQ(assignInteger(4, INT_MIN, -1, 0, 0, stored), INT_MIN);
  EXPECT_EQ(assignInteger(5, INT_MIN, -1, 0, 0, stored), 0);
  // The random range spans more than 31 bits.
  const int32_t r = calculateInteger(6, INT_MIN, INT_MAX);
  (void)r;
}

// The absolute value of the lowest 32-bit value, reached through bit-and,
// is 2,147,483,648: the ±999,999 limit then gives 999,999, and without it
// the value wraps back to itself in 32 bits (real mode limits it to
// 2,000,000,000). Alike however the command runs: as a common event with
// and without the speed-up pass (which binds only the unlimited integer
// command), as a map-event page, by its handler alone, and by the general
// steps for a self-variable destination.
TEST_F(InterpreterTest, AbsoluteValueOfTheLowestValueIsLimitedAfterItIsTaken) {
  constexpr int32_t kEvent = 3, kMapEvent = 1;
  const struct {
    const char* name;
    int32_t options, expected;
  } cases[] = {
      {"limited", ops(8, 5, 0x1), 999'999},
      {"unlimited", ops(8, 5), INT_MIN},
      {"real, limited", ops(8, 5, 0x1 | 0x2), 999'999},
      {"real, unlimited", ops(8, 5, 0x2), 2'000'000'000},
  };
  enum class Run { commonEvent, throughThePass, mapEventPage, handlerAlone };
  const struct {
    const char* name;
    int32_t destination;
    Run run;
  } forms[] = {
      {"common event", var(3), Run::commonEvent},
      {"common event after the pass", var(3), Run::throughThePass},
      {"map-event page", var(3), Run::mapEventPage},
      {"handler alone", var(3), Run::handlerAlone},
      {"self variable", self(1), Run::commonEvent},
      {"self variable after the pass", self(1), Run::throughThePass},
  };
  installCommandTable();
  const CommandHandler handler = registeredHandler(kVariable);
  for (const auto& form : forms) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(form.name) + ", " + c.name);
      variable(3) = 0;
      variableStore.commonSelfInts[kEvent][1] = 0;
      variable(10) = -393'256;
      CommandList list = ScriptBuilder().variable(form.destination, var(10), INT_MIN, c.options).build();
      if (form.run == Run::throughThePass) {
        ASSERT_TRUE(precompileCommandList(list, kEvent));
      }
      if (form.run == Run::handlerAlone) registerCommand(kVariable, handler, CommandOutcome::next);
      interpreter_ = EventInterpreter();
      resetInterpreter(interpreter_);
      interpreter_.commonEventIndex = form.run == Run::mapEventPage ? -1 : kEvent;
      interpreter_.mapEventId = form.run == Run::mapEventPage ? kMapEvent : -1;
      startCommands(interpreter_, std::make_shared<const CommandList>(list));
      runFrame(interpreter_);
      registerCommand(kVariable, handler, CommandOutcome::next, InlineStep::variable);
      EXPECT_EQ(form.destination == var(3) ? variable(3) : variableStore.commonSelfInts[kEvent][1], c.expected);
    }
  }
  EXPECT_TRUE(reports().empty());
}

// The bound form the speed-up pass writes: cells instead of codes, 32-bit
// wrap-around instead of limits.
TEST_F(InterpreterTest, BoundFormsWrapAndRoundTheAngleDown) {
  ScriptBuilder script;
  script.variable(var(1), 0, 0, 0).variable(var(2), 0, 0, 0).add(210000, {var(3), 0, 0, 0}).add(210032, {var(4), 0, 0, 0});
  CommandList list = script.build();
  int32_t a = 2'000'000'000, b = 2, zero = 0, minusOne = -1;
  int32_t* cells = variableStore.variableSets[0].data();
  list[0].jumpTargets = {1, 0, 2, 0, 0, 0, 0, 0};  // d := a × b
  list[0].fastOperands = {&cells[1], &a, &b};
  list[1].jumpTargets = {1, 9, 0, 0, 0, 0, 0, 0};  // d := angle(0, -1)
  list[1].fastOperands = {&cells[2], &zero, &minusOne};
  list[2].fastOperands = {&cells[3], &a, &a};      // 210000: a + a
  cells[4] = 3;
  list[3].fastOperands = {&cells[4], &a, &b};      // 210032: d × a × b
  interpreter_ = EventInterpreter();
  startCommands(interpreter_, std::make_shared<const CommandList>(list));
  runFrame(interpreter_);
  EXPECT_EQ(variable(1), static_cast<int32_t>(4'000'000'000u));
  EXPECT_EQ(variable(2), 2699);
  EXPECT_EQ(variable(3), static_cast<int32_t>(4'000'000'000u));
  EXPECT_EQ(variable(4), static_cast<int32_t>(12'000'000'000ull & 0xFFFFFFFFu));
}

// A fast form written into a game file carries no cells: it runs as the
// general command.
TEST_F(InterpreterTest, FastFormsWithoutCellsRunInGeneralForm) {
  runScript(ScriptBuilder().add(210010, {var(1), 3, 4, ops(1, 0)}).add(498000).add(111003, {1, 1, 2, 3}).add(401, {1}));
  EXPECT_EQ(variable(1), 7);
  EXPECT_EQ(interpreter_.commandList, nullptr);
}

}  // namespace
