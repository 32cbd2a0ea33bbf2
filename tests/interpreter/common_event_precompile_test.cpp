#include "interpreter/common_event_precompile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/globals.h"
#include "data/database_access.h"
#include "data/database_model.h"
#include "data/database_names.h"
#include "interpreter/bound_forms.h"
#include "interpreter/command_dispatcher.h"
#include "script_harness.h"

namespace {

using namespace script;

constexpr int32_t kEvent = 3;
constexpr int32_t kSelf = 1'600'000;  // relative self variable 0 of the running common event

// Option word of a database command: operator, selector, direction (0
// write, 1 read).
constexpr int32_t dbOptions(int32_t op, int32_t selector, int32_t direction) {
  return (op << 4) | (selector << 8) | (direction << 12);
}

bool isFastCode(int32_t code) { return code >= 103000 || code == 111 || code == 121; }

class PrecompileTest : public InterpreterTest {
 protected:
  void SetUp() override {
    InterpreterTest::SetUp();
    installCommandTable();
    savedTestPlay_ = testPlay;
    testPlay = 0;
    savedDatabases_ = {userDatabase, changeableDatabase, systemDatabase};
    savedTypeNames_ = databaseTypeNameMaps;
    savedFieldNames_ = databaseFieldNameMaps;
    for (int s = 0; s < 3; ++s) savedDataNames_[static_cast<size_t>(s)] = databaseDataNameMaps(s);
  }
  void TearDown() override {
    precompileCommonEvents();  // clears the value-watch switch of a test
    userDatabase = savedDatabases_[0];
    changeableDatabase = savedDatabases_[1];
    systemDatabase = savedDatabases_[2];
    databaseTypeNameMaps = savedTypeNames_;
    databaseFieldNameMaps = savedFieldNames_;
    for (int s = 0; s < 3; ++s) setDatabaseDataNameMaps(s, savedDataNames_[static_cast<size_t>(s)]);
    testPlay = savedTestPlay_;
    InterpreterTest::TearDown();
  }

  struct Values {
    std::vector<std::vector<int32_t>> sets;
    std::vector<int32_t> selfs;
    bool operator==(const Values&) const = default;
  };

  // Clears the values in place: bound cells stay where they are.
  static void clearValues() {
    for (auto& set : variableStore.variableSets) std::fill(set.begin(), set.end(), 0);
    for (auto& slots : variableStore.commonSelfInts) std::fill(slots.begin(), slots.end(), 0);
  }

  // Runs one frame of a list as common event kEvent.
  void runFrameAsCommonEvent(const CommandList& list) {
    interpreter_ = EventInterpreter();
    resetInterpreter(interpreter_);
    interpreter_.commonEventIndex = kEvent;
    startCommands(interpreter_, std::make_shared<const CommandList>(list));
    runFrame(interpreter_);
  }

  // Runs a list to its end as common event kEvent, from cleared values.
  Values runAsCommonEvent(const CommandList& list) {
    clearValues();
    runFrameAsCommonEvent(list);
    EXPECT_EQ(interpreter_.commandList, nullptr) << "the script did not end in one frame";
    return {variableStore.variableSets, variableStore.commonSelfInts[kEvent]};
  }

  // The list the pass makes of `list` as common event kEvent.
  static CommandList compiled(const CommandList& list) {
    commonEvents[kEvent].commands = list;
    precompileCommonEvents();
    return commonEvents[kEvent].commands.list();
  }

  static size_t fastCommands(const CommandList& list) {
    return static_cast<size_t>(std::count_if(list.begin(), list.end(), [](const EventCommand& command) {
      return isFastCode(command.commandCode()) && !command.jumpTargets.empty();
    }));
  }

  // A type of `database` with number fields 0 and 2 (cells 0 and 1) and a
  // text field 1, `entries` entries, and field defaults 7 and 9.
  static void makeType(Database& database, int type, int entries) {
    database.types.resize(static_cast<size_t>(type) + 1);
    database.definitions.resize(static_cast<size_t>(type) + 1);
    database.types[static_cast<size_t>(type)].fieldKinds = {1000, 2000, 1001};
    database.types[static_cast<size_t>(type)].resizeEntries(0);
    database.definitions[static_cast<size_t>(type)].fieldDefaults = {7, 0, 9};
    resizeDatabaseType(database, type, entries);
  }

