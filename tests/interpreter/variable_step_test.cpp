// Variable operations that the dispatcher runs as a step of their known
// operators, against the same command run by its handler (the variable
// command registered without its inline step): values, reports, the
// one-shot map and the page refresh must come out alike, and so must a
// loop of them cut anywhere by the frame's step budget.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "interpreter/command_dispatcher.h"
#include "interpreter/decoded_program.h"
#include "interpreter/interpreter_services.h"
#include "script_harness.h"

namespace {

using namespace script;

// Common event index both runs use; its self slots (`commonSelfInts[kStepEvent]`) are what the
// "common self variable" cases read and write, and what `run` compares.
constexpr int32_t kStepEvent = 2;
// A variable number the cases use as destination or operand; with it the test expects the command
// to decode to `StepKind::call` instead of an operator step.
constexpr int32_t kPastTheSet = 5'000;
// Base of the map-event self codes; `kMapEventSelf + 1` is used while a common event runs, with no
// map event, and is expected to decode to `StepKind::call`.
constexpr int32_t kMapEventSelf = 1'100'000;

// Everything one run leaves that the two paths must agree on; the defaulted `==` compares whole
// vectors, so a stray write to any variable of set 0 or any self slot fails the case.
struct VariableStepOutcome {
  std::vector<int32_t> variables;
  std::vector<int32_t> selfs;
  std::vector<std::string> reports;
  int32_t mapOverride = 0;
  int pageRefresh = 0;
  bool operator==(const VariableStepOutcome&) const = default;
};

// Used by gtest to print a failing outcome; it shows only variables 1-4 and self slot 1, each
// guarded by the vector's size, so short vectors print fewer values or 0.
void PrintTo(const VariableStepOutcome& o, std::ostream* out) {
  *out << "variables 1-4:";
  for (size_t k = 1; k < 5 && k < o.variables.size(); ++k) *out << ' ' << o.variables[k];
  *out << "; self 1: " << (o.selfs.size() > 1 ? o.selfs[1] : 0) << "; reports " << o.reports.size() << "; map "
       << o.mapOverride << "; refresh " << o.pageRefresh;
}

// One variable command with the values of variables 1-3 before it runs, and the step kind the
// decoder must give it.
struct VariableStepCase {
  const char* name;
  std::vector<int32_t> arguments;  // destination, a, b, options
  int32_t old, a, b;               // variables 1 (the usual destination), 2 and 3
  StepKind kind;                   // the step the command is decoded to
};

// Runs each command twice, once through its decoded step and once through its handler, and
// compares what the two runs leave.
class VariableStepTest : public InterpreterTest {
 protected:
  void SetUp() override {
    InterpreterTest::SetUp();
    installCommandTable();
    // Page refresh requests land in `pageRefresh_`, which `run` clears and then reads back.
    interpreterServices.pageRefreshPending = &pageRefresh_;
  }
  void TearDown() override {
    interpreterServices.pageRefreshPending = nullptr;
    // Puts back the variable command with its inline step, as `run` does after each handler run,
    // so later tests see the usual table.
    registerCommand(kVariable, registeredHandler(kVariable), CommandOutcome::next, InlineStep::variable);
    InterpreterTest::TearDown();
  }

  // Runs `list` as common event kStepEvent, with the one-shot map set and
  // the page refresh clear before the first command.
  VariableStepOutcome run(const CommandList& list, const VariableStepCase& c, bool byHandler) {
    // Taken before re-registering so the same handler is registered both with and without the
    // inline step.
    const CommandHandler handler = registeredHandler(kVariable);
    // Registered without an `InlineStep`, the command is dispatched to its handler rather than to
    // a decoded operator step.
    if (byHandler) registerCommand(kVariable, handler, CommandOutcome::next);
    // Every variable set and self slot is zeroed so one case's writes cannot show up in the next
    // run.
    for (auto& set : variableStore.variableSets) std::fill(set.begin(), set.end(), 0);
    for (auto& slots : variableStore.commonSelfInts) std::fill(slots.begin(), slots.end(), 0);
    variable(1) = c.old;
    variable(2) = c.a;
    variable(3) = c.b;
    // Self slot 1 gets the same old value, so the self cases read and change a known number.
    variableStore.commonSelfInts[kStepEvent][1] = c.old;
    reports().clear();
    pageRefresh_ = 0;
    // A fresh interpreter, so no line, loop or branch state carries over between the two runs.
    interpreter_ = EventInterpreter();
    resetInterpreter(interpreter_);
    interpreter_.commonEventIndex = kStepEvent;
    startCommands(interpreter_, std::make_shared<const CommandList>(list));
    // Its value after the frame is compared, so both paths must keep or clear the one-shot map in
    // the same way.
    variableStore.mapOverride = 4;
    runFrame(interpreter_);
    if (byHandler) registerCommand(kVariable, handler, CommandOutcome::next, InlineStep::variable);
    // `reports` is left empty here and filled below.
    VariableStepOutcome outcome{variableStore.variableSets[0], variableStore.commonSelfInts[kStepEvent], {},
                                variableStore.mapOverride, pageRefresh_};
    // Both lines of each report are joined with "|", so one string comparison covers both.
    for (const CaughtReport& report : reports()) outcome.reports.push_back(report.line1 + "|" + report.line2);
    return outcome;
  }

