/*
 * Tests for the string command (122). Most cases build a one-command script through the fixture's
 * literal or fromVariable helpers, run it, and check the destination string, the source left
 * behind by cutting operations, and the reports list. Other tests cover sources and destinations
 * named through variables, game queries answered by installed callbacks, limits on typed-text
 * length, and how a text-input entry is opened on the interpreter. The last test forks a child
 * with a small address space to check that a text doubling past kMaxTextBytes ends its script.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "interpreter/string_operation.h"
#include "interpreter/string_queries.h"
#include "interpreter/string_text_input.h"
#include "platform/text_input.h"
#include "state/screen_state.h"
#include "state/system_state.h"
#include "string_operation_fixture.h"

namespace {

using namespace script;
using namespace strscript;

// Bit 18 of the option word. With operation 0 it drops display codes, with another literal
// operation it only assigns, and with source 1 and operation 1 it cuts the last character.
constexpr int32_t kPlainOrLast = 0x40000;

// One row of the literal-source table. `replacement` is the command's second text and is used only
// by replace; `what` labels a failing row.
struct TextCase {
  const char* what;
  int32_t operation;
  std::string source, old, replacement;
  int32_t flags;
  std::string expected;
};

// Each row starts the destination at `old`. For "delete restarts", removing "ab" from "aabb"
// leaves "ab", and a second removal leaves "". In "abcあ" the width count is 3 half-width
// characters plus 2 for the full-width one, which gives 5.
TEST_F(StringOperationTest, TextOperationsOnALiteralSource) {
  const TextCase cases[] = {
      {"assign", 0, "abc", "old", "", 0, "abc"},
      {"append", 1, "abc", "old", "", 0, "oldabc"},
      {"append (15)", 15, "abc", "old", "", 0, "oldabc"},
      {"assign (12)", 12, "abc", "old", "", 0, "abc"},
      {"first line", 2, "ab\ncd", "", "", 0, "ab"},
      {"delete restarts after each removal", 8, "ab", "aabb", "", 0, ""},
      {"delete every occurrence", 8, "x", "axbxc", "", 0, "abc"},
      {"delete nothing for an empty text", 8, "", "abc", "", 0, "abc"},
      {"replace growing the text", 9, "a", "aa", "aa", 0, "aaaa"},
      {"replace with codes expanded", 9, "b", "abc", "<\\v[1]>", 0, "a<0>c"},
      {"replace nothing for an empty text", 9, "", "abc", "z", 0, "abc"},
      {"text before", 10, "=", "key=value", "", 0, "key"},
      {"text after", 11, "=", "key=value=2", "", 0, "value=2"},
      {"before, not found", 10, "#", "key=value", "", 0, "<<NotFound>>"},
      {"after, not found", 11, "#", "key=value", "", 0, "<<NotFound>>"},
      {"after, empty search", 11, "", "key", "", 0, "<<NotFound>>"},
      {"plain text drops display codes", 0, "\\c[2]x\\f[20]y", "", "", kPlainOrLast, "xy"},
      {"bit 18 with another operation assigns", 8, "abc", "abc", "", kPlainOrLast, "abc"},
      {"width count, mixed widths", 5, "<<GET_STRING_WIDTH_COUNT>>abcあ", "", "", 0, "5"},
      {"width count, line breaks take no room", 5, "<<GET_STRING_WIDTH_COUNT>>ａ\nb", "", "", 0, "3"},
      {"common event by name, absent", 5, "<<GET_COMMONEVENT_ID_FROM_NAME>>Nobody", "", "", 0, "-1"},
      {"map event by name before the map answers", 5, "<<GET_MAPEVENT_ID_FROM_NAME>>Door", "", "", 0, "-1"},
      {"tile image before the map answers", 5, "<<GET_TILE_FILENAME>>32", "", "", 0, "<<NotFound>>"},
      {"picture before the pictures answer", 5, "<<GET_FILENAME_FROM_PICTURE>>1", "", "", 0, "<<NotFound>>"},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(literal(c.operation, c.source, c.old, c.replacement, c.flags), c.expected) << c.what;
  }
  // The not-found and absent-name rows answer through their text and raise no report.
  EXPECT_TRUE(reports().empty());
}

// `taken` is the expected string variable 1 and `rest` the expected string variable 2 after the
// cut.
struct CutCase {
  const char* what;
  int32_t operation;
  std::string source;
  int32_t flags;
  std::string taken, rest;
};

// The cutting operations leave the rest in the source variable.
TEST_F(StringOperationTest, CutsTakeTheirPartAndLeaveTheRest) {
  // Cut-first and cut-last move these three bytes as one character.
  const std::string block = "\x01\x02\x01";  // the backslash marker
  // The last two rows put malformed bytes after \x01. The expected split shows that the
  // last-character walk still ends: it takes the lone final byte in the first row and the three
  // bytes from \x01 to the end in the second.
  const CutCase cases[] = {
      {"cut first line", 3, "ab\r\ncd\nef", 0, "ab", "cd\nef"},
      {"cut first line without a line feed", 3, "abc", 0, "abc", ""},
      {"cut first character", 4, "aあb", 0, "a", "あb"},
      {"cut a full-width first character", 4, "あb", 0, "あ", "b"},
      {"cut a leading block whole", 4, block + "x", 0, block, "x"},
      {"cut first character of nothing", 4, "", 0, "", ""},
      {"cut last character", 1, "abあ", kPlainOrLast, "あ", "ab"},
      {"cut a trailing block whole", 1, "ab" + block, kPlainOrLast, block, "ab"},
      {"cut last of nothing", 1, "", kPlainOrLast, "", ""},
      {"bad block length does not stall the walk", 1, std::string("ab\x01\x90", 4), kPlainOrLast, "\x90", std::string("ab\x01", 3)},
      {"block past the end", 1, std::string("a\x01\x09z", 4), kPlainOrLast, std::string("\x01\x09z", 3), "a"},
  };
  for (const CutCase& c : cases) {
    // fromVariable empties string 1 first, so the result is only the cut part.
    const std::string taken = fromVariable(c.operation, c.source, c.flags);
    EXPECT_EQ(taken, c.taken) << c.what;
    EXPECT_EQ(stringVariable(2), c.rest) << c.what;
  }
}

// \xFF cannot start a UTF-8 character, so exactly one byte is taken, the rest stays, and one
// report is raised.
TEST_F(StringOperationTest, InvalidFirstCharacterIsReportedAndOneByteTaken) {
  const std::string taken = fromVariable(4, std::string("\xFF\xFE" "a", 3));
  EXPECT_EQ(taken.size(), 1u);
  EXPECT_EQ(stringVariable(2), std::string("\xFE" "a", 2));
  EXPECT_EQ(reports().size(), 1u);
}

TEST_F(StringOperationTest, SourcesAndDestinations) {
  stringVariable(3) = "three";
  variable(1) = text(3);
  variable(2) = text(4);
  // v1 and v2 hold string-variable codes. Source 2 reads through v1 to string 3, and given text(3)
  // itself it reads string 3 directly. Flag 0x10 sends the write through v2 into string 4. Source
  // 7 + 4 = 11 falls in 4 to 15 and yields "".
  runScript(ScriptBuilder()
                .add(kString, {text(5), options(kStringOrIndirect, 0), var(1)})     // source 2: the code in v1
                .add(kString, {text(6), options(kStringOrIndirect, 0), text(3)})    // source 2 of a text: as 1
                .add(kString, {var(2), options(kLiteral, 0, 0x10), 0}, {"via v2"})  // indirect destination
                .add(kString, {var(3), options(kLiteral, 0), 0}, {"  -42abc"})      // a number is taken
                .add(kString, {var(4), options(kLiteral, 0), 0}, {"abc"})
                .add(kString, {text(7), options(7 + 4, 0), 0}, {"ignored"}));      // sources 4-15: empty
  EXPECT_EQ(stringVariable(5), "three");
  EXPECT_EQ(stringVariable(6), "three");
  EXPECT_EQ(stringVariable(4), "via v2");
  // A numeric destination takes the leading integer after spaces; "abc" has none and gives 0.
  EXPECT_EQ(variable(3), -42);
  EXPECT_EQ(variable(4), 0);
  EXPECT_EQ(stringVariable(7), "");
}

TEST_F(StringOperationTest, CutFromAStringNamedByAVariable) {
  stringVariable(3) = "x\ny";
  variable(1) = text(3);
  // Operation 3 cuts the first line from string 3, which is named through v1, so string 3 keeps
  // "y".
  runScript(ScriptBuilder().add(kString, {text(1), options(kStringOrIndirect, 3), var(1)}));
  EXPECT_EQ(stringVariable(1), "x");
  EXPECT_EQ(stringVariable(3), "y");
}

// Installed as the answer to the map-event id query; it gives "12" only for "Door".
std::string answerDoor(const std::string& name) { return name == "Door" ? "12" : "-1"; }

// Common-event names are read from commonEventIndexByName and map-event names from the installed
// answer. Removing both restores the -1 answer for later tests.
TEST_F(StringOperationTest, QueriesAskWhoeverInstalledAnAnswer) {
  commonEventIndexByName["Shop"] = 4;
  setGameQueryAnswer(GameQuery::mapEventIdFromName, answerDoor);
  EXPECT_EQ(literal(5, "<<GET_MAPEVENT_ID_FROM_NAME>>Door"), "12");
  EXPECT_EQ(literal(5, "<<GET_COMMONEVENT_ID_FROM_NAME>>Shop"), "4");
  setGameQueryAnswer(GameQuery::mapEventIdFromName, nullptr);
  commonEventIndexByName.erase("Shop");
  EXPECT_EQ(literal(5, "<<GET_MAPEVENT_ID_FROM_NAME>>Door"), "-1");
}

TEST_F(StringOperationTest, TextInputLengthsAreLimited) {
  // Lengths are clamped to 4 to 5000. Without UTF-8, 40 becomes 60; -5 still gives 4.
  EXPECT_EQ(stringInputLength(2), 4);
  EXPECT_EQ(stringInputLength(10'000), 5000);
  EXPECT_EQ(stringInputLength(40), 40);
  gameBasicData.fileIsUtf8 = 0;
  EXPECT_EQ(stringInputLength(40), 60);
  EXPECT_EQ(stringInputLength(-5), 4);
}

// While another entry is active the command does not complete. The line stays 0, no handle is
// made, the string is untouched, and the following set of v1 never runs.
TEST_F(StringOperationTest, TextInputWaitsWhileAnotherIsOpen) {
  screenState.stringInputActive = 1;
  stringVariable(1) = "old";
  runScript(ScriptBuilder().add(kString, {text(1), options(kTyped, 1), 20}).set(var(1), 1));
  EXPECT_EQ(interpreter_.line, 0);
  EXPECT_EQ(interpreter_.textInputHandle, 0);
  EXPECT_EQ(stringVariable(1), "old");
  EXPECT_EQ(variable(1), 0);
}

TEST_F(StringOperationTest, TextInputOpensWithThePrefix) {
  stringVariable(1) = "Name: ";
  // Flag 0x1000 keeps the destination's old text as a prefix in front of the entry.
  runScript(ScriptBuilder().add(kString, {text(1), options(kTyped, 1, 0x1000), 20}).set(var(1), 1));
  EXPECT_NE(interpreter_.textInputHandle, 0);
  EXPECT_EQ(interpreter_.textInputPrefix, "Name: ");
  EXPECT_EQ(interpreter_.textInputDestination, text(1));
  EXPECT_EQ(interpreter_.textInputNoCancel, 0);
  EXPECT_EQ(screenState.stringInputActive, 1);
  EXPECT_EQ(systemState.stringInputState, 1);
  EXPECT_EQ(stringVariable(1), "");  // emptied at once
  EXPECT_EQ(variable(1), 0);         // the script waits for the entry
  // Replacing the interpreter closes the entry, and stringInputActive is cleared by hand so that
  // later tests do not wait.
  interpreter_ = EventInterpreter();  // closes the entry
  screenState.stringInputActive = 0;
}

TEST_F(StringOperationTest, TextInputCanStartWithTheOldText) {
  stringVariable(1) = std::string("a\x01\x02\x01" "b");
  // Flag 0x2000 fills the entry with the old text. This command leaves no prefix and gives
  // textInputNoCancel 1.
  runScript(ScriptBuilder().add(kString, {text(1), options(kTyped, 0, 0x2000), 20}));
  ASSERT_NE(interpreter_.textInputHandle, 0);
  std::string shown;
  kitGetTextInputText(shown, interpreter_.textInputHandle);
  EXPECT_EQ(shown, "a\\b");  // the backslash marker shows as a backslash
  EXPECT_EQ(interpreter_.textInputPrefix, "");
  EXPECT_EQ(interpreter_.textInputNoCancel, 1);
  interpreter_ = EventInterpreter();
  screenState.stringInputActive = 0;
}

TEST_F(StringOperationTest, MapQueriesAnswerNotFoundUntilTheMapAnswers) {
  EXPECT_EQ(literal(5, "<<GET_MAPEVENT_NAME_FROM_ID>>3"), "<<NotFound>>");
  EXPECT_EQ(literal(5, "<<GET_MAPEV_FILENAME>>3"), "<<NotFound>>");
  EXPECT_EQ(literal(5, "<<GET_TILE_FILENAME>>-1"), "<<NotFound>>");
  // A text that starts with "<<" but no keyword names a file.
  EXPECT_EQ(literal(5, "<<GET_NOTHING>>"), "<NoFile>");
}


// A text that doubles on every pass of a loop would take all memory within
// a frame. A string operation whose result passes the text limit is
// reported and ends its script; the string keeps its last text. Run in a
// child with a small address space, so that a failure cannot take the
// machine's memory with it.
TEST_F(StringOperationTest, ATextPastTheLimitEndsItsScript) {
  using namespace strscript;
  ScriptBuilder doubling;
  // String 1 starts at 16 bytes and each of 40 passes appends it to itself, counting passes in v1.
  // v2 is set only if the loop finishes. Passing v1 ≥ 20 means 20 appends succeeded, a text of 16
  // × 2^20 bytes.
  doubling.add(kString, {text(1), options(kLiteral, 0), 0}, {"0123456789abcdef"})
      .countedLoop(40)
      .add(kString, {text(1), options(kStringAt, 1), text(1)})
      .variable(var(1), 1, 0, script::ops(1, 0))
      .endLoop()
      .set(var(2), 1);
  const pid_t child = ::fork();
  if (child == 0) {
    // 1 GiB more than the child holds already.
    long pages = 0;
    // The first field of statm is the current size in pages. If the read fails, pages stays 0 and
    // the limit is 1 GiB alone.
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
      std::fclose(statm);
    }
    const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (rlim_t{1} << 30);
    rlimit space{limit, limit};
    ::setrlimit(RLIMIT_AS, &space);
    // Exactly one report, v2 still 0, no command list, and a string within kMaxTextBytes show that
    // the script ended at the limit. An exception under the address-space limit leaves sound
    // false.
    bool sound = false;
    try {
      runScript(doubling, -1, 3);
      sound = reports().size() == 1 && variable(2) == 0 && interpreter_.commandList == nullptr &&
              stringVariable(1).size() <= kMaxTextBytes && variable(1) >= 20;
    } catch (...) {
    }
    // No destructors or exit handlers: they belong to the parent's test run.
    ::_exit(sound ? 0 : 1);
  }
  int status = -1;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // A child killed by a signal, such as running out of memory, fails here as well as one exiting
  // with 1.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

}  // namespace
