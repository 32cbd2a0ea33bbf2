// Database reads that the dispatcher runs itself, in the general form and
// as the speed-up pass binds them, against the same command run by the
// general steps. An unrelated value watch sends every command to its
// handler and every store through the variable store: that is the
// reference each case is held to.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "core/globals.h"
#include "data/common_events.h"
#include "database_command_fixture.h"
#include "interpreter/command_dispatcher.h"
#include "interpreter/common_event_precompile.h"
#include "interpreter/decoded_program.h"

namespace {

using namespace dbscript;
using script::var;

constexpr int32_t kReadEvent = 3;
constexpr int32_t kReadRelativeSelf = 1'600'000;
constexpr int32_t kReadUnrelatedWatch = 2'000'999;
constexpr int32_t kReadTextVariable = 3'000'000;
constexpr int32_t kBoundRead = 250101;

struct DatabaseReadOutcome {
  std::vector<int32_t> variables;
  std::vector<int32_t> selfs;
  std::string text;
  std::vector<DatabaseType> changeable;
  std::vector<std::string> reports;
  int32_t mapOverride = 0;
  bool operator==(const DatabaseReadOutcome&) const = default;
};

struct DatabaseReadCase {
  const char* name;
  std::vector<int32_t> arguments;  // type, data, field, options, destination
  int32_t data = 0;                // var 9, for a data number read from it
  int32_t old = 0;                 // the destination's value before
};

void PrintTo(const DatabaseReadOutcome& o, std::ostream* out) {
  *out << "variables 1-9:";
  for (size_t k = 1; k < 10 && k < o.variables.size(); ++k) *out << ' ' << o.variables[k];
  *out << "; self 2: " << (o.selfs.size() > 2 ? o.selfs[2] : 0) << "; text \"" << o.text << "\"; reports "
       << o.reports.size() << "; map " << o.mapOverride;
}

class DatabaseReadStepTest : public DatabaseCommandTest {
 protected:
  void SetUp() override {
    DatabaseCommandTest::SetUp();
    installCommandTable();
    savedTestPlay_ = testPlay;
    testPlay = 0;
    initial_ = {changeableDatabase, userDatabase, systemDatabase};
  }
  void TearDown() override {
    watchedLocations.clear();
    testPlay = savedTestPlay_;
    precompileCommonEvents();
    DatabaseCommandTest::TearDown();
  }

  // Runs `list` as common event kReadEvent from the fixture's databases and
  // values, with the one-shot map set before the first command.
  DatabaseReadOutcome run(const CommandList& list, const DatabaseReadCase& c, bool general) {
    changeableDatabase = initial_[0];
    userDatabase = initial_[1];
    systemDatabase = initial_[2];
    for (auto& set : variableStore.variableSets) std::fill(set.begin(), set.end(), 0);
    for (auto& slots : variableStore.commonSelfInts) std::fill(slots.begin(), slots.end(), 0);
    stringVariable(0) = "old";
    variable(9) = c.data;
    variable(1) = c.old;
    variableStore.commonSelfInts[kReadEvent][2] = c.old;
    reports().clear();
    watchedLocations.clear();
    if (general) watchedLocations.insert(kReadUnrelatedWatch);
    interpreter_ = EventInterpreter();
    resetInterpreter(interpreter_);
    interpreter_.commonEventIndex = kReadEvent;
    interpreter_.mapId = 2;
    startCommands(interpreter_, std::make_shared<const CommandList>(list));
    variableStore.mapOverride = 4;
    runFrame(interpreter_);
    watchedLocations.clear();
    DatabaseReadOutcome outcome{variableStore.variableSets[0], variableStore.commonSelfInts[kReadEvent], stringVariable(0),
                        changeableDatabase.types, {}, variableStore.mapOverride};
    for (const CaughtReport& report : reports()) outcome.reports.push_back(report.line1 + "|" + report.line2);
    return outcome;
  }

  // The same run with the bound read forms left to their handler.
  DatabaseReadOutcome runByHandler(const CommandList& list, const DatabaseReadCase& c) {
    const CommandHandler handler = registeredHandler(kBoundRead);
    registerCommand(kBoundRead, handler, CommandOutcome::next);
    DatabaseReadOutcome outcome = run(list, c, false);
    registerCommand(kBoundRead, handler, CommandOutcome::next, InlineStep::databaseForm);
    return outcome;
  }

  static CommandList listOf(const DatabaseReadCase& c) {
    return CommandList{makeCommand(kDatabase, c.arguments), makeCommand(script::kEnd)};
  }

  static CommandList bound(const CommandList& list) {
    commonEvents[kReadEvent].commands = list;
    precompileCommonEvents();
    return commonEvents[kReadEvent].commands.list();
  }

