/*
 * Runs command 250 against the fixture's known databases and checks writes, the number and text
 * operators, reads, entry and field counts, names, resets and error reports. For reads, selector 0
 * addresses the Changeable Database, 1 the System and 2 the User Database. Writes with selectors
 * 0, 1, 2 and 7 all reach the Changeable one. A reference function replaces the \d[n] markers of
 * field names in place, and hand-picked, random and very large names check that the command agrees
 * with it. Each test expects no report unless it tests an error.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "database_command_fixture.h"
#include "interpreter/database_command.h"
#include "media/control_codes.h"

namespace {

using namespace script;
using namespace dbscript;

// Writes: any selector reaches the Changeable Database.
TEST_F(DatabaseCommandTest,
       WritesWithEverySelectorChangeTheChangeableDatabase) {
  // Entry 1's Count starts at 10 in every database, so the checks after the loop show that the
  // User and System Databases kept it.
  for (int32_t selector : {0, 1, 2, 7}) {
    variable(1) = 100 + selector;
    runScript(ScriptBuilder().add(
        kDatabase, {0, 1, kCountField, options(0, 0, selector, 0), var(1)}));
    EXPECT_EQ(thing(changeableDatabase, 1).numbers[0], 100 + selector)
        << selector;
  }
  EXPECT_EQ(thing(userDatabase, 1).numbers[0], 10);
  EXPECT_EQ(thing(systemDatabase, 1).numbers[0], 10);
  EXPECT_TRUE(reports().empty());
}

TEST_F(DatabaseCommandTest, WritingPastTheEndGrowsTheTypeWithDefaults) {
  // Data 7 on a type of 3 entries grows it to 8. Entries 3 to 6 get the field defaults, Count 7
  // and Score -3, and entry 7 takes 55.
  runScript(ScriptBuilder().add(kDatabase,
                                {0, 7, kCountField, options(0, 0, 0, 0), 55}));
  ASSERT_EQ(thingCount(changeableDatabase), 8u);
  EXPECT_EQ(thing(changeableDatabase, 7).numbers[0], 55);
  for (int d = 3; d < 7; ++d) {
    EXPECT_EQ(thing(changeableDatabase, d).numbers[0], 7) << d;
    EXPECT_EQ(thing(changeableDatabase, d).numbers[1], -3) << d;
  }
  EXPECT_TRUE(reports().empty());
}

// One row of the operator table: operator code, cell value before, source value and the cell value
// expected after.
struct OperatorCase {
  int32_t op, old, value, expected;
};

TEST_F(DatabaseCommandTest, NumberOperatorsWrapAroundIn32Bits) {
  // Traced: 2e9 + 2e9 wraps to -294,967,296; INT_MIN - 1 wraps to INT_MAX; -7 / 2 truncates to -3;
  // and -7 % 3 keeps the dividend's sign, giving -1. With a zero divisor, division leaves the cell
  // as it was and remainder gives 0. INT_MIN / -1 stays INT_MIN and INT_MIN % -1 is 0. For old 5
  // and value 9, op 6 stores 9 and op 7 keeps 5.
  const OperatorCase cases[] = {
      {0, 5, 9, 9},
      {1, 2'000'000'000, 2'000'000'000, static_cast<int32_t>(4'000'000'000u)},
      {2, INT_MIN, 1, INT_MAX},
      {3, 100'000, 100'000,
       static_cast<int32_t>(10'000'000'000ull & 0xFFFFFFFFu)},
      {4, -7, 2, -3},
      {4, 7, 0, 7}, // a zero divisor counts as 1
      {4, INT_MIN, -1, INT_MIN},
      {5, -7, 3, -1},
      {5, 7, 0, 0},
      {5, INT_MIN, -1, 0},
      {6, 5, 9, 9},
      {7, 5, 9, 5},
      {8, 5, 9, 5}, // 8-15 store nothing
      {15, 5, 9, 5},
  };
  for (const OperatorCase &c : cases) {
    // The cell is set directly each round, so no case depends on the one before.
    changeableDatabase.types[0].numbers(0)[0] = c.old;
    variable(1) = c.value;
    runScript(ScriptBuilder().add(
        kDatabase, {0, 0, kCountField, options(0, c.op, 0, 0), var(1)}));
    EXPECT_EQ(thing(changeableDatabase, 0).numbers[0], c.expected)
        << c.op << " " << c.old << " " << c.value;
  }
  EXPECT_TRUE(reports().empty());
}

// On text cells op 0 assigns and op 1 appends, while op 2 leaves "C 1" untouched. Mode 1 reads the
// text through v2, which holds text(1)'s address. Mode 2 takes the literal text, whose \v[3]
// expands to 42 before it is appended.
TEST_F(DatabaseCommandTest, TextCellsAssignAppendAndIgnoreOtherOperators) {
  stringVariable(1) = "new";
  variable(2) = text(1);
  variable(3) = 42;
  runScript(
      ScriptBuilder()
          .add(kDatabase, {0, 0, kLabelField, options(0, 0, 0, 0), text(1)})
          .add(kDatabase, {0, 0, kLabelField, options(0, 1, 0, 0), text(1)})
          .add(kDatabase, {0, 1, kLabelField, options(0, 2, 0, 0), text(1)})
          .add(kDatabase, {0, 2, kLabelField, options(1, 0, 0, 0), var(2)})
          .add(kDatabase, {0, 2, kLabelField, options(2, 1, 0, 0), 0},
               {"+\\v[3]"}));
  EXPECT_EQ(thing(changeableDatabase, 0).strings[0], "newnew");
  EXPECT_EQ(thing(changeableDatabase, 1).strings[0], "C 1");
  EXPECT_EQ(thing(changeableDatabase, 2).strings[0], "new+42");
  EXPECT_TRUE(reports().empty());
}

// Mode 1 follows v1 to the variable it names, v2, so the Score takes 77 rather than v1's own
// value.
TEST_F(DatabaseCommandTest, IndirectNumberSource) {
  variable(1) = var(2);
  variable(2) = 77;
  runScript(ScriptBuilder().add(
      kDatabase, {0, 1, kScoreField, options(1, 0, 0, 0), var(1)}));
  EXPECT_EQ(thing(changeableDatabase, 1).numbers[1], 77);
}

// One error case: the command's numbers and texts, how many reports it must make, and a piece of
// text the first report's first line must contain.
struct ErrorCase {
  const char *what;
  std::vector<int32_t> arguments;
  std::vector<std::string> texts;
  size_t reportCount;
  std::string firstLinePart;
};

// Each error reports and leaves every cell and variable as it was; the
// script goes on.
TEST_F(DatabaseCommandTest, EveryErrorReportsAndStoresNothing) {
  // "three negative numbers" makes one report per negative argument. In the past-a-cell-code cases
  // the report names the offending number. Flags 0x10000, 0x20000 and 0x40000 look up type, data
  // and field by texts 1, 2 and 3.
  const ErrorCase cases[] = {
      {"string into number cell",
       {0, 0, kCountField, options(0, 0, 0, 0), text(1)},
       {},
       1,
       "ERROR1"},
      {"number into text cell",
       {0, 0, kLabelField, options(0, 0, 0, 0), var(1)},
       {},
       1,
       "ERROR2"},
      {"indirect string into number cell",
       {0, 0, kCountField, options(1, 0, 0, 0), var(5)},
       {},
       1,
       "ERROR3.5"},
      {"indirect number into text cell",
       {0, 0, kLabelField, options(1, 0, 0, 0), var(6)},
       {},
       1,
       "ERROR4"},
      {"literal text into number cell",
       {0, 0, kCountField, options(2, 0, 0, 0), 0},
       {"x"},
       1,
       "ERROR5"},
      {"three negative numbers",
       {-1, -2 + 1, -5, options(0, 0, 0, 0), 5},
       {},
       3,
       "DB"},
      {"data past a cell code",
       {0, 10'000, kCountField, options(0, 0, 0, 0), 5},
       {},
       1,
       "10000"},
      {"field past a cell code",
       {0, 0, 100, options(0, 0, 0, 0), 5},
       {},
       1,
       "100"},
      {"type past a cell code",
       {200, 0, 0, options(0, 0, 0, 0), 5},
       {},
       1,
       "200"},
      {"read number cell into text",
       {0, 0, kCountField, options(0, 0, 0, 1), text(1)},
       {},
       1,
       "ERROR6"},
      {"read text cell into number",
       {0, 0, kLabelField, options(0, 0, 0, 1), var(1)},
       {},
       1,
       "ERROR7"},
      {"read negative data",
       {0, -5, kCountField, options(0, 0, 0, 1), var(1)},
       {},
       1,
       "-5"},
      {"count of a missing type",
       {9, -1, 0, options(0, 0, 2, 1), var(1)},
       {},
       1,
       "ERROR"},
      {"count of a type without entries",
       {1, -1, 0, options(0, 0, 0, 1), var(1)},
       {},
       1,
       "ERROR"},
      {"field count of a missing type",
       {9, 0, -1, options(0, 0, 1, 1), var(1)},
       {},
       1,
       "ERROR"},
      {"type name into number",
       {0, -3, -3, options(0, 0, 0, 1), var(1)},
       {},
       1,
       "ERROR7"},
      {"data name into number",
       {0, 1, -3, options(0, 0, 0, 1), var(1)},
       {},
       1,
       "ERROR7"},
      {"field number into text",
       {0, -3, 1, options(0, 0, 0, 1, 0x40000), text(1)},
       {"", "", "", "Label"},
       1,
       "ERROR3.5"},
      {"unknown type name",
       {0, 0, 0, options(0, 0, 0, 0, 0x10000), 5},
       {"", "Nope", "", ""},
       1,
       "DB"},
      {"unknown data name",
       {0, 0, 0, options(0, 0, 2, 1, 0x20000), var(1)},
       {"", "", "Nope", ""},
       1,
       "DB"},
      {"unknown field name",
       {0, 0, 0, options(0, 0, 1, 0, 0x40000), 5},
       {"", "", "", "Nope"},
       1,
       "DB"},
      {"name maps of a selector past the three",
       {0, 0, 0, options(0, 0, 5, 0, 0x10000), 5},
       {"", "Things", "", ""},
       1,
       "DB"},
  };
  // The variables get known values before each case so any stray write shows. v5 holds text(1)'s
  // address and v6 holds var(1)'s, which feeds the indirect cases the wrong kind.
  for (const ErrorCase &c : cases) {
    reports().clear();
    variable(1) = 1234;
    stringVariable(1) = "keep";
    variable(5) = text(1);
    variable(6) = var(1);
    const Database before = changeableDatabase;
    ScriptBuilder script;
    // The set of v9 after the command shows that the script goes on after the error.
    script.add(kDatabase, c.arguments, c.texts).set(var(9), 1);
    variable(9) = 0;
    runScript(script);
    EXPECT_EQ(reports().size(), c.reportCount) << c.what;
    if (!reports().empty()) {
      EXPECT_NE(reports()[0].line1.find(c.firstLinePart), std::string::npos)
          << c.what << ": " << reports()[0].line1;
    }
    // Only the Changeable Database is compared, since only it is ever written.
    EXPECT_EQ(changeableDatabase.types, before.types) << c.what;
    EXPECT_EQ(variable(1), 1234) << c.what;
    EXPECT_EQ(stringVariable(1), "keep") << c.what;
    EXPECT_EQ(variable(9), 1) << c.what;
  }
}

// v1 first reads entry 2's Count, 20, and the last command adds entry 1's, giving 30. User entry 3
// exists, with Score -3. The text is User's "U 1" with System's "S 1" appended.
TEST_F(DatabaseCommandTest, ReadsCellsFromTheSelectedDatabase) {
  runScript(
      ScriptBuilder()
          .add(kDatabase, {0, 2, kCountField, options(0, 0, 0, 1), var(1)})
          .add(kDatabase, {0, 1, kCountField, options(0, 0, 1, 1), var(2)})
          .add(kDatabase, {0, 3, kScoreField, options(0, 0, 2, 1), var(3)})
          .add(kDatabase, {0, 1, kLabelField, options(0, 0, 2, 1), text(1)})
          .add(kDatabase, {0, 1, kLabelField, options(0, 1, 1, 1), text(1)})
          .add(kDatabase, {0, 1, kCountField, options(0, 1, 0, 1), var(1)}));
  EXPECT_EQ(variable(1), 30);
  EXPECT_EQ(variable(2), 10);
  EXPECT_EQ(variable(3), -3);
  EXPECT_EQ(stringVariable(1), "U 1S 1");
  EXPECT_TRUE(reports().empty());
}

TEST_F(DatabaseCommandTest, IndirectReadDestination) {
  // v1 names v4, and op 1 adds User entry 1's Count of 10 to v4's 1, giving 11.
  variable(1) = var(4);
  variable(4) = 1;
  runScript(ScriptBuilder().add(
      kDatabase, {0, 1, kCountField, options(1, 1, 2, 1), var(1)}));
  EXPECT_EQ(variable(4), 11);
}

// Selectors 3, 15 and 9 leave the destinations as they were and make no report.
TEST_F(DatabaseCommandTest, SelectorsPastTheThreeReadNothing) {
  variable(1) = 5;
  runScript(
      ScriptBuilder()
          .add(kDatabase, {0, 0, kCountField, options(0, 0, 3, 1), var(1)})
          .add(kDatabase, {0, -1, 0, options(0, 0, 15, 1), var(1)})
          .add(kDatabase, {0, -3, -3, options(0, 0, 9, 1), text(1)}));
  EXPECT_EQ(variable(1), 5);
  EXPECT_EQ(stringVariable(1), "");
  EXPECT_TRUE(reports().empty());
}

// Data -1 reads the entry count and field -1 reads the field count; when both are -1, the field
// count is read. System type 2 holds 15 entries, of which 5 are counted. v7 starts at 0, so op 1
// leaves it at 3.
TEST_F(DatabaseCommandTest, CountsOfEntriesAndFields) {
  runScript(ScriptBuilder()
                .add(kDatabase, {0, -1, 0, options(0, 0, 0, 1), var(1)})
                .add(kDatabase, {0, -1, 0, options(0, 0, 2, 1), var(2)})
                .add(kDatabase, {0, 0, -1, options(0, 0, 0, 1), var(3)})
                .add(kDatabase, {0, -1, -1, options(0, 0, 0, 1),
                                 var(4)}) // the field count wins
                .add(kDatabase, {2, -1, 0, options(0, 0, 1, 1),
                                 var(5)}) // spare sound entries left out
                .add(kDatabase, {2, 0, -1, options(0, 0, 1, 1), var(6)})
                .add(kDatabase, {0, -1, 0, options(0, 1, 0, 1), var(7)}));
  EXPECT_EQ(variable(1), 3);
  EXPECT_EQ(variable(2), 4);
  EXPECT_EQ(variable(3), 3);
  EXPECT_EQ(variable(4), 3);
  EXPECT_EQ(variable(5), 5);
  EXPECT_EQ(variable(6), 1);
  EXPECT_EQ(variable(7), 3);
  EXPECT_TRUE(reports().empty());
}

TEST_F(DatabaseCommandTest, NamesOfTypesEntriesAndFields) {
  // -3 reads a name. Each \d[n] marker becomes n + 2, so this name gives "Slot3 and 12", and a
  // marker without "]" is dropped with its digits, leaving "Broken".
  userDatabase.definitions[0].fieldNames[2] = "Slot\\d[1] and \\d[10]";
  changeableDatabase.definitions[0].fieldNames[1] = "Broken\\d[12";
  buildDatabaseNameMaps();
  stringVariable(4) = "x";
  runScript(ScriptBuilder()
                .add(kDatabase, {0, -3, -3, options(0, 0, 2, 1), text(1)})
                .add(kDatabase, {0, 2, -3, options(0, 0, 0, 1), text(2)})
                .add(kDatabase, {0, -3, 2, options(0, 0, 2, 1), text(3)})
                .add(kDatabase, {0, -3, 1, options(0, 1, 0, 1), text(4)})
                .add(kDatabase, {1, -3, -3, options(0, 0, 1, 1), text(5)}));
  EXPECT_EQ(stringVariable(1), "Things");
  EXPECT_EQ(stringVariable(2), "Entry 2");
  EXPECT_EQ(stringVariable(3), "Slot3 and 12");
  EXPECT_EQ(stringVariable(4), "xBroken");
  // System type 1 is the fixture's "Empty", since makeDatabase adds it before the sound types.
  EXPECT_EQ(stringVariable(5), "Empty");
  EXPECT_TRUE(reports().empty());
}

// A field name's markers as they were once replaced: in place, each
// replacement moving the rest of the name, each "]" sought to the end.
std::string fieldNameMarkersInPlace(std::string name, int32_t offset) {
  static constexpr std::string_view kMarker = "\\d[";
  size_t at = 0;
  while ((at = name.find(kMarker, at)) != std::string::npos) {
    const int32_t n = leadingNumberAt(name, at + kMarker.size());
    // The "]" is sought anywhere after the marker, so in "\d[1 \d[2]" the first marker runs up to
    // the second marker's bracket and its replacement swallows that marker.
    const size_t close = name.find(']', at + kMarker.size());
    size_t end = close;
    // An unclosed marker is erased together with the spaces, signs and digits after it, and the
    // scan resumes at the same position.
    if (close == std::string::npos) {
      end = at + kMarker.size();
      while (end < name.size() && (name[end] == ' ' || name[end] == '-' || name[end] == '+')) ++end;
      while (end < name.size() && name[end] >= '0' && name[end] <= '9') ++end;
      name.erase(at, end - at);
      continue;
    }
    // The sum is done in unsigned arithmetic, so \d[2147483647] with offset 2 wraps to
    // -2147483647.
    const std::string number = std::to_string(static_cast<int32_t>(static_cast<uint32_t>(n) + static_cast<uint32_t>(offset)));
    name.replace(at, end + 1 - at, number);
    // The scan resumes after the inserted digits, so they are never read as part of a marker.
    at += number.size();
  }
  return name;
}

// Each name is stored as User field 2 of Things and read back through selector 2, so every case
// sees the command's replacement with offset 2.
class FieldNameMarkersTest : public DatabaseCommandTest {
 protected:
  // The name of field 2 of type 0, read with its markers replaced.
  std::string readFieldName(const std::string& name) {
    userDatabase.definitions[0].fieldNames[2] = name;
    buildDatabaseNameMaps();
    runScript(ScriptBuilder().add(kDatabase, {0, -3, 2, options(0, 0, 2, 1), text(3)}));
    return stringVariable(3);
  }
};

TEST_F(FieldNameMarkersTest, AgreeWithReplacingInPlace) {
  const std::string cases[] = {
      "Slot\\d[1] and \\d[10]",
      "Broken\\d[12",
      "\\d[ -+-3 x] \\d[2",
      "\\d[1 \\d[2] \\d[3",
      "\\d[\\d[5]]",
      "\\d[d[\\d[]",
      "\\d[2147483647]\\d[-5]",
      "\\d[99999999999]",
      "",
  };
  for (const std::string& name : cases) EXPECT_EQ(readFieldName(name), fieldNameMarkersInPlace(name, 2)) << name;

  // The fixed seed gives the same 1500 random names on every run.
  std::mt19937 random(1216);
  // No backslash but the markers': a stored name's lone backslash is kept
  // escaped, which is not this test's business.
  const std::string_view pieces[] = {"\\d[", "]", "1", "-", " ", "+", "x", "d", "["};
  for (int round = 0; round < 1500; ++round) {
    std::string name;
    // Each name has from 0 to 11 pieces.
    for (size_t i = random() % 12; i > 0; --i) name += pieces[random() % std::size(pieces)];
    ASSERT_EQ(readFieldName(name), fieldNameMarkersInPlace(name, 2)) << name;
  }
  EXPECT_TRUE(reports().empty());
}

// Names of a million markers took the in-place way minutes or more.
TEST_F(FieldNameMarkersTest, ManyMarkers) {
  std::string closed;
  std::string open;
  for (int i = 0; i < (1 << 20); ++i) {
    closed += "\\d[1]";
    open += "\\d[1";
  }
  // Each "\d[1]" turns into "3", giving 2^20 threes; EXPECT_TRUE keeps the huge strings out of a
  // failure message.
  EXPECT_TRUE(readFieldName(closed) == std::string(size_t{1} << 20, '3'));
  EXPECT_EQ(readFieldName(open), "");
  // With one final "]", the first marker closes at that bracket, so the whole name becomes a
  // single "3".
  EXPECT_EQ(readFieldName(open + "]"), "3");
}

// Name flags take type, data and field from texts 1, 2 and 3, and reading -3 then gives the named
// item's number: "Empty" is type 1, "Entry 3" is User data 3 and "Score" is field 2. v4 reads User
// Things/Entry 2/Score, -2. With all three names, the last command ignores its numbers 5, 5, 5 and
// writes Things/Entry 1/Count.
TEST_F(DatabaseCommandTest, NumbersOfNamesAndCellsByName) {
  const std::vector<std::string> names = {"", "Empty", "Entry 2", "Score"};
  runScript(ScriptBuilder()
                .add(kDatabase,
                     {0, -3, -3, options(0, 0, 0, 1, 0x10000), var(1)}, names)
                .add(kDatabase,
                     {0, 0, -3, options(0, 0, 2, 1, 0x20000), var(2)},
                     {"", "", "Entry 3", ""})
                .add(kDatabase,
                     {0, -3, 0, options(0, 0, 2, 1, 0x40000), var(3)}, names)
                .add(kDatabase,
                     {0, 0, 0, options(0, 0, 2, 1, 0x30000 | 0x40000), var(4)},
                     {"", "Things", "Entry 2", "Score"})
                .add(kDatabase, {5, 5, 5, options(0, 0, 0, 0, 0x70000), 99},
                     {"", "Things", "Entry 1", "Count"}));
  EXPECT_EQ(variable(1), 1);
  EXPECT_EQ(variable(2), 3);
  EXPECT_EQ(variable(3), 2);
  EXPECT_EQ(variable(4), -2);
  EXPECT_EQ(thing(changeableDatabase, 1).numbers[0], 99);
  EXPECT_TRUE(reports().empty());
}

// With only three texts the names are ignored, and the numbers pick entry 2's Count, 20, with no
// report.
TEST_F(DatabaseCommandTest, NamesNeedFourTexts) {
  runScript(ScriptBuilder().add(
      kDatabase, {0, 2, kCountField, options(0, 0, 0, 1, 0x70000), var(1)},
      {"", "x", "y"}));
  EXPECT_EQ(variable(1), 20);
  EXPECT_TRUE(reports().empty());
}

TEST_F(DatabaseCommandTest, ResetsOfAnEntryAndOfAWholeType) {
  changeableDatabase.types[0].setEntry(1,
                                       DatabaseEntry{{500, 600}, {"changed"}});
  // Field -2 resets entry 1 to the defaults, Count 7 and Score -3, with an empty label.
  runScript(ScriptBuilder().add(kDatabase, {0, 1, -2, options(0, 0, 0, 0), 0}));
  EXPECT_EQ(thing(changeableDatabase, 1).numbers,
            (std::vector<int32_t>{7, -3}));
  EXPECT_EQ(thing(changeableDatabase, 1).strings[0], "");
  EXPECT_EQ(thing(changeableDatabase, 0).numbers[0], 0); // others untouched

  // Writing data 6 grows the type to 7 entries. Data -2 then resets the whole type to the 3
  // entries changeableEntryCounts records, each with defaults.
  runScript(ScriptBuilder()
                .add(kDatabase, {0, 6, kCountField, options(0, 0, 0, 0), 1})
                .add(kDatabase, {0, -2, 0, options(0, 0, 0, 0), 0}));
  ASSERT_EQ(thingCount(changeableDatabase), 3u);
  for (int d = 0; d < 3; ++d)
    EXPECT_EQ(thing(changeableDatabase, d).numbers,
              (std::vector<int32_t>{7, -3}))
        << d;
  EXPECT_TRUE(reports().empty());

  // A type loaded without entries is reset to none.
  runScript(ScriptBuilder()
                .add(kDatabase, {1, 4, 0, options(0, 0, 0, 0), 1})
                .add(kDatabase, {1, -2, -2, options(0, 0, 0, 0), 0}));
  // Type 1's recorded count is -1, so the reset leaves it with no entries even after the write
  // grew it.
  EXPECT_TRUE(changeableDatabase.types[1].entryCount() == 0);
}

// Each type outside the Changeable Database's two (2, 99, -4 and INT_MAX, passed through v1) is
// refused with one report and leaves the types unchanged.
TEST_F(DatabaseCommandTest, WholeTypeResetPastTheTypesIsRefused) {
  const Database before = changeableDatabase;
  for (int32_t type : {2, 99, -4, INT_MAX}) {
    reports().clear();
    variable(1) = type;
    runScript(ScriptBuilder().add(kDatabase,
                                  {var(1), -2, 0, options(0, 0, 0, 0), 0}));
    EXPECT_EQ(reports().size(), 1u) << type;
    EXPECT_EQ(changeableDatabase.types, before.types) << type;
  }
}

} // namespace
