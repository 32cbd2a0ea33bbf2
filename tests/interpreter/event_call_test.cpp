/*
 * Tests the call command (kCall) for common events and map event pages, plus the end-game command.
 * The first number picks the target and the second is the option word from callOptions. Argument
 * values come next, one per number and one per text, followed by the return destination; literal
 * texts sit in the text list after its empty first entry. The fixture saves and restores the
 * services, testPlay and the language, and setCommon installs a common event's script, return self
 * variable and name. A call runs the callee as a child interpreter within the same frame. The
 * tests cover argument passing, return values, targeting, reports for missing targets, and the
 * call depth limit.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/globals.h"
#include "i18n/language.h"
#include "interpreter/common_event_call.h"
#include "interpreter/interpreter_services.h"
#include "script_harness.h"

namespace {

using namespace script;

constexpr int32_t kEndGame = 175;

// Option word of a call: n numbers, m texts, the literal ones by bit.
constexpr int32_t callOptions(int32_t numbers, int32_t texts, int32_t literalBits = 0, bool returnValue = false) {
  // Bits 0–3 hold the number count, bits 4–11 the text count, bits 12 and up the literal flags,
  // and bit 24 the return flag. For example, callOptions(2, 1, 0b1, true) gives 2 + 16 + 4096 +
  // 16'777'216 = 16'781'330.
  return numbers | (texts << 4) | (literalBits << 12) | (returnValue ? 1 << 24 : 0);
}

class EventCallTest : public InterpreterTest {
 protected:
  void SetUp() override {
    InterpreterTest::SetUp();
    savedServices_ = interpreterServices;
    savedTestPlay_ = testPlay;
    savedLanguage_ = currentLanguage;
    currentLanguage = 1;
    testPlay = 0;
  }
  void TearDown() override {
    interpreterServices = savedServices_;
    testPlay = savedTestPlay_;
    currentLanguage = savedLanguage_;
    InterpreterTest::TearDown();
  }

  // A returnSlot of -1 means the event hands nothing back, and the name set here is what reports
  // show.
  static void setCommon(int32_t index, const ScriptBuilder& script, int32_t returnSlot = -1) {
    CommonEvent& event = commonEvents[static_cast<size_t>(index)];
    event.commands = script.build();
    event.returnSelfVariable = returnSlot;
    event.name = "common" + std::to_string(index);
  }
  static int32_t commonSelf(int32_t index, int32_t k) {
    return variableStore.commonSelfInts[static_cast<size_t>(index)][static_cast<size_t>(k)];
  }
  static const std::string& commonText(int32_t index, int32_t k) {
    // Text self variables start at number 5, so k = 5 reads index 0 of commonSelfStrings.
    return variableStore.commonSelfStrings[static_cast<size_t>(index)][static_cast<size_t>(k - 5)];
  }

  InterpreterServices savedServices_;
  uint8_t savedTestPlay_ = 0;
  int savedLanguage_ = 0;
};

// Number 1 is literal (bit 0) and passes 5, number 2 reads variable 2 as 7, and the text expands
// `\v[1]` to "v3". Self 3 becomes 12 and is returned into variable 4, and variable 9 is set in the
// same frame with no child left.
TEST_F(EventCallTest, ArgumentsArriveAndTheNumberComesBackInTheSameFrame) {
  // Self variable 3 := self 0 + self 1, returned.
  setCommon(6, ScriptBuilder().variable(self(3), self(0), self(1), ops(0, 0)), 3);
  variable(1) = 3;
  variable(2) = 7;
  runScript(ScriptBuilder()
                .add(kCall, {500'006, callOptions(2, 1, 0b1, true), 5, var(2), 0, var(4)}, {"", "v\\v[1]"})
                .set(var(9), 1));
  EXPECT_EQ(commonSelf(6, 0), 5);
  EXPECT_EQ(commonSelf(6, 1), 7);
  EXPECT_EQ(commonText(6, 5), "v3");
  EXPECT_EQ(commonSelf(6, 3), 12);
  EXPECT_EQ(variable(4), 12);
  EXPECT_EQ(variable(9), 1);
  EXPECT_TRUE(interpreter_.children.empty());
  EXPECT_EQ(interpreter_.returnDestination, 0);
}

TEST_F(EventCallTest, TextArgumentsFromLiteralsAndLocationsAndATextHandedBack) {
  setCommon(7, ScriptBuilder(), 7);
  stringVariable(2) = "from a variable";
  // Bits 0 and 2 make texts 1 and 3 literal, while text 2 reads string variable 2. The returned
  // self 7 is a text slot, so it lands in string variable 5.
  runScript(ScriptBuilder().add(kCall, {500'007, callOptions(0, 3, 0b101, true), 0, text(2), 0, text(5)},
                                {"", "first", "", "third"}));
  EXPECT_EQ(commonText(7, 5), "first");
  EXPECT_EQ(commonText(7, 6), "from a variable");
  EXPECT_EQ(commonText(7, 7), "third");
  EXPECT_EQ(stringVariable(5), "third");

  // A sixth text lands in self variable 10, which holds numbers: the store
  // refuses it and the call goes on.
  const std::vector<std::string> six = {"", "1", "2", "3", "4", "5", "6"};
  // Six texts fill self variables 5 to 10, and self 10 holds numbers. Its store refuses the text
  // with one report, self 10 stays 0, and variable 9 shows the caller went on.
  runScript(ScriptBuilder().add(kCall, {500'007, callOptions(0, 6, 0b111111), 0, 0, 0, 0, 0, 0}, six).set(var(9), 1));
  EXPECT_EQ(commonText(7, 9), "5");
  EXPECT_EQ(commonSelf(7, 10), 0);
  EXPECT_EQ(reports().size(), 1u);
  EXPECT_EQ(variable(9), 1);
}

TEST_F(EventCallTest, ReturnValuesThatCannotBeHandedBack) {
  setCommon(7, ScriptBuilder().set(self(2), 8), 2);
  // Without the bit, or from an event that returns nothing: no value.
  variable(4) = -1;
  // Without bit 24, variable 4 is left at -1 even though the callee has a return slot.
  runScript(ScriptBuilder().add(kCall, {500'007, callOptions(0, 0), var(4)}));
  EXPECT_EQ(variable(4), -1);
  commonEvents[7].returnSelfVariable = -1;
  runScript(ScriptBuilder().add(kCall, {500'007, callOptions(0, 0, 0, true), var(4)}));
  EXPECT_EQ(variable(4), -1);
  // A slot outside the self variables would read another event's.
  commonEvents[7].returnSelfVariable = 102;
  variableStore.commonSelfInts[8][2] = 55;
  // 55 is planted in common 8's self 2, where slot 102 would read. Variable 4 stays -1 and nothing
  // is reported.
  runScript(ScriptBuilder().add(kCall, {500'007, callOptions(0, 0, 0, true), var(4)}));
  EXPECT_EQ(variable(4), -1);
  EXPECT_TRUE(reports().empty());

  // A map event's self variable with no map event: reported, the callee
  // still runs.
  commonEvents[7].returnSelfVariable = 2;
  variableStore.commonSelfInts[7][2] = 0;
  // 1'100'001 as the return destination needs a map event, and none is running here.
  runScript(ScriptBuilder().add(kCall, {500'007, callOptions(0, 0, 0, true), 1'100'001}));
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_NE(reports()[0].line1.find("1100001"), std::string::npos) << reports()[0].line1;
  // The callee still set its self 2 to 8 before the refused hand-back.
  EXPECT_EQ(commonSelf(7, 2), 8);
}

TEST_F(EventCallTest, TargetsByNumberAndRelativeToTheRunningCommonEvent) {
  for (int32_t k = 0; k < 20; ++k) setCommon(k, ScriptBuilder().set(var(30), 100 + k));
  struct Case {
    int32_t target, called;
  };
  // Traced while running as common 5: 600'100 calls 5, 600'099 calls 4, 600'000 calls 0, and
  // 600'200 calls 19, the last of the 20 set up. var(1) reads 500'003 and calls 3.
  for (const Case c : {Case{500'003, 3}, Case{600'100, 5}, Case{600'099, 4}, Case{600'000, 0}, Case{600'200, 19},
                       Case{var(1), 3}}) {
    variable(30) = 0;
    variable(1) = 500'003;
    runScript(ScriptBuilder().add(kCall, {c.target, 0}), 5);
    EXPECT_EQ(variable(30), 100 + c.called) << c.target;
  }
  EXPECT_TRUE(reports().empty());
}

TEST_F(EventCallTest, AMissingCommonEventIsReportedInTestPlayOnly) {
  variable(30) = 0;
  // Common event 20 has no script set here. Outside test play the call is silent and the next
  // command runs, while in test play the report's second line names 20.
  runScript(ScriptBuilder().add(kCall, {500'020, 0}).set(var(30), 1));
  EXPECT_TRUE(reports().empty());
  EXPECT_EQ(variable(30), 1);
  testPlay = 1;
  runScript(ScriptBuilder().add(kCall, {500'020, 0}));
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_NE(reports()[0].line2.find("20"), std::string::npos) << reports()[0].line2;
}

TEST_F(EventCallTest, CallsNestToDepth501AndTheNextIsRefusedAndReported) {
  // Counts its depth in variable 1, calls itself, and counts the returns.
  setCommon(1, ScriptBuilder()
                   .variable(var(1), 1, 0, ops(1, 0))
                   .add(kCall, {500'001, 0})
                   .variable(var(2), 1, 0, ops(1, 0)));
  // Each level adds 1 to variable 1 before calling itself and 1 to variable 2 after returning. 501
  // levels run, and the next call is refused with one report naming 500 and common1. All levels
  // then unwind in the same frame, leaving no child and no list.
  runScript(ScriptBuilder().add(kCall, {500'001, 0}));
  EXPECT_EQ(variable(1), 501);
  EXPECT_EQ(variable(2), 501);
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_NE(reports()[0].line1.find("500"), std::string::npos) << reports()[0].line1;
  EXPECT_NE(reports()[0].line2.find("common1"), std::string::npos) << reports()[0].line2;
  EXPECT_TRUE(interpreter_.children.empty());
  EXPECT_EQ(interpreter_.commandList, nullptr);
}

TEST_F(EventCallTest, TheChildCarriesTheCallersPlace) {
  // The callee waits, so the child is still there after the frame for its fields to be checked.
  setCommon(3, ScriptBuilder().add(kWait, {5}));
  interpreter_ = EventInterpreter();
  start(interpreter_, ScriptBuilder().add(kCall, {500'003, 0}), 8, 6);
  interpreter_.isMain = 1;
  interpreter_.isParallel = 1;
  // The child should take a depth of 3, one more than this, along with the caller's map event 6
  // and its main and parallel flags.
  interpreter_.callDepth = 2;
  runFrame(interpreter_);
  ASSERT_EQ(interpreter_.children.size(), 1u);
  const EventInterpreter& child = interpreter_.children[0];
  EXPECT_EQ(child.commonEventIndex, 3);
  EXPECT_EQ(child.mapEventId, 6);
  EXPECT_EQ(child.callDepth, 3);
  EXPECT_EQ(child.isMain, 1);
  EXPECT_EQ(child.isParallel, 1);
  EXPECT_EQ(child.parent, &interpreter_);
  // The callee's own list is run, not a copy.
  EXPECT_EQ(child.commandList, commonEvents[3].commands.share());
}

// A map with one event, id 3, of two pages; it shows page 0, which is empty.
int32_t pageCount(int32_t eventId) { return eventId == 3 ? 2 : -1; }
// Page 1 sets variable 40 and then waits 3, page 0 is an empty list, and any other event or page
// gives nullptr.
std::shared_ptr<const CommandList> page(int32_t eventId, int32_t number) {
  if (eventId != 3 || number >= 2) return nullptr;
  if (number == 1) return ScriptBuilder().set(var(40), 31).add(kWait, {3}).shared();
  return std::make_shared<const CommandList>();
}

TEST_F(EventCallTest, MapEventPagesAreCalledWithoutAMapWorldNothingIsThere) {
  testPlay = 1;
  // With no page services, calling map event -1 is reported in test play with "Ev-1", and the
  // caller still reaches its set.
  runScript(ScriptBuilder().add(kCall, {-1, 0}).set(var(41), 1), 4);
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_NE(reports()[0].line2.find("Ev-1"), std::string::npos) << reports()[0].line2;
  EXPECT_EQ(variable(41), 1);

  interpreterServices.mapEventPageCount = pageCount;
  interpreterServices.mapEventPage = page;
  reports().clear();
  // Event 3, page 1: variable 40 is set before the wait leaves the child running. The child has no
  // common event index, depth 0, and is not main.
  runScript(ScriptBuilder().add(kCall, {3, 1}).set(var(41), 2), 4);
  ASSERT_EQ(interpreter_.children.size(), 1u);
  const EventInterpreter& child = interpreter_.children[0];
  EXPECT_EQ(variable(40), 31);
  EXPECT_EQ(child.mapEventId, 3);
  EXPECT_EQ(child.commonEventIndex, -1);
  EXPECT_EQ(child.callDepth, 0);
  EXPECT_EQ(child.isMain, 0);

  // The shown page, empty, ends at once; a page past the last is reported.
  runScript(ScriptBuilder().add(kCall, {-1, -1}).set(var(41), 3), -1, 1, 3);
  EXPECT_EQ(variable(41), 3);
  // Event 3 has two pages, so page 2 is past the last, and the report numbers it as page 3.
  runScript(ScriptBuilder().add(kCall, {3, 2}));
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_NE(reports()[0].line2.find("page 3"), std::string::npos) << reports()[0].line2;
}

// Map event 3 of one page that counts its runs in variable 1, calls the
// given target and counts the returns in variable 2.
std::shared_ptr<const CommandList> cyclePage;
int32_t onePage(int32_t eventId) { return eventId == 3 ? 1 : -1; }
std::shared_ptr<const CommandList> theCyclePage(int32_t eventId, int32_t) { return eventId == 3 ? cyclePage : nullptr; }

TEST_F(EventCallTest, CycleOfPageCallsIsCutOffAtTheChainLimitAndUnwinds) {
  interpreterServices.mapEventPageCount = onePage;
  interpreterServices.mapEventPage = theCyclePage;
  // Both count the same way; the common event calls back the page of the
  // map event that called it.
  const auto counting = [](int32_t target) {
    // A target below 500'000 is a map event and is called with page -1, while common event targets
    // pass 0.
    return ScriptBuilder()
        .variable(var(1), 1, 0, ops(1, 0))
        .add(kCall, {target, target < 500'000 ? -1 : 0})
        .variable(var(2), 1, 0, ops(1, 0));
  };
  setCommon(1, counting(-1));
  struct Case {
    const char* name;
    int32_t firstTarget, pageTarget;
    const char* reported;  // the last call refused names what it called
  };
  // In the first case map event 3's page calls its own event through -1. In the second the page
  // and common 1 call each other. The refused call's report names what it called.
  for (const Case c : {Case{"a page that calls its own event", 3, -1, "Common event calls exceeded 500 levels"},
                       Case{"a page and a common event that call each other", 500'001, 500'001, "common1"}}) {
    SCOPED_TRACE(c.name);
    cyclePage = counting(c.pageTarget).shared();
    variable(1) = 0;
    variable(2) = 0;
    reports().clear();
    // The last -1 makes the top script run as map event 3, which is what the -1 targets resolve
    // to.
    runScript(ScriptBuilder().add(kCall, {c.firstTarget, 0}).set(var(9), 1), -1, 1, 3);
    // Every level below the limit ran and returned in the same frame.
    EXPECT_EQ(variable(1), kCallDepthLimit);
    EXPECT_EQ(variable(2), kCallDepthLimit);
    EXPECT_EQ(variable(9), 1);
    ASSERT_EQ(reports().size(), 1u);
    const std::string lines = reports()[0].line1 + reports()[0].line2;
    EXPECT_NE(lines.find(c.reported), std::string::npos) << lines;
    EXPECT_TRUE(interpreter_.children.empty());
  }
}

TEST_F(EventCallTest, EndGameEndsTheSceneAndThenTheProgram) {
  static int ends = 0;
  ends = 0;
  // The scene state must already be -1 when endProgram is called.
  interpreterServices.endProgram = [] {
    EXPECT_EQ(screenState.sceneState, -1);
    ++ends;
  };
  runScript(ScriptBuilder().add(kEndGame).set(var(1), 1));
  EXPECT_EQ(ends, 1);
  // Variable 1 stays 0, so no command after end game ran, and the list is cleared with the line
  // set to -1.
  EXPECT_EQ(variable(1), 0);
  EXPECT_EQ(interpreter_.commandList, nullptr);
  EXPECT_EQ(interpreter_.line, -1);
}

}  // namespace