  static std::vector<DatabaseReadCase> cases() {
    const int32_t user = options(0, 0, kSelectUser, 1);
    auto read = [](int32_t op, int32_t selector) { return options(0, op, selector, 1); };
    return {
        {"user, literal entry", {0, 2, kCountField, user, var(1)}},
        {"user, entry from a variable", {0, var(9), kScoreField, user, var(1)}, 3},
        {"+= wraps", {0, var(9), kCountField, read(1, kSelectUser), var(1)}, 3, INT_MAX},
        {"-= wraps", {0, var(9), kCountField, read(2, kSelectUser), var(1)}, 3, INT_MIN},
        {"*= wraps", {0, var(9), kCountField, read(3, kSelectUser), var(1)}, 3, 0x40000000},
        {"/= by 0", {0, 0, kCountField, read(4, kSelectUser), var(1)}, 0, 9},
        {"%= by 0", {0, 0, kCountField, read(5, kSelectUser), var(1)}, 0, 9},
        {"/= and %=", {0, 3, kCountField, read(4, kSelectUser), var(1)}, 0, -95},
        {"upper bound", {0, 3, kScoreField, read(6, kSelectUser), var(1)}, 0, -7},
        {"lower bound", {0, 3, kScoreField, read(7, kSelectUser), var(1)}, 0, -7},
        {"operator 8 stores nothing", {0, 1, kCountField, read(8, kSelectUser), var(1)}, 0, 5},
        {"operator 15 stores nothing", {0, 1, kCountField, read(15, kSelectUser), var(1)}, 0, 5},
        {"past the user entries", {0, var(9), kCountField, user, var(1)}, 4, 5},
        {"changeable entry", {0, var(9), kScoreField, read(0, kSelectChangeable), var(1)}, 2},
        {"past the changeable entries grows the type", {0, var(9), kCountField, read(0, kSelectChangeable), var(1)}, 6},
        {"system database", {0, 1, kCountField, read(1, kSelectSystem), var(1)}, 0, 2},
        {"negative entry", {0, var(9), kCountField, user, var(1)}, -1, 5},
        {"entry past the codes", {0, var(9), kCountField, user, var(1)}, 10'000, 5},
        {"text field into a number", {0, 1, kLabelField, user, var(1)}, 0, 5},
        {"number field into a text", {0, 1, kCountField, user, kReadTextVariable}},
        {"text field into a text", {0, 1, kLabelField, read(1, kSelectUser), kReadTextVariable}},
        {"type past the types", {5, 1, kCountField, user, var(1)}, 0, 5},
        {"field past the fields", {0, 1, 7, user, var(1)}, 0, 5},
        {"type from a variable", {var(9), 1, kCountField, user, var(1)}, 0, 5},
        {"common self variable", {0, 2, kCountField, read(1, kSelectUser), kReadRelativeSelf + 2}, 0, 5},
        {"variable past its set", {0, 2, kCountField, user, var(5000)}},
        {"entry from a variable past its set", {0, var(5000), kCountField, user, var(1)}, 0, 5},
        {"indirect destination", {0, 2, kCountField, options(1, 0, kSelectUser, 1), var(9)}, 1},
        {"selector past the three", {0, 2, kCountField, read(0, 3), var(1)}, 0, 5},
    };
  }

  int savedTestPlay_ = 0;
  std::vector<Database> initial_;
};

// The dispatcher's own read gives what the general steps give: values,
// reports, a grown Changeable Database and the one-shot map left clear.
TEST_F(DatabaseReadStepTest, InlineReadsMatchTheGeneralSteps) {
  for (const DatabaseReadCase& c : cases()) {
    SCOPED_TRACE(c.name);
    const CommandList list = listOf(c);
    EXPECT_EQ(run(list, c, false), run(list, c, true));
  }
}

// The dispatcher's own bound read gives what the bound form's handler
// gives (whose differences from the general command are deliberate).
TEST_F(DatabaseReadStepTest, InlineBoundReadsMatchTheBoundHandler) {
  for (const DatabaseReadCase& c : cases()) {
    SCOPED_TRACE(c.name);
    const CommandList fast = bound(listOf(c));
    EXPECT_EQ(run(fast, c, false), runByHandler(fast, c));
  }
}

TEST_F(DatabaseReadStepTest, PlainReadsAreRunByTheDispatcher) {
  const auto user = options(0, 1, kSelectUser, 1);
  const CommandList general{makeCommand(kDatabase, {0, var(9), kCountField, user, var(1)}),
                            makeCommand(kDatabase, {0, var(9), kCountField, user, kReadTextVariable}),
                            makeCommand(kDatabase, {0, var(9), kCountField, user | (1 << 16), var(1)}),
                            makeCommand(script::kEnd)};
  const auto program = decodedProgramFor(std::make_shared<const CommandList>(general));
  EXPECT_EQ(program->steps[0].kind, StepKind::databaseRead);
  EXPECT_EQ(program->steps[1].kind, StepKind::call);  // into a text: the handler
  EXPECT_EQ(program->steps[2].kind, StepKind::call);  // by name: the handler
  const auto fast = bound(general);
  ASSERT_EQ(fast[0].commandCode(), 250101);
  EXPECT_EQ(decodedProgramFor(std::make_shared<const CommandList>(fast))->steps[0].kind, StepKind::databaseBoundRead);
}

// A bound read whose database changed shape since the pass, or whose
// field became text, still gives what the general steps give.
TEST_F(DatabaseReadStepTest, BoundReadsFollowTheDatabase) {
  const DatabaseReadCase c{"", {0, var(9), kCountField, options(0, 0, kSelectUser, 1), var(1)}, 2};
  const CommandList fast = bound(listOf(c));
  initial_[1].types[0].fieldKinds = {2001, 2000, 1001};
  noteDatabaseChange();
  EXPECT_EQ(run(fast, c, false), runByHandler(fast, c));
  initial_[1] = makeDatabase(kUserDatabase, "U", 3);
  initial_[1].types[0].fieldKinds = {1001, 2000, 1000};
  noteDatabaseChange();
  const DatabaseReadOutcome moved = run(fast, c, false);
  EXPECT_EQ(moved, runByHandler(fast, c));
  EXPECT_EQ(moved.variables[1], -2);  // the field's number moved to the other cell
}

}  // namespace
