#include <gtest/gtest.h>

#include "script_harness.h"

namespace {

using namespace script;

// A number condition with n comparisons, each "v[left] op right".
EventCommand condition(std::vector<std::array<int32_t, 3>> comparisons, int8_t indent = 0) {
  std::vector<int32_t> arguments{static_cast<int32_t>(comparisons.size())};
  for (const auto& c : comparisons) arguments.insert(arguments.end(), {c[0], c[2], c[1]});
  return makeCommand(kNumberCondition, arguments, indent);
}

TEST_F(InterpreterTest, NumberConditionStoresTheFirstComparisonThatHolds) {
  struct Case {
    int32_t op, left, right;
    bool holds;
  };
  const Case cases[] = {
      {0, 5, 4, true},  {0, 4, 4, false}, {1, 4, 4, true},   {1, 3, 4, false}, {2, 4, 4, true},
      {2, 3, 4, false}, {3, 4, 4, true},  {3, 5, 4, false},  {4, 3, 4, true},  {4, 4, 4, false},
      {5, 3, 4, true},  {5, 4, 4, false}, {6, 0b1110, 0b0110, true}, {6, 0b1010, 0b0110, false},
      {6, 0, 0, true},  // all bits of 0 are set in anything
      {7, 1, 1, false}, {15, 1, 1, false},
  };
  for (const Case& c : cases) {
    variable(1) = c.left;
    interpreter_ = EventInterpreter();
    CommandList list{condition({{var(1), 2, var(1) + 1}, {var(1), c.op, c.right}}), makeCommand(kEnd)};
    variable(2) = c.left + 1;  // the first comparison (v1 = v2) fails
    startCommands(interpreter_, std::make_shared<const CommandList>(list));
    interpreter_.branchState[0] = -7;
    screenState.frameCommandSteps = 0;
    runInterpreter(interpreter_);
    EXPECT_EQ(interpreter_.branchState[0], c.holds ? 2 : 0) << c.op << " " << c.left << " " << c.right;
  }
}

TEST_F(InterpreterTest, FifteenComparisonsAndTheLiteralFlag) {
  std::vector<std::array<int32_t, 3>> comparisons(15, {var(1), 2, 1});
  comparisons[14] = {var(1), 2, 0};
  interpreter_ = EventInterpreter();
  startCommands(interpreter_, std::make_shared<const CommandList>(CommandList{condition(comparisons), makeCommand(kEnd)}));
  runFrame(interpreter_);
  EXPECT_EQ(interpreter_.branchState[0], 15);

  // Bit 4: the right operand 2,000,001 is the number itself, not variable 1.
  variable(1) = 2'000'001;
  interpreter_ = EventInterpreter();
  startCommands(interpreter_, std::make_shared<const CommandList>(
                                  CommandList{makeCommand(kNumberCondition, {1, var(1), var(1), 0x10 | 2}), makeCommand(kEnd)}));
  runFrame(interpreter_);
  EXPECT_EQ(interpreter_.branchState[0], 1);
}

TEST_F(InterpreterTest, CaseMarkersChooseOneBranchAndTheElse) {
  for (int32_t value : {1, 2, 3}) {
    variable(1) = value;
    ScriptBuilder script;
    script.add(kNumberCondition, {2, var(1), 1, 2, var(1), 2, 2})
        .add(kCase, {1}).open().set(var(2), 10).close()
        .add(kCaseAlt, {2}).open().set(var(2), 20).close()
        .add(kElse, {0}).open().set(var(2), 30).close()
        .add(kBranchEnd)
        .variable(var(3), 1, 0, ops(1, 0));
    variable(2) = 0;
    variable(3) = 0;
    runScript(script);
    EXPECT_EQ(variable(2), value * 10) << value;
    EXPECT_EQ(variable(3), 1);
  }
}

TEST_F(InterpreterTest, StringConditionsCompareExpandedTexts) {
  stringVariable(1) = "The hero";
  stringVariable(2) = "hero";
  struct Case {
    uint32_t op;
    bool rightIsLocation;
    std::string right;
    bool holds;
  };
  const Case cases[] = {
      {0, false, "The hero", true}, {0, false, "The", false}, {1, false, "The", true},
      {2, false, "hero", true},     {2, false, "", false},    {3, false, "The", true},
      {3, false, "hero", false},    {3, false, "", false},    {2, true, "", true},
      {0, false, "The \\s[2]", true},  // the right text is expanded
  };
  for (const Case& c : cases) {
    const uint32_t flags = static_cast<uint32_t>(text(1)) | (c.rightIsLocation ? 1u << 24 : 0u) | (c.op << 28);
    interpreter_ = EventInterpreter();
    startCommands(interpreter_, std::make_shared<const CommandList>(CommandList{
                                    makeCommand(kStringCondition, {1, static_cast<int32_t>(flags), text(2)}, 0, {c.right}),
                                    makeCommand(kEnd)}));
    runFrame(interpreter_);
    EXPECT_EQ(interpreter_.branchState[0], c.holds ? 1 : 0) << c.op << " '" << c.right << "'";
  }
}

TEST_F(InterpreterTest, CountedAndEndlessLoopsWithBreakAndContinue) {
  // for 3: v1 += 1
  runScript(ScriptBuilder().countedLoop(3).variable(var(1), 1, 0, ops(1, 0)).endLoop());
  EXPECT_EQ(variable(1), 3);
  for (int32_t count : {0, -2}) {
    variable(2) = 0;
    runScript(ScriptBuilder().countedLoop(count).variable(var(2), 1, 0, ops(1, 0)).endLoop().set(var(3), 9));
    EXPECT_EQ(variable(2), 0) << count;
    EXPECT_EQ(variable(3), 9);
  }

  // loop: v4 += 1; if v4 >= 10 break; endless loops end by break.
  runScript(ScriptBuilder()
                .loop()
                .variable(var(4), 1, 0, ops(1, 0))
                .ifCompare(var(4), 1, 10).add(kBreak).endIf()
                .endLoop()
                .set(var(5), 1));
  EXPECT_EQ(variable(4), 10);
  EXPECT_EQ(variable(5), 1);
  EXPECT_TRUE(interpreter_.loopIndents.empty());

  // for 5: v6 += 1; if v6 is odd continue; v7 += 1
  runScript(ScriptBuilder()
                .countedLoop(5)
                .variable(var(6), 1, 0, ops(1, 0))
                .variable(var(8), var(6), 2, ops(0, 4))
                .ifCompare(var(8), 2, 1).add(kContinue).endIf()
                .variable(var(7), 1, 0, ops(1, 0))
                .endLoop());
  EXPECT_EQ(variable(6), 5);
  EXPECT_EQ(variable(7), 2);

  // Continue on the last pass of a counted loop ends the loop.
  runScript(ScriptBuilder().countedLoop(1).add(kContinue).set(var(9), 5).endLoop().set(var(10), 6));
  EXPECT_EQ(variable(9), 0);
  EXPECT_EQ(variable(10), 6);
}

TEST_F(InterpreterTest, LabelsJumpIntoAndOutOfLoops) {
  // Out of a loop: the stacks lose the loop.
  runScript(ScriptBuilder()
                .loop()
                .variable(var(1), 1, 0, ops(1, 0))
                .add(kJump, {}, {"out"})
                .endLoop()
                .add(kLabel, {}, {"out"})
                .set(var(2), 1));
  EXPECT_EQ(variable(1), 1);
  EXPECT_EQ(variable(2), 1);
  EXPECT_TRUE(interpreter_.loopIndents.empty());

  // Back to a label in front, from inside a counted loop opened after it.
  runScript(ScriptBuilder()
                .add(kLabel, {}, {"top"})
                .variable(var(3), 1, 0, ops(1, 0))
                .countedLoop(5)
                .ifCompare(var(3), 4, 3).add(kJump, {}, {"top"}).endIf()
                .endLoop());
  EXPECT_EQ(variable(3), 3);
  EXPECT_TRUE(interpreter_.loopIndents.empty());

  // Into a counted loop from outside: the loop gets a counter of 0, so its
  // body runs once more up to the loop end.
  runScript(ScriptBuilder()
                .add(kJump, {}, {"inside"})
                .countedLoop(5)
                .add(kLabel, {}, {"inside"})
                .variable(var(4), 1, 0, ops(1, 0))
                .endLoop()
                .set(var(5), 1));
  EXPECT_EQ(variable(4), 1);
  EXPECT_EQ(variable(5), 1);

  // Labels in front win; a missing label does nothing.
  runScript(ScriptBuilder()
                .add(kLabel, {}, {"x"})
                .variable(var(6), 1, 0, ops(1, 0))
                .ifCompare(var(6), 4, 2).add(kJump, {}, {"x"}).endIf()
                .add(kJump, {}, {"nowhere"})
                .add(kLabel, {}, {"x"})
                .set(var(7), 1));
  EXPECT_EQ(variable(6), 2);
  EXPECT_EQ(variable(7), 1);
}

// The forms the speed-up pass writes, with their lines given by hand.
TEST_F(InterpreterTest, PrecomputedFlowFormsBehaveLikeTheGeneralOnes) {
  // 0: 179 (3)   1: v1 += 1   2: 176000 → [0, 4]   3: v2 += 1   4: 498001 → [0]
  // 5: 170   6: v3 += 1   7: 111000+1 (v3 >= 4) → case line 8, else line 10
  // 8: 401 [2, 11]   9: 171000 → [12]   10: 420 [2, 11]   11: 499
  // 12: 498000 → [5]   13: 103000 → [15]   14: 103   15: 103   16: 179000 → [18]
  // 17: v4 += 1 (skipped)   18: 498 (closes nothing)   19: end
  CommandList list{
      makeCommand(kCountedLoop, {3}),  makeCommand(kVariable, {var(1), 1, 0, ops(1, 0)}, 1),
      makeCommand(176000, {}, 1),      makeCommand(kVariable, {var(2), 1, 0, ops(1, 0)}, 1),
      makeCommand(498001),             makeCommand(kLoop),
      makeCommand(kVariable, {var(3), 1, 0, ops(1, 0)}, 1), makeCommand(111001, {1, var(3), 4, 1}, 1),
      makeCommand(kCase, {1}, 1),      makeCommand(171000, {}, 2),
      makeCommand(kElse, {0}, 1),      makeCommand(kBranchEnd, {}, 1),
      makeCommand(498000),             makeCommand(103000),
      makeCommand(kComment),           makeCommand(kComment),
      makeCommand(179000, {0}),        makeCommand(kVariable, {var(4), 1, 0, ops(1, 0)}, 1),
      makeCommand(kLoopEnd),           makeCommand(kEnd)};
  list[2].jumpTargets = {0, 4};
  list[4].jumpTargets = {0};
  int32_t four = 4;
  list[7].jumpTargets = {1, 1, 1, 0, 0, 0, 8, 0, 0, 0, 10, 0};
  list[7].fastOperands = {&variableStore.variableSets[0][3], &four};
  list[8].jumpTargets = {2, 11};
  list[9].jumpTargets = {12};
  list[10].jumpTargets = {2, 11};
  list[12].jumpTargets = {5};
  list[13].jumpTargets = {15};
  list[16].jumpTargets = {18};
  interpreter_ = EventInterpreter();
  startCommands(interpreter_, std::make_shared<const CommandList>(list));
  runFrame(interpreter_);
  EXPECT_EQ(variable(1), 3);
  EXPECT_EQ(variable(2), 0);  // the continue skips it every pass
  EXPECT_EQ(variable(3), 4);
  EXPECT_EQ(variable(4), 0);
  EXPECT_EQ(interpreter_.commandList, nullptr);
  EXPECT_TRUE(interpreter_.loopIndents.empty());
}

TEST_F(InterpreterTest, BrokenStructureEndsTheScriptInsteadOfRunningPastTheList) {
  // A case marker at indent 1 with no later command of its indent.
  CommandList list{makeCommand(kNumberCondition, {1, 1, 2, 2}, 1), makeCommand(kCaseAlt, {1}, 1),
                   makeCommand(kVariable, {var(1), 1, 0, 0}, 2), makeCommand(kEnd)};
  interpreter_ = EventInterpreter();
  startCommands(interpreter_, std::make_shared<const CommandList>(list));
  runFrame(interpreter_);
  EXPECT_EQ(variable(1), 0);
  EXPECT_EQ(interpreter_.commandList, nullptr);

  // A list without the end command, a negative indent, a loop end with no
  // loop and a command without arguments.
  CommandList odd{makeCommand(kBranchEnd, {}, -3), makeCommand(kLoopEnd), makeCommand(kVariable)};
  odd[2].intArgs = {kVariable};
  interpreter_ = EventInterpreter();
  startCommands(interpreter_, std::make_shared<const CommandList>(odd));
  runFrame(interpreter_);
  EXPECT_EQ(interpreter_.commandList, nullptr);
}

// A parallel script that ends inside its loop is started again every frame;
// what it leaves behind must not pile up, and the last count left stays
// where a stray loop end of the next script finds it.
TEST_F(InterpreterTest, ScriptsEndingInsideLoopsLeaveNoGrowingTrail) {
  constexpr int32_t kEndEvent = 172;
  const auto endsInside = ScriptBuilder().countedLoop(3).add(kEndEvent).endLoop().shared();
  EventInterpreter parallel;
  parallel.isParallel = 1;
  size_t settled = 0;
  for (int frame = 0; frame < 100'000; ++frame) {
    startScript(parallel, endsInside, 0, -1, 1);
    runFrame(parallel);
    ASSERT_EQ(parallel.commandList, nullptr);
    if (frame == 10'000) settled = parallel.loopCounters.size();
  }
  EXPECT_EQ(parallel.loopCounters.size(), settled);
  // The counts kept at the start, and the one the last run left.
  EXPECT_LE(parallel.loopCounters.size(), kBranchSlots + 1);

  // The counted loop left 2 passes: a loop end outside any loop uses them,
  // going back to the command before the deeper lines twice more.
  const auto strayLoopEnd = ScriptBuilder()
                                .set(var(1), 1)
                                .open()
                                .variable(var(2), 1, 0, ops(1, 0))
                                .close()
                                .add(kLoopEnd)
                                .shared();
  startScript(parallel, strayLoopEnd, 0, -1, 1);
  runFrame(parallel);
  EXPECT_EQ(variable(2), 3);
  EXPECT_TRUE(reports().empty());
}

}  // namespace
