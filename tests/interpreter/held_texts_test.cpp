// The bound on the texts all variables hold together, and memory that runs
// out inside a command.

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <utility>

#include "core/exit_status.h"
#include "core/out_of_memory.h"
#include "interpreter/command_dispatcher.h"
#include "interpreter/interpreter_services.h"
#include "state/screen_state.h"
#include "state/variable_store.h"
#include "string_operation_fixture.h"

namespace {

using namespace script;
using namespace strscript;

constexpr int32_t kIndirectDestination = 0x10;
constexpr int64_t kQuarterMiB = int64_t{1} << 18;

class HeldTextsTest : public StringOperationTest {
 protected:
  void TearDown() override {
    setHeldTextByteLimit(0);
    resetRunEnd();
    StringOperationTest::TearDown();
  }

  // String variable 1 holds a quarter MiB, the rest are empty, and the
  // bound leaves room for four such texts.
  void holdAQuarterMiBWithRoomForFour() {
    reports().clear();
    variableStore.stringVariables.assign(100, "");
    stringVariable(1) = std::string(static_cast<size_t>(kQuarterMiB), 'x');
    variableStore.heldTextBytes = countHeldTextBytes(variableStore);
    setHeldTextByteLimit(4 * kQuarterMiB);
  }
};

struct HeldCase {
  const char* what;
  // Whether each pass copies into the next string variable (10, 11, ...)
  // or always into string variable 10.
  bool nextVariableEachPass;
  bool refused;
  int32_t passesDone;
};

// A loop that copies a text into ever new string variables takes memory
// without end, though no one text passes its own limit; the texts held
// together are bounded, and the command that would pass the bound is
// reported and ends its script, as one text past its limit does.
// Overwriting one variable never grows the total.
TEST_F(HeldTextsTest, TextsHeldTogetherAreBoundedAndTheCopyPastTheBoundEndsTheScript) {
  const HeldCase cases[] = {
      {"into a new variable on each pass", true, true, 3},
      {"into the same variable on each pass", false, false, 20},
  };
  for (const HeldCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The source and three copies fit.
    holdAQuarterMiBWithRoomForFour();
    variable(2) = 0;
    variable(3) = 0;
    variable(1) = text(10);
    ScriptBuilder copies;
    copies.countedLoop(20)
        .add(kString, {var(1), options(kStringAt, 0, kIndirectDestination), text(1)})
        .variable(var(3), 1, 0, ops(1, 0));
    if (c.nextVariableEachPass) copies.variable(var(1), 1, 0, ops(1, 0));
    copies.endLoop().set(var(2), 1);
    runScript(copies, -1, 2);

    EXPECT_EQ(variable(3), c.passesDone);
    EXPECT_EQ(variable(2), c.refused ? 0 : 1) << "the script ends at the refused copy";
    EXPECT_LE(countHeldTextBytes(variableStore), 4 * kQuarterMiB);
    EXPECT_EQ(variableStore.heldTextBytes, countHeldTextBytes(variableStore));
    if (c.refused) {
      ASSERT_EQ(reports().size(), 1u);
      EXPECT_NE(reports()[0].line1.find("1 MB"), std::string::npos) << reports()[0].line1;
      EXPECT_TRUE(stringVariable(13).empty()) << "the refused copy stores nothing";
    } else {
      EXPECT_TRUE(reports().empty());
    }
  }
}

// Common-event self texts count toward the same bound, and a text that
// shrinks makes room again.
TEST_F(HeldTextsTest, SelfTextsCountAndShrinkingMakesRoom) {
  setHeldTextByteLimit(kQuarterMiB);
  const std::string big(static_cast<size_t>(kQuarterMiB / 2 + 1), 'y');
  variableStore.writeLocationString(15'000'105, nullptr, big);
  EXPECT_FALSE(takeHeldTextRefusal());
  variableStore.writeLocationString(3'000'020, nullptr, big);
  EXPECT_TRUE(takeHeldTextRefusal());
  EXPECT_TRUE(stringVariable(20).empty());
  variableStore.writeLocationString(15'000'105, nullptr, "");
  variableStore.writeLocationString(3'000'020, nullptr, big);
  EXPECT_FALSE(takeHeldTextRefusal());
  EXPECT_EQ(stringVariable(20), big);
}

// The bytes the string variables' buffers hold, whatever their lengths.
int64_t bufferBytesOfStringVariables() {
  int64_t bytes = 0;
  for (const std::string& text : variableStore.stringVariables) bytes += static_cast<int64_t>(text.capacity());
  return bytes;
}

// A long text copied into a variable and then replaced by an empty one
// leaves no buffer behind: a loop doing so into ever new variables keeps
// the memory within the bound, never reaching it, where the lengths alone
// would let the buffers grow without end.
TEST_F(HeldTextsTest, AShorterTextGivesBackTheMemoryOfTheLongerOne) {
  struct ShortCase {
    const char* what;
    const char* shorter;
  };
  const ShortCase cases[] = {
      {"emptied", ""},
      {"a short text", "short"},
      {"a text past what a string keeps in itself", "a text of some forty bytes, past sixteen"},
  };
  for (const ShortCase& c : cases) {
    SCOPED_TRACE(c.what);
    holdAQuarterMiBWithRoomForFour();
    variable(1) = text(10);
    variable(2) = 0;
    ScriptBuilder passes;
    passes.countedLoop(20)
        .add(kString, {var(1), options(kStringAt, 0, kIndirectDestination), text(1)})
        .add(kString, {var(1), options(kLiteral, 0, kIndirectDestination), 0}, {c.shorter})
        .variable(var(1), 1, 0, ops(1, 0))
        .endLoop()
        .set(var(2), 1);
    runScript(passes, -1, 2);

    EXPECT_EQ(variable(2), 1) << "no pass was refused";
    EXPECT_TRUE(reports().empty());
    EXPECT_EQ(stringVariable(29), c.shorter);
    EXPECT_LE(bufferBytesOfStringVariables(), 2 * kQuarterMiB) << "buffers of the long copies stayed";
    EXPECT_EQ(variableStore.heldTextBytes, countHeldTextBytes(variableStore));
  }
}

// What the bound counts is what the texts' buffers hold.
TEST_F(HeldTextsTest, TheBoundCountsTheBuffersTextsHold) {
  std::string longer(1000, 'z');
  longer.resize(10);
  variableStore.stringVariables.assign(3, "");
  variableStore.stringVariables[1] = longer;
  variableStore.stringVariables[2].swap(longer);
  EXPECT_EQ(countHeldTextBytes(variableStore), 10 + heldBytesOfText(variableStore.stringVariables[2]));
  EXPECT_GE(heldBytesOfText(variableStore.stringVariables[2]), 1000);
}

constexpr int32_t kThrowingCommand = 424242;

struct MemoryCase {
  const char* what;
  bool (*handler)(EventInterpreter&);
};

// Memory that runs out inside a command is reported where it ran and ends
// the run in order with its own status, instead of escaping the
// interpreter to std::terminate.
TEST_F(HeldTextsTest, MemoryThatRunsOutInACommandIsReportedAndEndsTheRun) {
  const MemoryCase cases[] = {
      {"allocation failed", [](EventInterpreter&) -> bool { throw std::bad_alloc(); }},
      {"length past the largest", [](EventInterpreter&) -> bool { throw std::length_error("too long"); }},
  };
  // The program's own end is left out: the test checks what leads to it.
  void (*const endProgram)() = std::exchange(interpreterServices.endProgram, nullptr);
  for (const MemoryCase& c : cases) {
    SCOPED_TRACE(c.what);
    reports().clear();
    resetRunEnd();
    screenState.sceneState = 1;
    variable(2) = 0;
    ASSERT_TRUE(registerCommand(kThrowingCommand, c.handler, CommandOutcome::next));
    EXPECT_NO_THROW(runScript(ScriptBuilder().add(kThrowingCommand).set(var(2), 1)));
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0].line1, outOfMemoryMessage());
    EXPECT_EQ(notedRunEnd(), kExitOutOfMemory);
    EXPECT_EQ(screenState.sceneState, -1);
    EXPECT_EQ(interpreter_.commandList, nullptr);
    EXPECT_EQ(variable(2), 0);
  }
  registerCommand(kThrowingCommand, nullptr, CommandOutcome::next);
  interpreterServices.endProgram = endProgram;
}

}  // namespace
