#include "interpreter/command_dispatcher.h"

#include <gtest/gtest.h>

#include "interpreter/common_event_precompile.h"
#include "script_harness.h"

namespace {

using namespace script;

// A code no game command uses, given a handler for one test.
constexpr int32_t kTestCode = 9000;

class DispatcherTest : public InterpreterTest {
 protected:
  void SetUp() override {
    InterpreterTest::SetUp();
    installCommandTable();
  }
  void TearDown() override {
    registerCommand(kTestCode, nullptr, CommandOutcome::next);
    InterpreterTest::TearDown();
  }
  void startList(const CommandList& list, int32_t common = -1) {
    interpreter_ = EventInterpreter();
    resetInterpreter(interpreter_);
    interpreter_.commonEventIndex = common;
    startCommands(interpreter_, std::make_shared<const CommandList>(list));
  }
};

TEST_F(DispatcherTest, StepBudgetEndingAmidCommandsLeavesTheLineAtTheLastOneRun) {
  ScriptBuilder script;
  for (int i = 0; i < 10; ++i) script.variable(var(1), 1, 0, ops(1, 0));
  startList(script.build());
  screenState.frameCommandSteps = kFrameStepLimit - 3;
  EXPECT_TRUE(executeCommands(interpreter_));
  EXPECT_EQ(variable(1), 3);
  EXPECT_EQ(interpreter_.line, 2);
  EXPECT_EQ(screenState.frameCommandSteps, kFrameStepLimit);
}

TEST_F(DispatcherTest, AHandlerThatEndsTheScriptStopsTheDispatcher) {
  registerCommand(kTestCode, [](EventInterpreter& interpreter) {
    finishInterpreter(interpreter);
    return true;
  }, CommandOutcome::next);
  runScript(ScriptBuilder().variable(var(1), 1, 0, ops(1, 0)).add(kTestCode).variable(var(2), 1, 0, ops(1, 0)));
  EXPECT_EQ(variable(1), 1);
  EXPECT_EQ(variable(2), 0);
  EXPECT_EQ(interpreter_.commandList, nullptr);
}

TEST_F(DispatcherTest, AHandlerRegisteredLaterIsUsedByListsAlreadyRun) {
  const auto list = ScriptBuilder().add(kTestCode).add(kTestCode).shared();
  startCommands(interpreter_, list);
  runFrame(interpreter_);
  registerCommand(kTestCode, [](EventInterpreter&) {
    variable(5) += 1;
    return true;
  }, CommandOutcome::next);
  startCommands(interpreter_, list);
  runFrame(interpreter_);
  EXPECT_EQ(variable(5), 2);
}

// A handler that rebuilds the variable store: the bound cells of the list
// point into the old one and are no longer used.
TEST_F(DispatcherTest, BoundCellsAreDroppedWhenAHandlerMovesTheVariables) {
  registerCommand(kTestCode, [](EventInterpreter&) {
    variableStore = VariableStore();
    variableStore.variableSets.assign(10, std::vector<int32_t>(1000, 0));
    variableStore.commonSelfInts.assign(20, std::vector<int32_t>(100, 0));
    return true;
  }, CommandOutcome::next);
  ScriptBuilder script;
  script.variable(var(1), 1, 0, ops(1, 0)).add(kTestCode).variable(var(1), 5, 0, ops(1, 0))
      .ifCompare(var(1), 2, 5).set(var(2), 1).endIf();
  commonEvents[2].commands = script.build();
  precompileCommonEvents();
  ASSERT_EQ(commonEvents[2].commands[2].commandCode(), 210010);
  startList(commonEvents[2].commands.list(), 2);
  runFrame(interpreter_);
  EXPECT_EQ(variable(1), 5);
  EXPECT_EQ(variable(2), 1);
}

// The inline steps take their variable cells when the list is decoded; a
// set that moved, grew or shrank since (however it happened) has the list
// decoded again before it runs.
TEST_F(DispatcherTest, OperandCellsFollowTheVariableSetsWhereverTheyMove) {
  ScriptBuilder script;
  script.variable(var(1), var(2), 5, ops(0, 0)).ifCompare(var(1), 2, 15).set(var(3), 1).endIf();
  const auto list = script.shared();
  auto run = [&] {
    interpreter_ = EventInterpreter();
    resetInterpreter(interpreter_);
    startCommands(interpreter_, list);
    runFrame(interpreter_);
  };
  variable(2) = 1;
  run();
  EXPECT_EQ(variable(1), 6);
  EXPECT_EQ(variable(3), 0);

  variableStore.variableSets[0] = std::vector<int32_t>(2000, 0);  // elsewhere, larger
  variable(2) = 10;
  run();
  EXPECT_EQ(variable(1), 15);
  EXPECT_EQ(variable(3), 1);

  // Variable 2 is past its set now: it reads 0, as the general steps read it.
  variableStore.variableSets[0].resize(2);
  variableStore.variableSets[0].shrink_to_fit();
  run();
  EXPECT_EQ(variable(1), 5);
  EXPECT_TRUE(reports().empty());
}

// A condition runs its first case marker straight after it; the step
// count and where a spent budget leaves the script are as with the marker
// run as a step of its own (its handler).
TEST_F(DispatcherTest, AConditionAndItsCaseCountAsTwoStepsWhereverTheBudgetEnds) {
  ScriptBuilder script;
  script.variable(var(1), 1, 0, ops(1, 0)).ifCompare(var(1), 2, 1).set(var(2), 7).elseBranch().set(var(3), 8).endIf()
      .set(var(4), 9);
  const auto list = script.shared();
  struct Outcome {
    std::vector<int32_t> variables;
    int32_t line, steps, branch;
    bool operator==(const Outcome&) const = default;
  };
  auto run = [&](int32_t stepsSpent) {
    std::fill(variableStore.variableSets[0].begin(), variableStore.variableSets[0].end(), 0);
    interpreter_ = EventInterpreter();
    resetInterpreter(interpreter_);
    startCommands(interpreter_, list);
    screenState.frameCommandSteps = stepsSpent;
    runInterpreter(interpreter_);
    return Outcome{variableStore.variableSets[0], interpreter_.line, screenState.frameCommandSteps,
                   interpreter_.branchState[1]};
  };
  for (int32_t left = 1; left <= 6; ++left) {
    SCOPED_TRACE(left);
    const Outcome fused = run(kFrameStepLimit - left);
    const CommandHandler marker = registeredHandler(kCase);
    registerCommand(kCase, marker, CommandOutcome::next);
    const Outcome apart = run(kFrameStepLimit - left);
    registerCommand(kCase, marker, CommandOutcome::next, InlineStep::caseMarker);
    EXPECT_EQ(fused, apart);
  }
}

// The one-shot map of the variable store is left as the handlers leave it
// by the variable operations and conditions the dispatcher runs itself.
TEST_F(DispatcherTest, InlineStepsLeaveTheOneShotMapAsTheirHandlers) {
  const struct {
    const char* name;
    ScriptBuilder script;
  } cases[] = {
      {"literal into a variable", ScriptBuilder().set(var(1), 5)},
      {"variables", ScriptBuilder().variable(var(1), var(2), var(3), ops(1, 2))},
      {"remainder by a literal", ScriptBuilder().variable(var(1), 7, 0, ops(5, 0))},
      {"condition on a variable", ScriptBuilder().ifCompare(var(1), 2, 0).set(var(2), 1).endIf()},
      {"condition on literals", ScriptBuilder().ifCompare(4, 2, 4).endIf()},
  };
  auto run = [&](const ScriptBuilder& script) {
    variable(1) = 3;
    variable(2) = 4;
    variable(3) = 5;
    interpreter_ = EventInterpreter();
    resetInterpreter(interpreter_);
    startCommands(interpreter_, script.shared());
    variableStore.mapOverride = 4;
    executeCommands(interpreter_);
    return std::pair{variableStore.mapOverride, variableStore.variableSets[0]};
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto inlineRun = run(c.script);
    const CommandHandler variableHandler = registeredHandler(kVariable);
    const CommandHandler conditionHandler = registeredHandler(kNumberCondition);
    registerCommand(kVariable, variableHandler, CommandOutcome::next);
    registerCommand(kNumberCondition, conditionHandler, CommandOutcome::next);
    const auto handlerRun = run(c.script);
    registerCommand(kVariable, variableHandler, CommandOutcome::next, InlineStep::variable);
    registerCommand(kNumberCondition, conditionHandler, CommandOutcome::next, InlineStep::numberCondition);
    EXPECT_EQ(inlineRun, handlerRun);
  }
}

}  // namespace
