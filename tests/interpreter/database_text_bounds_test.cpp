// Database text writes hold to the longest text a command makes, cost
// what they add and stop for a close, whichever command writes.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/long_work.h"
#include "core/text_helpers.h"
#include "data/database_text_store.h"
#include "database_command_fixture.h"
#include "i18n/language.h"
#include "interpreter/command_dispatcher.h"
#include "interpreter/script_watch.h"
#include "platform/attention.h"

// A named namespace: the unity build puts other tests' file-scope names
// beside these.
namespace database_text_bounds {

using namespace script;
using namespace dbscript;

constexpr size_t kMiB = size_t{1} << 20;
constexpr int32_t kString = 122;
constexpr int32_t kBoundWrite = 250100;
constexpr int32_t kAfter = 9;  // set once the script went on after the write

int32_t stringOptions(int32_t source, int32_t operation) { return source | (operation << 8); }

// The two commands run with the attention flag raised, as the ticker or a
// signal raises it while a long command runs.
CommandHandler databaseHandler = nullptr;
CommandHandler stringHandler = nullptr;
bool databaseUnderAttention(EventInterpreter& interpreter) {
  kitRaiseAttention();
  return databaseHandler(interpreter);
}
bool stringUnderAttention(EventInterpreter& interpreter) {
  kitRaiseAttention();
  return stringHandler(interpreter);
}

class DatabaseTextBoundsTest : public DatabaseCommandTest {
 protected:
  void SetUp() override {
    DatabaseCommandTest::SetUp();
    savedLanguage_ = currentLanguage;
    currentLanguage = 1;
  }
  void TearDown() override {
    if (checkReplaced_) {
      setLongWorkStopCheck(checkBefore_);
      registerCommand(kDatabase, databaseHandler, CommandOutcome::next, InlineStep::database);
      registerCommand(kString, stringHandler, CommandOutcome::result);
    }
    watchFrameScripts(false);
    kitClearAttention();
    currentLanguage = savedLanguage_;
    DatabaseCommandTest::TearDown();
  }
  static std::string label(Database& database, int data) {
    return std::string(database.types[0].text(static_cast<size_t>(data), 0));
  }
  // A close asked at every look, seen as the script watch sees one: the
  // frame's scripts stop.
  void askCloseOnLook() {
    looks = 0;
    databaseHandler = registeredHandler(kDatabase);
    stringHandler = registeredHandler(kString);
    registerCommand(kDatabase, databaseUnderAttention, CommandOutcome::next, InlineStep::database);
    registerCommand(kString, stringUnderAttention, CommandOutcome::result);
    checkBefore_ = setLongWorkStopCheck([] {
      ++looks;
      scriptsStopForClose = true;
      screenState.frameCommandSteps = kFrameStepLimit;
      return true;
    });
    checkReplaced_ = true;
  }
  static inline int looks = 0;

