// Breaks that the dispatcher runs itself against the break handler: an
// unrelated value watch keeps the loops, conditions and variable commands
// inline but sends every store through the store; a break expecting
// another loop than the running one goes to the handler.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/globals.h"
#include "interpreter/command_dispatcher.h"
#include "interpreter/decoded_program.h"
#include "script_harness.h"

namespace {

using namespace script;

struct BreakOutcome {
  std::vector<int32_t> variables;
  std::vector<int32_t> loopIndents;
  int32_t line = 0;
  size_t reports = 0;
  bool ended = false;
  bool operator==(const BreakOutcome&) const = default;
};

class BreakStepTest : public InterpreterTest {
 protected:
  void SetUp() override {
    InterpreterTest::SetUp();
    installCommandTable();
  }
  void TearDown() override {
    watchedLocations.clear();
    InterpreterTest::TearDown();
  }

  BreakOutcome run(const ScriptBuilder& script, bool handlerOnly) {
    for (auto& set : variableStore.variableSets) std::fill(set.begin(), set.end(), 0);
    reports().clear();
    const CommandHandler handler = registeredHandler(kBreak);
    if (handlerOnly) registerCommand(kBreak, handler, CommandOutcome::next);  // no inline step
    EventInterpreter& interpreter = runScript(script);
    if (handlerOnly) registerCommand(kBreak, handler, CommandOutcome::next, InlineStep::breakPlain);
    return {variableStore.variableSets[0], interpreter.loopIndents, interpreter.line, reports().size(),
            interpreter.commandList == nullptr};
  }
};

TEST_F(BreakStepTest, InlineBreaksMatchTheBreakHandler) {
  ScriptBuilder afterClosedLoop;
  afterClosedLoop.loop()
      .loop().variable(var(1), 1, 0, ops(1, 0)).ifCompare(var(1), 1, 3).add(kBreak).endIf().endLoop()
      .variable(var(2), 1, 0, ops(1, 0))
      .ifCompare(var(2), 1, 4).add(kBreak).endIf()
      .endLoop()
      .variable(var(3), var(2), 0, ops(0, 0));
  ScriptBuilder outsideLoops;
  outsideLoops.set(var(1), 5).add(kBreak).set(var(2), 6);
  ScriptBuilder noLoopEnd;
  noLoopEnd.loop().variable(var(1), 1, 0, ops(1, 0)).ifCompare(var(1), 1, 2).add(kBreak).endIf();
  // A jump from one loop into the body of another at the same indent.
  ScriptBuilder jumpIntoAnotherLoop;
  jumpIntoAnotherLoop.loop().variable(var(1), 1, 0, ops(1, 0)).add(kJump, {}, {"in"}).endLoop()
      .set(var(9), 99)
      .countedLoop(3).add(kLabel, {}, {"in"}).variable(var(2), 1, 0, ops(1, 0))
      .ifCompare(var(2), 1, 2).add(kBreak).endIf().endLoop()
      .set(var(3), 7);
  // A break in a branch at the loop's own indent (written wrongly), and
  // in a counted loop.
  ScriptBuilder counted;
  counted.countedLoop(10).variable(var(1), 1, 0, ops(1, 0)).ifCompare(var(1), 1, 4).add(kBreak).endIf().endLoop()
      .set(var(2), 8);
  const struct {
    const char* name;
    ScriptBuilder script;
  } cases[] = {
      {"primes", primeSumScript()},
      {"after a closed inner loop", afterClosedLoop},
      {"outside every loop", outsideLoops},
      {"no loop end", noLoopEnd},
      {"jump into another loop", jumpIntoAnotherLoop},
      {"counted loop", counted},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const BreakOutcome inline_ = run(c.script, false);
    EXPECT_EQ(inline_, run(c.script, true));
  }
}

TEST_F(BreakStepTest, BreaksInsideTheirLoopAreRunByTheDispatcher) {
  ScriptBuilder script;
  script.add(kBreak).loop().ifCompare(var(1), 2, 0).add(kBreak).endIf().endLoop();
  const auto program = decodedProgramFor(script.shared());
  EXPECT_EQ(program->steps[0].kind, StepKind::call);        // no loop around it
  EXPECT_EQ(program->steps[4].kind, StepKind::breakPlain);  // loop, if, case, break
  EXPECT_EQ(program->steps[4].to, &program->steps[7]);      // the command after the loop end
}

}  // namespace
