// One command on texts a script may legally build (megabytes searched,
// replaced, expanded) neither grows a text past the longest a command makes
// nor holds the frame past a close.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/long_work.h"
#include "core/text_helpers.h"
#include "i18n/language.h"
#include "interpreter/command_dispatcher.h"
#include "interpreter/script_watch.h"
#include "platform/attention.h"
#include "string_operation_fixture.h"

namespace {

using namespace strscript;
using script::text;
using script::var;

constexpr size_t kMiB = size_t{1} << 20;

std::string repeated(const std::string& piece, size_t times) {
  std::string all;
  for (size_t i = 0; i < times; ++i) all += piece;
  return all;
}

// The string operation run with the attention flag raised, as the ticker
// or a signal raises it while a long command runs.
CommandHandler stringHandler = nullptr;
bool stringOperationUnderAttention(EventInterpreter& interpreter) {
  kitRaiseAttention();
  return stringHandler(interpreter);
}

// A close seen at the first look, as the script watch sees one.
int looks = 0;
bool closeSeen() {
  ++looks;
  scriptsStopForClose = true;
  return true;
}

class LongTextCommandsTest : public StringOperationTest {
 protected:
  void SetUp() override {
    StringOperationTest::SetUp();
    savedLanguage_ = currentLanguage;
    currentLanguage = 1;
    stringHandler = registeredHandler(kString);
    ASSERT_NE(stringHandler, nullptr);
  }
  void TearDown() override {
    registerCommand(kString, stringHandler, CommandOutcome::result);
    if (checkReplaced_) setLongWorkStopCheck(checkBefore_);
    watchFrameScripts(false);
    kitClearAttention();
    currentLanguage = savedLanguage_;
    StringOperationTest::TearDown();
  }
  void closeDuringStringOperations() {
    looks = 0;
    registerCommand(kString, stringOperationUnderAttention, CommandOutcome::result);
    checkBefore_ = setLongWorkStopCheck(closeSeen);
    checkReplaced_ = true;
  }

 private:
  int savedLanguage_ = 0;
  LongWorkStopCheck checkBefore_ = nullptr;
  bool checkReplaced_ = false;
};

// A replacement text of many codes that each insert a long text is cut
// where it passes the limit: the command stores nothing and its script
// ends with the report of a text too long.
TEST_F(LongTextCommandsTest, AnExpansionPastTheLimitEndsTheScriptWithTheLongTextReport) {
  stringVariable(1) = "abc";
  stringVariable(2) = std::string(kMiB, 'x');
  ScriptBuilder replaceByHuge;
  replaceByHuge.add(kString, {text(1), options(kLiteral, 9), 0}, {"zz", repeated("\\s[2]", 65)}).set(var(1), 1);
  runScript(replaceByHuge);
  EXPECT_EQ(stringVariable(1), "abc");
  EXPECT_EQ(variable(1), 0);
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_NE(reports()[0].line1.find("64 MB"), std::string::npos) << reports()[0].line1;
  EXPECT_EQ(interpreter_.commandList, nullptr);
}

TEST_F(LongTextCommandsTest, ACloseStopsOneLongCommandAndLeavesItsDestination) {
  const std::string big(8 * kMiB, 'x');
  struct Case {
    const char* name;
    int32_t operation;
    std::string source;
  };
  const Case cases[] = {
      {"delete", 8, "x"},
      {"replace", 9, "x"},
      {"delete a long needle", 8, "xxxxxxxx"},
      {"a source of a million escapes", 1, repeated("\\\\", kMiB)},
  };
  closeDuringStringOperations();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    watchFrameScripts(false);  // forgets the close of the case before
    looks = 0;
    stringVariable(1) = big;
    ScriptBuilder one;
    one.add(kString, {text(1), options(kLiteral, c.operation), 0}, {c.source, ""}).set(var(1), 1);
    runScript(one);
    EXPECT_EQ(looks, 1);
    EXPECT_EQ(stringVariable(1), big);
    EXPECT_EQ(variable(1), 0);
    EXPECT_TRUE(reports().empty());
  }
}

// A text whose control codes expand past the limit, in whatever command,
// is reported as that command's expansion, not as a string operation.
TEST_F(LongTextCommandsTest, AnExpansionPastTheLimitIsReportedForItsCommand) {
  stringVariable(2) = std::string(kMiB, 'x');
  const std::string huge = repeated("\\s[2]", 65);
  struct Case {
    const char* name;
    int32_t code;
    std::vector<int32_t> arguments;
  };
  const Case cases[] = {
      {"message", 101, {}},
      {"sound by file name", 140, {2 << 24, 0, 0, 0, 0, 0, 0}},
      {"string operation", kString, {text(1), options(kLiteral, 1), 0}},
      {"database write", 250, {0, 0, 1, 0x2, text(1)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reports().clear();
    ScriptBuilder one;
    one.add(c.code, c.arguments, {huge}).set(var(1), 1);
    variable(1) = 0;
    runScript(one);
    EXPECT_EQ(variable(1), 0);
    ASSERT_EQ(reports().size(), 1u);
    const std::string expected = "Expanding the control codes of this command's text (command code " +
                                 std::to_string(c.code) + ") passes 64 MB.";
    EXPECT_NE(reports()[0].line1.find(expected), std::string::npos) << reports()[0].line1;
    EXPECT_EQ(reports()[0].line1.find("[String operation]"), std::string::npos);
  }
}

}  // namespace