  int savedTestPlay_ = 0;
  std::vector<Database> savedDatabases_;
  std::array<DatabaseNameMap, 3> savedTypeNames_;
  std::array<std::vector<DatabaseNameMap>, 3> savedFieldNames_;
  std::array<std::vector<DatabaseNameMap>, 3> savedDataNames_;
};

ScriptBuilder loopsAndLabels() {
  ScriptBuilder script;
  script.add(kComment).add(kComment).add(kComment)
      .countedLoop(6)
      .variable(var(1), 1, 0, ops(1, 0))
      .variable(var(9), var(1), 2, ops(0, 4))
      .ifCompare(var(9), 2, 1).add(kContinue).endIf()
      .variable(var(2), var(1), 0, ops(1, 0))
      .ifCompare(var(1), 1, 5).add(kBreak).endIf()
      .endLoop()
      .countedLoop(0).variable(var(3), 1, 0, ops(1, 0)).endLoop()
      .countedLoop(var(10)).variable(var(3), 2, 0, ops(1, 0)).endLoop()
      // A loop left by a jump from two loops deep, then re-entered by a
      // jump back to a label in front of it.
      .add(kLabel, {}, {"again"})
      .loop()
      .loop()
      .variable(var(4), 1, 0, ops(1, 0))
      .ifCompare(var(4), 1, 3).add(kJump, {}, {"out"}).endIf()
      .endLoop()
      .endLoop()
      .add(kLabel, {}, {"out"})
      .variable(var(5), 1, 0, ops(1, 0))
      .ifCompare(var(5), 4, 3).add(kJump, {}, {"again"}).endIf()
      // A jump whose label has a control code searches at run time.
      .add(kJump, {}, {"\\v[0]"})
      .variable(var(6), 1, 0, ops(1, 0))
      .add(kLabel, {}, {"0"})
      .add(kComment)
      .variable(var(7), var(4), var(5), ops(0, 2));
  return script;
}

// Conditions of 1 to 4 comparisons over ten values, each case adding its
// own amount; the else adds another.
ScriptBuilder conditions() {
  ScriptBuilder script;
  script.set(var(1), 0).loop().ifCompare(var(1), 1, 10).add(kBreak).endIf();
  auto cases = [&](int32_t n, int32_t sum, std::vector<int32_t> comparisons, bool withElse) {
    script.add(kNumberCondition, comparisons);
    for (int32_t k = 1; k <= n; ++k) {
      script.add(kCase, {k}).open().variable(var(sum), k * 10, 0, ops(1, 0)).close();
    }
    if (withElse) script.add(kElse, {0}).open().variable(var(sum), 1, 0, ops(1, 0)).close();
    script.add(kBranchEnd);
  };
  cases(1, 11, {1, var(1), 5, 2}, true);
  cases(2, 12, {2, var(1), var(2), 1, var(1), 3, 5}, true);
  cases(3, 13, {3, var(1), 8, 0, var(1), 2'000'000, 0x14, var(1), 4, 6}, false);
  cases(4, 14, {4, var(1), 9, 2, var(1), 7, 2, var(1), var(2), 4, var(1), 0, 3}, true);
  // Not bound: five comparisons, a literal left operand, operator 7, a
  // missing case marker.
  cases(5, 15, {5, var(1), 1, 2, var(1), 2, 2, var(1), 3, 2, var(1), 4, 2, var(1), 5, 2}, true);
  cases(1, 16, {1, 4, var(1), 2}, true);
  cases(1, 17, {1, var(1), 3, 7}, true);
  script.add(kNumberCondition, {2, var(1), 2, 2, var(1), 4, 2})
      .add(kCase, {1}).open().variable(var(18), 1, 0, ops(1, 0)).close()
      .add(kElse, {0}).open().variable(var(18), 100, 0, ops(1, 0)).close()
      .add(kBranchEnd);
  script.variable(var(2), 1, 0, ops(1, 0)).variable(var(1), 1, 0, ops(1, 0)).endLoop();
  return script;
}

// Every variable form the pass writes, and bound operations it keeps as
// 121, on variables and self variables, with values that never reach the
// limits of the general form.
ScriptBuilder variableForms() {
  ScriptBuilder script;
  script.set(var(1), 17).set(var(2), -5).set(kSelf + 3, 40);
  for (int32_t assignment = 0; assignment <= 7; ++assignment) {
    for (int32_t calculation = 0; calculation <= 5; ++calculation) {
      const int32_t destination = var(10 + assignment * 10 + calculation);
      script.set(destination, 1000).variable(destination, var(1), var(2), ops(assignment, calculation));
    }
  }
  script.set(var(100), 70).variable(var(100), 5, 2, ops(4, 0)).variable(var(100), 9, 4, ops(4, 1));
  script.variable(kSelf + 4, kSelf + 3, var(1), ops(1, 0)).variable(var(101), kSelf + 4, 0, ops(0, 0));
  script.variable(var(102), var(1), 0, ops(8, 0)).variable(var(103), 900, 0, ops(10, 0));
  return script;
}

TEST_F(PrecompileTest, ScriptsGiveTheSameValuesWithAndWithoutThePass) {
  const struct {
    const char* name;
    ScriptBuilder script;
  } cases[] = {
      {"primes", primeSumScript()},
      {"loops and labels", loopsAndLabels()},
      {"conditions", conditions()},
      {"variable forms", variableForms()},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    const CommandList general = test.script.build();
    const Values expected = runAsCommonEvent(general);
    const CommandList fast = compiled(general);
    EXPECT_GT(fastCommands(fast), 2u);
    EXPECT_EQ(runAsCommonEvent(fast), expected);
    // A second pass over rewritten lists binds them again alike.
    precompileCommonEvents();
    EXPECT_EQ(runAsCommonEvent(commonEvents[kEvent].commands.list()), expected);
  }
  clearValues();
  const CommandList primes = compiled(primeSumScript().build());
  runAsCommonEvent(primes);
  EXPECT_EQ(variable(4), 168);
  EXPECT_EQ(variable(5), 76127);
}

TEST_F(PrecompileTest, WhatThePassWritesForEachCommand) {
  ScriptBuilder script;
  script.add(kComment).add(kComment)                         // 0 1
      .add(kComment)                                         // 2
      .add(106, {}, {"MessageBox:hi"})                       // 3: never part of a run
      .add(kComment)                                         // 4: alone
      .set(var(1), 1)                                        // 5
      .add(106, {}, {"note"}).add(107)                       // 6 7: a run outside test play
      .loop()                                                // 8
      .add(kContinue).add(kBreak)                            // 9 10
      .endLoop()                                             // 11
      .countedLoop(0).endLoop()                              // 12 13
      .ifCompare(var(1), 2, 1).elseBranch().endIf()          // 14 15 16 17
      .ifCompare(1, 2, var(1)).elseBranch().endIf()          // 18 19 20 21: literal left
      .variable(var(2), var(1), 0, ops(4, 0))                // 22: ÷ by a variable stays 121
      .variable(var(2), 6, 3, ops(4, 1))                     // 23: 210041
      .variable(var(2), 3, 3, ops(4, 1))                     // 24: ÷ 0 stays 121
      .variable(var(2), var(1), var(1), ops(1, 0, 0x1))      // 25: an option bit: general
      .add(kVariable, {var(2), 1'100'003, 0, ops(0, 0)})     // 26: map-event self variable: general
      .add(kJump, {}, {"end"})                               // 27
      .add(kLabel, {}, {"end"});                             // 28
  const CommandList list = compiled(script.build());
  auto code = [&](size_t line) { return list[line].commandCode(); };
  EXPECT_EQ(code(0), 103000);
  EXPECT_EQ(list[0].jumpTargets, (std::vector<int32_t>{2}));
  EXPECT_EQ(code(3), 106);
  EXPECT_EQ(code(4), kComment);
  EXPECT_TRUE(list[4].jumpTargets.empty());
  EXPECT_EQ(code(6), 103000);
  EXPECT_EQ(list[6].jumpTargets, (std::vector<int32_t>{7}));
  EXPECT_EQ(code(9), 176000);
  EXPECT_EQ(list[9].jumpTargets, (std::vector<int32_t>{8, 11}));
  EXPECT_EQ(code(10), 171000);
  EXPECT_EQ(code(11), 498000);
  EXPECT_EQ(code(12), 179000);
  EXPECT_EQ(code(13), 498001);
  EXPECT_EQ(code(14), 111002);
  EXPECT_EQ(list[15].jumpTargets, (std::vector<int32_t>{2, 17}));
  EXPECT_EQ(code(16), kElse);
  EXPECT_EQ(code(18), kNumberCondition);
  EXPECT_TRUE(list[18].jumpTargets.empty());
  EXPECT_EQ(list[19].jumpTargets, (std::vector<int32_t>{1, 20}));
  EXPECT_EQ(code(20), 420000);
  EXPECT_EQ(code(22), kVariable);
  EXPECT_FALSE(list[22].jumpTargets.empty());
  EXPECT_EQ(code(23), 210041);
  EXPECT_EQ(code(24), kVariable);
  EXPECT_EQ(code(25), kVariable);
  EXPECT_TRUE(list[25].jumpTargets.empty());
  EXPECT_TRUE(list[26].jumpTargets.empty());
  EXPECT_EQ(list[27].jumpTargets, (std::vector<int32_t>{1, 28, 0}));
}

// The fast forms differ from the general ones in four places, on purpose.
TEST_F(PrecompileTest, TheFourDeliberateDifferences) {
  makeType(systemDatabase, 2, 3);
  struct Case {
    const char* what;
    ScriptBuilder script;
    int32_t generalValue;
    int32_t fastValue;
  };
  const Case cases[] = {
      // Products wrap in 32 bits instead of stopping at ±2,000,000,000.
      {"product", ScriptBuilder().set(var(1), 999'999).variable(var(20), var(1), 3000, ops(0, 2)), 2'000'000'000,
       static_cast<int32_t>(2'999'997'000LL - 4'294'967'296LL)},
      // The angle of (0, -1) rounds the other way round the circle.
      {"angle", ScriptBuilder().set(var(1), -1).variable(var(20), 0, var(1), ops(9, 0)), 2700, 2699},
      // An endless loop's end never runs out of passes (its counter is
      // run down here as 2,000,000,000 passes would).
      {"endless loop", ScriptBuilder().loop().variable(var(20), 1, 0, ops(1, 0)).add(kWait, {1}).endLoop(), 1, 2},
      // A bound write acts on the database its selector names.
      {"selector", ScriptBuilder().add(250, {2, 1, 2, dbOptions(0, 1, 0), 55}), 9, 55},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    auto result = [&](const CommandList& list) {
      clearValues();
      systemDatabase.types[2].numbers(1)[1] = 9;
      runFrameAsCommonEvent(list);
      if (!interpreter_.loopCounters.empty()) {
        interpreter_.loopCounters.back() = 0;
        runFrame(interpreter_);
      }
      return std::string(test.what) == "selector" ? systemDatabase.types[2].numbers(1)[1] : variable(20);
    };
    const CommandList general = test.script.build();
    EXPECT_EQ(result(general), test.generalValue);
    EXPECT_EQ(result(compiled(general)), test.fastValue);
  }
}

TEST_F(PrecompileTest, DatabaseScriptsGiveTheSameValuesWithAndWithoutThePass) {
  // Reads from all three databases and writes into the Changeable one,
  // with every operator the bound write takes; the bound forms must agree
  // with the general command on values and on the database they leave.
  makeType(changeableDatabase, 1, 3);
  makeType(systemDatabase, 2, 3);
  makeType(userDatabase, 0, 2);
  systemDatabase.types[2].numbers(1)[1] = 30;
  userDatabase.types[0].numbers(1)[0] = -12;
  ScriptBuilder script;
  script.set(var(9), 2)
      .add(250, {2, 1, 2, dbOptions(0, kSelectSystem, 1), var(1)})
      .add(250, {0, 1, 0, dbOptions(1, kSelectUser, 1), var(1)})
      .add(250, {1, var(9), 2, dbOptions(0, kSelectChangeable, 1), var(2)})
      .add(250, {2, 2, 0, dbOptions(0, kSelectSystem, 1), var(3)});
  for (int32_t op = 0; op <= 5; ++op) script.add(250, {1, op % 3, 0, dbOptions(op, kSelectChangeable, 0), var(1)});
  script.add(250, {1, var(9), 2, dbOptions(1, kSelectChangeable, 0), 5})
      .add(250, {1, 0, 0, dbOptions(0, kSelectChangeable, 1), var(4)})
      .add(250, {1, 1, 2, dbOptions(0, kSelectChangeable, 1), var(5)});
  const CommandList general = script.build();
  const std::vector<Database> before = {changeableDatabase, systemDatabase, userDatabase};
  const Values expected = runAsCommonEvent(general);
  const std::vector<DatabaseType> expectedTypes = changeableDatabase.types;
  ASSERT_TRUE(reports().empty());

  changeableDatabase = before[0];
  systemDatabase = before[1];
  userDatabase = before[2];
  const CommandList fast = compiled(general);
  EXPECT_GT(fastCommands(fast), 8u);
  EXPECT_EQ(runAsCommonEvent(fast), expected);
  EXPECT_EQ(changeableDatabase.types, expectedTypes);
  EXPECT_TRUE(reports().empty());
}

TEST_F(PrecompileTest, BoundDatabaseAccessesFollowTheDatabase) {
  makeType(changeableDatabase, 1, 2);
  makeType(systemDatabase, 2, 3);
  systemDatabase.types[2].numbers(1)[1] = 30;
  ScriptBuilder script;
  script.add(250, {2, 1, 2, dbOptions(0, 1, 1), var(1)})        // v1 := System 2/1/field 2
      .add(250, {2, 5, 2, dbOptions(1, 1, 1), var(2)})          // v2 += default of field 2 (no entry 5)
      .add(250, {1, var(9), 0, dbOptions(0, 0, 1), var(3)})     // v3 := Changeable 1/v9/field 0
      .add(250, {2, 1, 0, dbOptions(5, 1, 0), 0})               // field 0 of entry 1 %= 0 → 1
      .add(250, {1, 4, 2, dbOptions(0, 0, 0), 66})              // writes entry 4: the type grows
      .add(250, {1, var(8), 2, dbOptions(0, 0, 0), 1});         // a negative data number
  script.add(250, {1, 1, 2, dbOptions(0, 0, 1), 5});            // a read into a literal stays general
  const CommandList list = compiled(script.build());
  for (size_t line = 0; line < 6; ++line) EXPECT_EQ(list[line].commandCode(), line < 3 ? 250101 : 250100) << line;
  EXPECT_EQ(list[6].commandCode(), 250);

  auto run = [&] { runFrameAsCommonEvent(list); };
  variable(8) = -2;
  variable(9) = 1;
  changeableDatabase.types[1].numbers(1)[0] = 11;
  run();
  EXPECT_EQ(variable(1), 30);
  EXPECT_EQ(variable(2), 9);
  EXPECT_EQ(variable(3), 11);
  EXPECT_EQ(systemDatabase.types[2].numbers(1)[0], 1);
  ASSERT_EQ(changeableDatabase.types[1].entryCount(), 5u);
  EXPECT_EQ(changeableDatabase.types[1].numbers(4)[1], 66);
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_NE(reports()[0].line1.find("-2"), std::string::npos);

  // The type shrinks below the entry read, then entries are inserted in
  // front of it: the bound read follows each change.
  resizeDatabaseType(changeableDatabase, 1, 1);
  run();
  EXPECT_EQ(variable(3), 7);
  resizeDatabaseType(changeableDatabase, 1, 2);
  changeableDatabase.types[1].numbers(0)[0] = 21;
  changeableDatabase.types[1].numbers(1)[0] = 22;
  ASSERT_TRUE(insertDatabaseEntries(1, 0, 1));
  run();
  EXPECT_EQ(variable(3), 21);
  EXPECT_EQ(variable(3), getDatabaseInt(changeableDatabase, 1, 1, 0));

  // Fields reshaped under the command: field 0 now holds text, and the
  // command goes to the general database command, whatever it is.
  changeableDatabase.types[1].fieldKinds = {2001, 2000, 1001};
  noteDatabaseChange();
  variable(3) = 5;
  const CommandHandler general = registeredHandler(250);
  registerCommand(250, [](EventInterpreter&) { return true; }, CommandOutcome::next);
  run();
  EXPECT_EQ(variable(3), 5);
  // A write far past the entries does not grow the type by itself.
  variable(8) = 50'000;
  run();
  registerCommand(250, general, CommandOutcome::next);
  EXPECT_LT(changeableDatabase.types[1].entryCount(), 10'000u);
}

TEST_F(PrecompileTest, DatabaseNamesBecomeNumbersForGood) {
  makeType(systemDatabase, 2, 3);
  databaseTypeNameMaps[1]["Items"] = 2;
  databaseFieldNameMaps[1].assign(3, {});
  databaseFieldNameMaps[1][2]["Price"] = 2;
  std::vector<DatabaseNameMap> dataNames(3);
  dataNames[2]["Sword"] = 1;
  setDatabaseDataNameMaps(1, std::move(dataNames));
  constexpr int32_t kNames = (1 << 16) | (1 << 17) | (1 << 18);
  ScriptBuilder script;
  script.add(250, {0, 0, 0, kNames | dbOptions(0, 1, 1), var(1)}, {"", "Items", "Sword", "Price"})
      .add(250, {0, -3, 0, kNames | dbOptions(0, 1, 1), var(1)}, {"", "Items", "", "Price"})
      .add(250, {0, 0, 0, kNames | dbOptions(0, 1, 1), var(1)}, {"", "Nothing", "Sword", "Price"});
  const CommandList list = compiled(script.build());
  EXPECT_EQ(list[0].intArgs, (std::vector<int32_t>{250101, 2, 1, 2, dbOptions(0, 1, 1), var(1)}));
  // The special mode -3 keeps the names it still reads.
  EXPECT_EQ(list[1].intArgs, (std::vector<int32_t>{250, 2, -3, 2, kNames | dbOptions(0, 1, 1), var(1)}));
  EXPECT_EQ(list[2].commandCode(), 250);
  EXPECT_EQ(list[2].intArgs[4], kNames | dbOptions(0, 1, 1));
}

TEST_F(PrecompileTest, BoundCellsOfAnOlderStorageAreNotUsed) {
  ScriptBuilder script;
  script.variable(var(1), var(2), 1, ops(1, 0)).ifCompare(var(1), 2, 4).set(var(3), 1).endIf();
  const CommandList list = compiled(script.build());
  ASSERT_EQ(list[0].commandCode(), 210010);
  ASSERT_EQ(list[1].commandCode(), 111002);
  // The store is rebuilt: the cells the pass bound are gone.
  variableStore = VariableStore();
  variableStore.variableSets.assign(10, std::vector<int32_t>(1000, 0));
  variableStore.commonSelfInts.assign(20, std::vector<int32_t>(100, 0));
  variable(1) = 3;
  variable(2) = 0;
  interpreter_ = EventInterpreter();
  startCommands(interpreter_, std::make_shared<const CommandList>(list));
  runFrame(interpreter_);
  EXPECT_EQ(variable(1), 4);
  EXPECT_EQ(variable(3), 1);
}

// A load rebuilds the variable store and then runs the pass again; the
// self rows grow when a file of common events comes in. Bound forms mean
// the same afterwards, also before the pass has run again: a database
// write goes to the database its selector names, a product wraps.
TEST_F(PrecompileTest, BoundFormsMeanTheSameAfterTheStorageChanges) {
  makeType(userDatabase, 0, 2);
  makeType(systemDatabase, 2, 3);
  makeType(changeableDatabase, 0, 2);
  makeType(changeableDatabase, 2, 3);
  const std::vector<Database> before = {changeableDatabase, systemDatabase, userDatabase};
  ScriptBuilder script;
  script.add(250, {0, 1, 0, dbOptions(0, kSelectUser, 0), var(1)})     // User 0/1/field 0 := v1
      .add(250, {2, var(2), 2, dbOptions(1, kSelectSystem, 0), 5})      // System 2/v2/field 2 += 5
      .add(250, {2, 2, 2, dbOptions(0, kSelectSystem, 1), kSelf + 1})   // self 1 := System 2/2/field 2
      .variable(var(3), var(4), var(4), ops(0, 2));                    // v3 := v4 × v4
  const CommandList general = script.build();
  struct Case {
    const char* name;
    void (*change)();
    bool passAgain;
  };
  const auto rebuildStore = [] {
    variableStore = VariableStore();
    variableStore.variableSets.assign(10, std::vector<int32_t>(1000, 0));
    variableStore.commonSelfInts.assign(20, std::vector<int32_t>(100, 0));
    variableStore.commonSelfStrings.assign(20, std::vector<std::string>(5));
    noteVariableStorageChange();
  };
  const auto growRows = [] { growCommonSelfRows(variableStore, 40); };
  for (const Case c : {Case{"a load: the store rebuilt, then the pass", rebuildStore, true},
                       Case{"the store rebuilt, the pass not yet run", rebuildStore, false},
                       Case{"self rows grown, then the pass", growRows, true},
                       Case{"self rows grown, the pass not yet run", growRows, false}}) {
    SCOPED_TRACE(c.name);
    changeableDatabase = before[0];
    systemDatabase = before[1];
    userDatabase = before[2];
    variableStore.commonSelfInts.resize(20);
    compiled(general);
    c.change();
    if (c.passAgain) precompileCommonEvents();
    const CommandList list = commonEvents[kEvent].commands.list();
    EXPECT_EQ(list[0].commandCode(), 250100);
    EXPECT_EQ(list[1].commandCode(), 250100);
    EXPECT_EQ(list[2].commandCode(), 250101);
    variable(1) = 41;
    variable(2) = 1;
    variable(4) = 100'000;
    runFrameAsCommonEvent(list);
    EXPECT_EQ(userDatabase.types[0].numbers(1)[0], 41);
    EXPECT_EQ(systemDatabase.types[2].numbers(1)[1], before[1].types[2].number(1, 1) + 5);
    EXPECT_EQ(variableStore.commonSelfInts[kEvent][1], before[1].types[2].number(2, 1));
    EXPECT_EQ(changeableDatabase.types, before[0].types);
    EXPECT_EQ(variable(3), 1'410'065'408);  // 10^10 in 32 bits
    EXPECT_TRUE(reports().empty());
    if (c.passAgain) {
      for (size_t line = 0; line < 4; ++line) {
        const bool database = line < 3;
        EXPECT_TRUE(boundForm::cellsCurrent(list[line], database ? boundForm::kDatabaseStamp : boundForm::kVariableStamp,
                                 database ? boundForm::kDatabaseStorageGeneration : boundForm::kVariableGeneration))
            << line;
      }
    }
  }
}

// The pass runs again after its cells went away: the condition no longer
// binds, and its markers must not keep expecting a bound condition.
TEST_F(PrecompileTest, AConditionThatNoLongerBindsLeavesItsMarkersGeneral) {
  ScriptBuilder script;
  script.ifCompare(kSelf + 20, 2, 0).set(var(1), 1).elseBranch().set(var(2), 1).endIf();
  ASSERT_EQ(compiled(script.build())[0].commandCode(), 111002);
  variableStore.commonSelfInts.resize(2);
  noteVariableStorageChange();
  precompileCommonEvents();
  const CommandList list = commonEvents[kEvent].commands.list();
  EXPECT_EQ(list[0].commandCode(), kNumberCondition);
  runFrameAsCommonEvent(list);
  EXPECT_EQ(variable(1), 1);
  EXPECT_EQ(variable(2), 0);
}

TEST_F(PrecompileTest, ValueWatchInTestPlayLeavesEveryEventAsItWas) {
  testPlay = 1;
  ScriptBuilder first, second;
  first.add(kComment).add(kComment).set(var(1), 1);
  second.add(106, {}, {"ValWatch:2000001"});
  commonEvents[1].commands = first.build();
  commonEvents[9].commands = second.build();
  const std::vector<CommonEvent> before = commonEvents;
  precompileCommonEvents();
  EXPECT_EQ(commonEvents, before);
  // Events added later stay as they are too.
  commonEvents[10].commands = first.build();
  precompileCommonEventRange(10, 1);
  EXPECT_EQ(commonEvents[10].commands.list()[0].commandCode(), kComment);
  CommandList single = first.build();
  EXPECT_FALSE(precompileCommandList(single, 10));

  // In test play debug texts are no comments; without the watch the pass
  // runs.
  commonEvents[9].commands = ScriptBuilder().add(106, {}, {"note"}).add(106, {}, {"note"}).build();
  precompileCommonEvents();
  EXPECT_EQ(commonEvents[1].commands.list()[0].commandCode(), 103000);
  EXPECT_EQ(commonEvents[9].commands.list()[0].commandCode(), 106);
  precompileCommonEventRange(10, 5);
  EXPECT_EQ(commonEvents[10].commands.list()[0].commandCode(), 103000);
  EXPECT_TRUE(precompileCommandList(single, 10));
  EXPECT_EQ(single[0].commandCode(), 103000);
}

}  // namespace
