/*
 * Tests command 300, which either loads a common event file into the common event list or calls a
 * common event by name. Each test writes import files with buildCommonImportFile into its own
 * temporary folder, which it sets as exeFolder. It then runs one frame of a script as the main
 * interpreter and checks the common event list, the name and file maps, the self-variable rows and
 * any reports. SetUp and TearDown save or clear the globals the command reads (exeFolder,
 * testPlay, currentLanguage) and the two maps, so no test leaks state into the next.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "builder/common_event_writer.h"
#include "builder/demo_game.h"
#include "core/globals.h"
#include "i18n/language.h"
#include "data/database_access.h"
#include "data/database_model.h"
#include "data/database_names.h"
#include "interpreter/bound_forms.h"
#include "interpreter/common_event_call.h"
#include "interpreter/common_event_precompile.h"
#include "interpreter/parallel_common_events.h"
#include "platform/file_paths.h"
#include "script_harness.h"

namespace {

using namespace script;

// The command's single text argument names a file when it holds ".common" anywhere, and a common
// event otherwise.
constexpr int32_t kInsertCommonFile = 300;
// With this option bit, escape codes in the text such as \s[3] are expanded before the text is
// used; without it the text is taken literally.
constexpr int32_t kExpandName = 1 << 8;

// A common event of an import file: it records its number in variable 30.
CommonEvent fileEvent(const std::string& name, int32_t number) {
  CommonEvent event;
  event.name = name;
  event.commands = ScriptBuilder().set(var(30), number).build();
  return event;
}

// Every test starts from 20 common events, so the first inserted event takes index 20 and a file
// of three brings the list to 23.
class CommonFileTest : public InterpreterTest {
 protected:
  void SetUp() override {
    InterpreterTest::SetUp();
    // The process id and test name make the folder unique per test and per run; remove_all clears
    // anything an earlier run left there.
    folder_ = std::filesystem::temp_directory_path() /
              ("kova_common_file_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_ / "Data");
    savedExeFolder_ = exeFolder;
    savedTestPlay_ = testPlay;
    savedLanguage_ = currentLanguage;
    // writeFile joins exeFolder and a relative path by plain concatenation, so the folder must end
    // with a slash.
    exeFolder = folder_.string() + "/";
    // With testPlay at 0, the test-play warning stays out of every test's report count except
    // TestPlayWarnsAndGoesOn, which turns it on.
    testPlay = 0;
    currentLanguage = 1;
    // Both maps are global and outlive a test, so without clearing a file imported by one test
    // would count as already read in the next.
    importedCommonFiles.clear();
    commonEventIndexByName.clear();
    // kitForgetPathCache is called after each change to the folder so that no earlier path lookup
    // is reused.
    kitForgetPathCache();
  }
  void TearDown() override {
    importedCommonFiles.clear();
    commonEventIndexByName.clear();
    exeFolder = savedExeFolder_;
    testPlay = savedTestPlay_;
    currentLanguage = savedLanguage_;
    // Errors from removing the folder are ignored, so a failed cleanup cannot fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    kitForgetPathCache();
    InterpreterTest::TearDown();
  }

  void writeFile(const std::string& relative, const std::vector<uint8_t>& bytes) {
    // ASSERT_TRUE in a void helper returns only from the helper, so the calling test goes on after
    // a failed write.
    ASSERT_TRUE(writeGameFile(exeFolder + relative, bytes));
    kitForgetPathCache();
  }
  void writeThreeEvents() {
    // The three events land at indices 20, 21 and 22 and set v30 to 200, 201 and 202, which tells
    // the tests which one ran.
    writeFile("Data/extra.common",
              buildCommonImportFile({fileEvent("first", 200), fileEvent("second", 201), fileEvent("third", 202)}));
  }

  // Runs `script` for one frame as the main interpreter would (only it may
  // insert files), at call depth `depth`.
  EventInterpreter& runAsMain(const ScriptBuilder& script, int32_t depth = 0) {
    // A fresh interpreter drops the children and state of the previous run; it stays in
    // interpreter_ so tests can inspect its children afterwards.
    interpreter_ = EventInterpreter();
    start(interpreter_, script);
    // Only an interpreter marked main may insert files; scripts run through runScript get a report
    // instead, as ParallelScriptsCallByNameButInsertNoFile checks.
    interpreter_.isMain = 1;
    interpreter_.callDepth = depth;
    runFrame(interpreter_);
    return interpreter_;
  }
  // The default {0, 0} passes no options; elements after the option word carry call arguments and
  // a result variable, as ArgumentsAndReturnValueAsACall shows.
  static ScriptBuilder insert(const std::string& name, std::vector<int32_t> arguments = {0, 0}) {
    ScriptBuilder script;
    script.add(kInsertCommonFile, std::move(arguments), {name});
    return script;
  }

  std::filesystem::path folder_;
  std::string savedExeFolder_;
  uint8_t savedTestPlay_ = 0;
  int savedLanguage_ = 0;
};

// The inserted events get ids 20 to 22, matching their indices. The first, event 20, runs and sets
// v30 to 200, and the script then goes on to set v31.
TEST_F(CommonFileTest, AFileIsInsertedOnceItsFirstEventCalledAndItsNamesRegistered) {
  writeThreeEvents();
  runAsMain(insert("Data/extra.common").set(var(31), 1));
  ASSERT_EQ(commonEvents.size(), 23u);
  EXPECT_EQ(commonEvents[22].id, 22);
  EXPECT_EQ(variable(30), 200);
  EXPECT_EQ(variable(31), 1);
  // importedCommonFiles maps the file text to the index of its first event, and
  // commonEventIndexByName maps each event name to its own index, here "second" to 21.
  EXPECT_EQ(importedCommonFiles.at("Data/extra.common"), 20);
  EXPECT_EQ(commonEventIndexByName.at("second"), 21);
  // Each new event gets a self-variable row of 100 numbers and 5 strings.
  ASSERT_GE(variableStore.commonSelfInts.size(), 23u);
  ASSERT_GE(variableStore.commonSelfStrings.size(), 23u);
  EXPECT_EQ(variableStore.commonSelfInts[22].size(), 100u);
  EXPECT_EQ(variableStore.commonSelfStrings[22].size(), 5u);

  // The second time the file is not read again.
  std::filesystem::remove(folder_ / "Data" / "extra.common");
  // With the file gone and the cache forgotten, only importedCommonFiles can make the second
  // insertion succeed; it again calls event 20, setting v30 back to 200.
  kitForgetPathCache();
  variable(30) = 0;
  runAsMain(insert("Data/extra.common"));
  EXPECT_EQ(commonEvents.size(), 23u);
  EXPECT_EQ(variable(30), 200);

  // Inserted events answer to their names and numbers.
  runAsMain(insert("third"));
  EXPECT_EQ(variable(30), 202);
  // 500'021 calls common event 21 by number, which is the "second" event, so v30 becomes 201.
  runAsMain(ScriptBuilder().add(kCall, {500'021, 0}));
  EXPECT_EQ(variable(30), 201);
  EXPECT_TRUE(reports().empty());
}

// "second" first points at event 4. Importing a file with its own "second" moves the name to event
// 21, so the later call sets v30 to 201 instead of 4.
TEST_F(CommonFileTest, AnInsertedNameTakesOverAnExistingOne) {
  commonEvents[4].name = "second";
  commonEvents[4].commands = ScriptBuilder().set(var(30), 4).build();
  commonEventIndexByName["second"] = 4;
  runAsMain(insert("second"));
  EXPECT_EQ(variable(30), 4);
  writeThreeEvents();
  runAsMain(insert("Data/extra.common"));
  runAsMain(insert("second"));
  EXPECT_EQ(variable(30), 201);
}

// The event doubles self variable 0 into self variable 1 and returns self variable 1, so an
// argument of 21 puts 42 into the caller's v4.
TEST_F(CommonFileTest, ArgumentsAndReturnValueAsACall) {
  CommonEvent doubled = fileEvent("doubled", 0);
  doubled.commands = ScriptBuilder().variable(self(1), self(0), 2, ops(0, 2)).build();
  doubled.returnSelfVariable = 1;
  writeFile("Data/args.common", buildCommonImportFile({doubled}));
  stringVariable(3) = "args";
  const int32_t options = kExpandName | 1 | (1 << 4) | (1 << 12) | (1 << 24);
  // Expanded, "\s[3]" becomes "args" from string variable 3, so Data/args.common is loaded and its
  // event called with 21. The second command then calls the same event by name with no arguments.
  runAsMain(insert("Data/\\s[3].common", {0, options, 21, 0, var(4)}).add(kInsertCommonFile, {0, 0}, {"doubled"}));
  EXPECT_EQ(variable(4), 42);
  // The argument lands in self variable 0 of event 20, the first inserted index.
  EXPECT_EQ(variableStore.commonSelfInts[20][0], 21);
  // Without the expansion bit the name is taken as it stands.
  variable(4) = 0;
  // Unexpanded, the name refers to a file literally called "\s[3].common", which does not exist,
  // so nothing runs and v4 keeps 0.
  runAsMain(insert("Data/\\s[3].common", {0, 1 | (1 << 24), 5, var(4)}));
  EXPECT_EQ(variable(4), 0);
}

// Each name is unknown, points at a missing, empty or cut file, or reaches outside the folder.
// Each must add no event, run nothing, create no child and make no report, and the script must
// still set v31.
TEST_F(CommonFileTest, NamesAndFilesThatCallNothing) {
  writeFile("outside.common", buildCommonImportFile({fileEvent("outside", 300)}));
  writeFile("Data/empty.common", buildCommonImportFile({}));
  std::vector<uint8_t> cut =
      buildCommonImportFile({fileEvent("whole", 301), fileEvent("cut", 302), fileEvent("lost", 303)});
  // Dropping the last 20 bytes cuts the third event short. The final checks show that no event of
  // the file is registered, not even the intact first one, and that the file is not recorded as
  // imported.
  cut.resize(cut.size() - 20);
  writeFile("Data/cut.common", cut);
  // Names are now relative to Data/, so "../outside.common" points at a file that exists but lies
  // outside this folder.
  exeFolder += "Data/";
  for (const std::string name : {"nobody", "missing.common", "../outside.common", "empty.common", "empty.common",
                                 "cut.common", ".commonly missing"}) {
    runAsMain(insert(name).set(var(31), 1));
    EXPECT_EQ(commonEvents.size(), 20u) << name;
    EXPECT_EQ(variable(30), 0) << name;
    EXPECT_EQ(variable(31), 1) << name;
    EXPECT_TRUE(interpreter_.children.empty()) << name;
    variable(31) = 0;
  }
  EXPECT_TRUE(reports().empty());
  EXPECT_FALSE(commonEventIndexByName.contains("whole"));
  EXPECT_FALSE(importedCommonFiles.contains("cut.common"));
}

// Through runScript, a file insertion is refused with a report, both for ".common" and ".commons",
// while calling an existing event by name still works.
TEST_F(CommonFileTest, ParallelScriptsCallByNameButInsertNoFile) {
  writeThreeEvents();
  commonEvents[6].commands = ScriptBuilder().set(var(30), 6).build();
  commonEventIndexByName["six"] = 6;
  // Any text holding ".common" names a file, also with more after it.
  runScript(insert("Data/extra.common"));
  runScript(insert("Data/extra.commons"));
  EXPECT_EQ(reports().size(), 2u);
  EXPECT_EQ(commonEvents.size(), 20u);
  EXPECT_EQ(variable(30), 0);
  runScript(insert("six"));
  EXPECT_EQ(variable(30), 6);
}

TEST_F(CommonFileTest, TestPlayWarnsAndGoesOn) {
  writeThreeEvents();
  testPlay = 1;
  runAsMain(insert("Data/extra.common"));
  // In test play the insertion makes one report and still runs the file's first event.
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_NE(reports()[0].line1.find("2.00"), std::string::npos) << reports()[0].line1;
  EXPECT_EQ(variable(30), 200);
}

// kReportedCallDepth is the deepest call that makes no report. One level deeper, the call reports
// but still creates a child one level below its caller; at kCallDepthLimit it reports and creates
// none.
TEST_F(CommonFileTest, BeyondDepth500ItWarnsAndCallsUntilTheHardLimit) {
  // The wait keeps event 6 running, so its child interpreter is still there to inspect after the
  // frame.
  commonEvents[6].commands = ScriptBuilder().add(kWait, {9}).build();
  commonEventIndexByName["six"] = 6;
  runAsMain(insert("six"), kReportedCallDepth);
  EXPECT_TRUE(reports().empty());
  runAsMain(insert("six"), kReportedCallDepth + 1);
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_NE(reports()[0].line1.find("500"), std::string::npos) << reports()[0].line1;
  ASSERT_EQ(interpreter_.children.size(), 1u);
  EXPECT_EQ(interpreter_.children[0].callDepth, kReportedCallDepth + 2);

  reports().clear();
  runAsMain(insert("six"), kCallDepthLimit);
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_TRUE(interpreter_.children.empty());
}

// The insertion may reallocate commonEvents; this checks that the parallel interpreter's command
// list and the main interpreter's pending call both survive it.
TEST_F(CommonFileTest, InsertingMovesNoRunningScript) {
  writeThreeEvents();
  // A parallel common event counts frames; the main interpreter's child,
  // common event 2, inserts the file and goes on after it.
  commonEvents[4].startCondition = 0x03;
  commonEvents[4].commands =
      ScriptBuilder().loop().variable(var(6), 1, 0, ops(1, 0)).add(kWait, {1}).endLoop().build();
  commonEvents[2].commands = insert("Data/extra.common").set(var(31), 1).build();
  // shrink_to_fit asks the vector to drop spare capacity, so appending three events is likely to
  // move its storage.
  commonEvents.shrink_to_fit();
  std::vector<ParallelCommonEntry> entries;
  addParallelCommonEntries(entries);
  ASSERT_EQ(entries.size(), 1u);
  // This first run starts the parallel loop and counts v6 to 1; the three frames that follow bring
  // it to 4.
  runParallelCommonEvents(entries, 0);
  // The command list is copied so it can be compared after the insertion.
  const auto parallelList = entries[0].interpreters[0].commandList;

  interpreter_ = EventInterpreter();
  // The main script calls event 2 by number. Event 2 inserts the file, sets v31 and returns, and
  // then the main script sets v32.
  start(interpreter_, ScriptBuilder().add(kCall, {500'002, 0}).set(var(32), 1));
  interpreter_.isMain = 1;
  for (int frame = 0; frame < 3; ++frame) {
    runFrame(interpreter_);
    runParallelCommonEvents(entries, 0);
  }
  EXPECT_EQ(commonEvents.size(), 23u);
  EXPECT_EQ(variable(30), 200);
  EXPECT_EQ(variable(31), 1);
  EXPECT_EQ(variable(32), 1);
  EXPECT_EQ(variable(6), 4);
  EXPECT_EQ(entries[0].interpreters[0].commandList, parallelList);
}

// A command with code 250100 is checked against the database stamp and generation, and codes
// 210000 to 210099 against the variable ones; any other code counts as not bound.
bool boundAndCurrent(const EventCommand& command) {
  using namespace boundForm;
  if (command.commandCode() == 250100) return cellsCurrent(command, kDatabaseStamp, kDatabaseStorageGeneration);
  return command.commandCode() >= 210000 && command.commandCode() <= 210099 &&
         cellsCurrent(command, kVariableStamp, kVariableGeneration);
}

// An insertion leaves every other common event bound as it was, and binds
// the inserted ones with their own self rows in place.
TEST_F(CommonFileTest, InsertingKeepsEveryCommonEventBound) {
  // The two databases are saved here and restored at the end by hand.
  const std::vector<Database> saved = {userDatabase, changeableDatabase};
  // Each database gets one type with a single number field, default 0, and two entries, enough for
  // the write to User Database type 0, entry 1, field 0.
  for (Database* database : {&userDatabase, &changeableDatabase}) {
    database->types.assign(1, DatabaseType{});
    database->definitions.assign(1, TypeDefinition{});
    database->types[0].fieldKinds = {1000};
    database->definitions[0].fieldDefaults = {0};
    resizeDatabaseType(*database, 0, 2);
  }
  const std::vector<DatabaseType> changeableBefore = changeableDatabase.types;
  // v3 := v4 × v4, which wraps when bound; User Database 0/1/field 0 := v1.
  commonEvents[5].commands = ScriptBuilder()
                                 .variable(var(3), var(4), var(4), ops(0, 2))
                                 .add(250, {0, 1, 0, kSelectUser << 8, var(1)})
                                 .build();
  // The inserted event counts its runs in its own self variable 0.
  CommonEvent counter = fileEvent("counter", 0);
  counter.commands = ScriptBuilder().variable(self(0), 1, 0, ops(1, 0)).build();
  writeFile("Data/counter.common", buildCommonImportFile({counter}));
  // Every common event is bound before the insertion, so the checks below can tell whether the
  // insertion disturbed existing bindings.
  precompileCommonEvents();

  runAsMain(insert("Data/counter.common"));
  ASSERT_EQ(commonEvents.size(), 21u);
  EXPECT_EQ(variableStore.commonSelfInts[20][0], 1);
  for (const size_t event : {size_t{5}, size_t{20}}) {
    const CommandList list = commonEvents[event].commands.list();
    // The last command of each list is left out of the check.
    for (size_t line = 0; line + 1 < list.size(); ++line)
      EXPECT_TRUE(boundAndCurrent(list[line])) << "event " << event << " line " << line;
  }
  variable(1) = 41;
  variable(4) = 100'000;
  runAsMain(ScriptBuilder().add(kCall, {500'005, 0}).add(kCall, {500'020, 0}));
  // 100000 × 100000 = 10,000,000,000, and its low 32 bits give 1,410,065,408.
  EXPECT_EQ(variable(3), 1'410'065'408);  // 10^10 in 32 bits
  EXPECT_EQ(userDatabase.types[0].numbers(1)[0], 41);
  // kSelectUser sends the write to the User Database only.
  EXPECT_EQ(changeableDatabase.types, changeableBefore);
  // The counter's second run takes its self variable from 1 to 2, so its row stayed in place.
  EXPECT_EQ(variableStore.commonSelfInts[20][0], 2);
  EXPECT_TRUE(reports().empty());
  userDatabase = saved[0];
  changeableDatabase = saved[1];
}

// A loaded save can bring fewer self-variable rows than there are common events. Inserting the
// already imported file again must grow the rows back so that event 20 can take its argument.
TEST_F(CommonFileTest, SelfVariablesComeBackAfterALoadBroughtFewer) {
  CommonEvent keeper = fileEvent("keeper", 0);
  keeper.commands = ScriptBuilder().build();
  writeFile("Data/keeper.common", buildCommonImportFile({keeper}));
  // The argument 9 arrives in self variable 0 of event 20.
  runAsMain(insert("Data/keeper.common", {0, 1, 9}));
  EXPECT_EQ(variableStore.commonSelfInts[20][0], 9);
  // A save of the game before the insertion has rows for 20 events.
  variableStore.commonSelfInts.resize(20);
  variableStore.commonSelfStrings.resize(20);
  runAsMain(insert("Data/keeper.common", {0, 1, 11}));
  ASSERT_GE(variableStore.commonSelfInts.size(), 21u);
  EXPECT_EQ(variableStore.commonSelfInts[20][0], 11);
}

}  // namespace