  uint8_t pageRefresh_ = 0;
};

TEST_F(VariableStepTest, OperatorStepsDoWhatTheHandlerDoes) {
  // Operator words as the cases name them; the cases built from `ops(6, 0)` and `ops(0, 1)` are
  // expected to decode to `variablePlain`, not to one of these steps.
  const int32_t setSum = ops(0, 0), setProduct = ops(0, 2), setRemainder = ops(0, 4), addSum = ops(1, 0),
                subtractSum = ops(2, 0);
  // ORed into an options word; with it, sum and product cases are expected to decode to
  // `variablePlain`.
  const int32_t limitSmall = 1;
  // The limit cases push the arithmetic past 32 bits (for example INT_MAX + 1, INT_MIN × -1,
  // INT_MIN % -1), so the fast step must give exactly what the handler gives there, and the same
  // reports.
  const VariableStepCase cases[] = {
      {"= literal", {var(1), 7, 0, setSum}, 5, 0, 0, StepKind::setSum},
      {"= variable", {var(1), var(2), 0, setSum}, 5, -9, 0, StepKind::setSum},
      {"= a + b", {var(1), var(2), var(3), setSum}, 5, 40, 2, StepKind::setSum},
      {"= a + b past the limit", {var(1), var(2), var(3), setSum}, 5, INT_MAX, 1, StepKind::setSum},
      {"= a + b below the limit", {var(1), var(2), var(3), setSum}, 5, INT_MIN, -1, StepKind::setSum},
      {"= the largest value alone", {var(1), var(2), 0, setSum}, 5, INT_MAX, 0, StepKind::setSum},
      {"= a × b", {var(1), var(2), var(3), setProduct}, 5, -12, 11, StepKind::setProduct},
      {"= a × b past the limit", {var(1), var(2), var(3), setProduct}, 5, 65'536, 65'536, StepKind::setProduct},
      {"= lowest × -1", {var(1), var(2), var(3), setProduct}, 5, INT_MIN, -1, StepKind::setProduct},
      {"= lowest × lowest", {var(1), var(2), var(3), setProduct}, 5, INT_MIN, INT_MIN, StepKind::setProduct},
      {"= a % b", {var(1), var(2), var(3), setRemainder}, 5, 17, 5, StepKind::setRemainder},
      {"= negative % b", {var(1), var(2), var(3), setRemainder}, 5, -17, 5, StepKind::setRemainder},
      {"= a % negative", {var(1), var(2), var(3), setRemainder}, 5, 17, -5, StepKind::setRemainder},
      {"= a % 0", {var(1), var(2), var(3), setRemainder}, 5, 17, 0, StepKind::setRemainder},
      {"= lowest % -1", {var(1), var(2), var(3), setRemainder}, 5, INT_MIN, -1, StepKind::setRemainder},
      {"= a % literal", {var(1), var(2), 7, setRemainder}, 5, 100, 0, StepKind::setRemainder},
      {"+= literal", {var(1), 1, 0, addSum}, 5, 0, 0, StepKind::addSum},
      {"+= a + b", {var(1), var(2), var(3), addSum}, -5, 3, 4, StepKind::addSum},
      {"+= past the limit", {var(1), 1, 0, addSum}, 2'000'000'000, 0, 0, StepKind::addSum},
      {"+= from the largest value", {var(1), 1, 0, addSum}, INT_MAX, 0, 0, StepKind::addSum},
      {"+= a sum past the limit", {var(1), var(2), var(3), addSum}, -2'000'000'000, INT_MAX, INT_MAX, StepKind::addSum},
      {"-= literal", {var(1), 1, 0, subtractSum}, 5, 0, 0, StepKind::subtractSum},
      {"-= below the limit", {var(1), 1, 0, subtractSum}, -2'000'000'000, 0, 0, StepKind::subtractSum},
      {"-= from the lowest value", {var(1), var(2), 0, subtractSum}, INT_MIN, INT_MIN, 0, StepKind::subtractSum},
      {"-= a sum below the limit", {var(1), var(2), var(3), subtractSum}, 0, INT_MIN, INT_MIN, StepKind::subtractSum},
      {"destination as operand", {var(1), var(1), var(1), addSum}, 300, 0, 0, StepKind::addSum},
      // Not these steps: the general inline step or the handler.
      {"+= limited to ±999,999", {var(1), var(2), 0, addSum | limitSmall}, 999'990, 20, 0, StepKind::variablePlain},
      {"= product limited", {var(1), var(2), var(3), setProduct | limitSmall}, 0, 5'000, 5'000,
       StepKind::variablePlain},
      {"max=", {var(1), var(2), 0, ops(6, 0)}, 3, 9, 0, StepKind::variablePlain},
      {"= a - b", {var(1), var(2), var(3), ops(0, 1)}, 3, 9, 4, StepKind::variablePlain},
      {"destination past its set", {var(kPastTheSet), 1, 0, addSum}, 5, 0, 0, StepKind::call},
      {"operand past its set", {var(1), var(kPastTheSet), 0, setSum}, 5, 0, 0, StepKind::call},
      {"common self variable", {self(1), 1, 0, addSum}, 5, 0, 0, StepKind::call},
      {"from a common self variable", {var(1), self(1), 1, setSum}, 5, 0, 0, StepKind::call},
      {"map-event self variable without a map event", {kMapEventSelf + 1, 1, 0, addSum}, 5, 0, 0, StepKind::call},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandList list{makeCommand(kVariable, c.arguments), makeCommand(kEnd)};
    // The variable command is the first command of the list, so its decoded step is `steps[0]`.
    EXPECT_EQ(decodedProgramFor(std::make_shared<const CommandList>(list))->steps[0].kind, c.kind);
    // The fast run goes first; the handler run then starts from the same zeroed state.
    const VariableStepOutcome fast = run(list, c, false);
    const VariableStepOutcome general = run(list, c, true);
    EXPECT_EQ(fast, general);
  }
}

// The same steps in the usual counting loop, with the budget ending after
// every one of its steps in turn: what the script leaves (values, line,
// step count, branch and loop state) matches the handler's run step for
// step.
TEST_F(VariableStepTest, ALoopOfOperatorStepsStopsWhereTheHandlersWouldAtAnyBudget) {
  ScriptBuilder script;
  // Each pass adds 1 to variable 1, squares it into variable 2, takes that mod 7 into variable 3
  // and subtracts it from variable 4; the `ifCompare` with 6 breaks the loop. For example, pass 3
  // gives 9 % 7 = 2.
  script.set(var(1), 0).set(var(4), 0).loop()
      .variable(var(1), 1, 0, ops(1, 0))
      .variable(var(2), var(1), var(1), ops(0, 2))
      .variable(var(3), var(2), 7, ops(0, 4))
      .variable(var(4), var(3), 0, ops(2, 0))
      .ifCompare(var(1), 1, 6).add(kBreak).endIf()
      .endLoop();
  const CommandList list = script.build();
  // Beyond values, the line, the step count used and the loop and branch state must match, so a
  // cut in the middle of a pass resumes alike.
  struct Outcome {
    VariableStepOutcome values;
    int32_t line, steps;
    std::vector<int32_t> loopIndents, loopCounters;
    int32_t branch;
    bool operator==(const Outcome&) const = default;
  };
  // Shadows the fixture's `run`, which would start a full frame budget.
  auto run = [&](int32_t left, bool byHandler) {
    screenState = ScreenState();
    screenState.sceneState = 1;
    // runFrame would start the budget afresh.
    const CommandHandler handler = registeredHandler(kVariable);
    if (byHandler) registerCommand(kVariable, handler, CommandOutcome::next);
    for (auto& set : variableStore.variableSets) std::fill(set.begin(), set.end(), 0);
    interpreter_ = EventInterpreter();
    resetInterpreter(interpreter_);
    interpreter_.commonEventIndex = kStepEvent;
    startCommands(interpreter_, std::make_shared<const CommandList>(list));
    // Leaves exactly `left` steps of the frame budget for this call.
    screenState.frameCommandSteps = kFrameStepLimit - left;
    pageRefresh_ = 0;
    runInterpreter(interpreter_);
    if (byHandler) registerCommand(kVariable, handler, CommandOutcome::next, InlineStep::variable);
    // `selfs` stays empty because the loop touches no self slot.
    return Outcome{{variableStore.variableSets[0], {}, {}, variableStore.mapOverride, pageRefresh_},
                   interpreter_.line,
                   screenState.frameCommandSteps,
                   interpreter_.loopIndents,
                   interpreter_.loopCounters,
                   interpreter_.branchState[1]};
  };
  const auto program = decodedProgramFor(std::make_shared<const CommandList>(list));
  // The two sets and the loop take steps 0-2, so the four variable commands must be steps 3-6.
  ASSERT_EQ(program->steps[3].kind, StepKind::addSum);
  ASSERT_EQ(program->steps[4].kind, StepKind::setProduct);
  ASSERT_EQ(program->steps[5].kind, StepKind::setRemainder);
  ASSERT_EQ(program->steps[6].kind, StepKind::subtractSum);
  // Six passes of nine or ten steps, and the steps around them.
  for (int32_t left = 1; left <= 70; ++left) {
    SCOPED_TRACE(left);
    const Outcome fast = run(left, false);
    const Outcome general = run(left, true);
    EXPECT_EQ(fast, general);
  }
  // With 1000 steps the loop ends: 1, 4, 9, 16, 25 and 36 mod 7 are 1, 4, 2, 2, 4 and 1,
  // subtracted from 0.
  EXPECT_EQ(run(1000, false).values.variables[4], -(1 + 4 + 2 + 2 + 4 + 1));  // squares mod 7 of 1-6
}

}  // namespace