 private:
  int savedLanguage_ = 0;
  LongWorkStopCheck checkBefore_ = nullptr;
  bool checkReplaced_ = false;
};

// Every way a command writes a database text: a result past the limit is
// refused with the string operation's report, the cell keeps its text and
// the script ends there. A result of exactly the limit is stored.
TEST_F(DatabaseTextBoundsTest, AWritePastTheLimitIsRefusedAndLeavesTheCell) {
  ASSERT_EQ(kMaxTextBytes, 64 * kMiB);
  const std::string nearlyFull(kMaxTextBytes - 2, 'c');
  struct Case {
    const char* name;
    ScriptBuilder write;
    std::string added;  // what string variable 1 holds
    int32_t targetData;  // the Changeable Database entry written
  };
  const Case cases[] = {
      {"append from a string variable", ScriptBuilder().add(kDatabase, {0, 0, kLabelField, options(0, 1, 0, 0), text(1)}),
       "abc", 0},
      {"append of a literal", ScriptBuilder().add(kDatabase, {0, 0, kLabelField, options(2, 1, 0, 0), 0}, {"a\\s[1]"}),
       "bc", 0},
      {"append through a variable naming the source",
       ScriptBuilder().add(kDatabase, {0, 0, kLabelField, options(1, 1, 0, 0), var(2)}), "abc", 0},
      {"set of a text past the limit",
       ScriptBuilder().add(kDatabase, {0, 1, kLabelField, options(0, 0, 0, 0), text(1)}),
       std::string(kMaxTextBytes + 1, 's'), 1},
      {"read appended into a cell",
       ScriptBuilder().add(kDatabase, {0, 0, kLabelField, options(0, 1, 2, 1), cdb(0, 0, kLabelField)}), "", 0},
      {"string operation append", ScriptBuilder().add(kString, {cdb(0, 0, kLabelField), stringOptions(1, 1), text(1)}),
       "abc", 0},
      {"string operation set", ScriptBuilder().add(kString, {cdb(0, 1, kLabelField), stringOptions(1, 0), text(1)}),
       std::string(kMaxTextBytes + 1, 's'), 1},
      {"variable operation append", ScriptBuilder().variable(cdb(0, 0, kLabelField), text(1), 0, ops(1, 0)), "abc", 0},
      {"bound form on a text field",
       ScriptBuilder().add(kBoundWrite, {0, 0, kLabelField, options(0, 1, 0, 0), text(1)}), "abc", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reports().clear();
    changeableDatabase.types[0].setText(0, 0, nearlyFull);
    changeableDatabase.types[0].setText(1, 0, "C 1");
    userDatabase.types[0].setText(0, 0, "U 0 and more");
    stringVariable(1) = c.added;
    variable(2) = text(1);
    variable(kAfter) = 0;
    ScriptBuilder script = c.write;
    runScript(script.set(var(kAfter), 1));
    EXPECT_TRUE(label(changeableDatabase, c.targetData) == (c.targetData == 0 ? nearlyFull : "C 1"));
    EXPECT_EQ(variable(kAfter), 0);
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_NE(reports()[0].line1.find("[String operation] The text is too long (64 MB"), std::string::npos)
        << reports()[0].line1;
  }
  // Up to the limit itself every append is stored.
  reports().clear();
  stringVariable(1) = "ab";
  runScript(ScriptBuilder().add(kDatabase, {0, 0, kLabelField, options(0, 1, 0, 0), text(1)}).set(var(kAfter), 1));
  EXPECT_EQ(label(changeableDatabase, 0).size(), kMaxTextBytes);
  EXPECT_EQ(label(changeableDatabase, 0).substr(kMaxTextBytes - 3), "cab");
  EXPECT_EQ(variable(kAfter), 1);
  EXPECT_TRUE(reports().empty());
}

// A cell appended to again and again costs what is added each time, not
// a copy of the cell: the bytes the store copies stay a few times what
// the cell holds in the end.
TEST_F(DatabaseTextBoundsTest, RepeatedAppendsCopyAboutWhatTheyAdd) {
  constexpr int kAppends = 128;
  stringVariable(1) = std::string(64 * 1024, 'a');
  changeableDatabase.types[0].setText(0, 0, "");
  ScriptBuilder appends;
  appends.countedLoop(kAppends).add(kDatabase, {0, 0, kLabelField, options(0, 1, 0, 0), text(1)}).endLoop();
  const uint64_t before = databaseTextBytesCopied;
  runScript(appends);
  const uint64_t copied = databaseTextBytesCopied - before;
  const size_t held = label(changeableDatabase, 0).size();
  ASSERT_EQ(held, kAppends * stringVariable(1).size());
  EXPECT_LE(copied, 4 * held) << copied;
  EXPECT_TRUE(reports().empty());
}

// A close asked while a long text is appended stops the append between
// its pieces; the cell keeps the text it had.
TEST_F(DatabaseTextBoundsTest, ACloseStopsALongAppendAndLeavesTheCell) {
  struct Case {
    const char* name;
    ScriptBuilder write;
  };
  const Case cases[] = {
      {"database command", ScriptBuilder().add(kDatabase, {0, 0, kLabelField, options(0, 1, 0, 0), text(1)})},
      {"string operation", ScriptBuilder().add(kString, {cdb(0, 0, kLabelField), stringOptions(1, 1), text(1)})},
  };
  stringVariable(1) = std::string(8 * kMiB, 'x');
  askCloseOnLook();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    watchFrameScripts(false);  // forgets the close of the case before
    kitClearAttention();
    changeableDatabase.types[0].setText(0, 0, "kept");
    variable(kAfter) = 0;
    looks = 0;
    ScriptBuilder script = c.write;
    runScript(script.set(var(kAfter), 1));
    EXPECT_EQ(looks, 1);
    EXPECT_TRUE(label(changeableDatabase, 0) == "kept") << label(changeableDatabase, 0).size();
    EXPECT_EQ(variable(kAfter), 0);
    EXPECT_TRUE(reports().empty());
  }
}

}  // namespace database_text_bounds
