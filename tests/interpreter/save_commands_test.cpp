// Saving, loading and single values of save files, driven by scripts in a
// scratch game folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "builder/database_writer.h"
#include "core/globals.h"
#include "data/database_files.h"
#include "data/database_model.h"
#include "data/database_save.h"
#include "data/game_basic_data.h"
#include "i18n/language.h"
#include "core/screen_geometry.h"
#include "platform/file_paths.h"
#include "platform/graph.h"
#include "platform/pixels.h"
#include "platform/window.h"
#include "script_harness.h"
#include "state/save_game_folder.h"
#include "state/replay_recorder.h"
#include "state/save_file.h"
#include "state/save_file_names.h"
#include "state/save_variables.h"
#include "state/system_state.h"

namespace fs = std::filesystem;

namespace {

using namespace script;

// The read (221) and write (222) commands take a value or its target first, a file argument second
// and the code inside the save third. The file argument is the same slot number or text reference
// the save command takes.
constexpr int32_t kReadSave = 221;
constexpr int32_t kWriteSave = 222;

// Truncates and rewrites the file, then clears the kit's path cache. The damaged-save cases call
// this before each load they expect to fail.
void replaceFileBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  kitForgetPathCache();
}

// A report spreads its message over three lines. Joining them without a separator finds the text
// on any line, and also where it runs across two of them.
bool mentions(const CaughtReport& report, const std::string& text) {
  return (report.line1 + report.line2 + report.line3).find(text) != std::string::npos;
}

// SetUp sets testPlay and the language to 0 after saving both. It replaces both databases and
// prepares the scratch folder "kova_savecmd". TearDown undoes the same steps in the reverse order
// and restores the saved values.
class SaveCommandTest : public InterpreterTest {
 protected:
  void SetUp() override {
    InterpreterTest::SetUp();
    savedTestPlay_ = testPlay;
    testPlay = 0;
    savedLanguage_ = currentLanguage;
    currentLanguage = 0;  // reports read as their keys

    // The sound lists (types 1 to 3) that a load lets go of.
    savedSystem_ = systemDatabase;
    systemDatabase = Database();
    systemDatabase.kind = kSystemDatabase;
    for (int type = 0; type < 4; ++type)
      addDatabaseType(systemDatabase, "type" + std::to_string(type), {"file"}, {2000}, {{"", {}, {""}}});
    // The changeable database gets one "party" type with a single entry. It is not saved
    // beforehand, so TearDown simply empties it again.
    changeableDatabase = Database();
    changeableDatabase.kind = kChangeableDatabase;
    addDatabaseType(changeableDatabase, "party", {"hp", "title"}, {1000, 2000}, {{"x", {7}, {"hero"}}}, {55, 0});
    linkDatabases();
    // A fatal failure while preparing the folder ends SetUp here, and gtest then skips the test
    // body, which would otherwise write into folder_.
    ASSERT_NO_FATAL_FAILURE(game_.prepare("kova_savecmd"));
    folder_ = game_.folder;
    // This resets to the defaults after the folder is ready, so checks such as lastSaveSlot start
    // from a fresh state.
    systemState = SystemState();
    replayPlayback = 0;
  }

  void TearDown() override {
    // The folder is restored first and the databases are relinked. Then every global that a save,
    // load or replay sets is cleared, and the base TearDown runs last.
    game_.restore();
    changeableDatabase = Database();
    systemDatabase = savedSystem_;
    linkDatabases();
    systemState = SystemState();
    replayPlayback = 0;
    replayRecorder = ReplayRecorder();
    saveJustLoaded = 0;
    testPlay = savedTestPlay_;
    currentLanguage = savedLanguage_;
    InterpreterTest::TearDown();
  }

  // Runs `script` in the main interpreter for one frame.
  void runMain(const ScriptBuilder& script) {
    start(mainInterpreter, script);
    runFrame(mainInterpreter);
  }

  // Names use '/' and are relative to the scratch folder, for example "Save/SaveData03.sav".
  fs::path file(const std::string& name) const { return folder_ / name; }
  // True as soon as any caught report mentions the text.
  bool reported(const std::string& text) const {
    for (const CaughtReport& r : reports())
      if (mentions(r, text)) return true;
    return false;
  }

  fs::path folder_;

 private:
  // Owns the scratch game folder. It is prepared in SetUp and restored in TearDown.
  SaveGameFolder game_;
  Database savedSystem_;
  uint8_t savedTestPlay_ = 0;
  int savedLanguage_ = 1;
};

// Each case saves through the argument and then writes and reads a value through the same
// argument, so all three commands must resolve it to one file. Slots 3 and 12 give "Save/SaveData"
// plus two digits and ".sav". Slot 0 gives the bare prefix, and a text is taken as the path
// itself.
TEST_F(SaveCommandTest, TheFileArgumentNamesTheFile) {
  struct Case {
    const char* what;
    std::string text;  // held by string variable 1; empty: the literal slot
    int32_t slot;
    std::string expected;
  };
  const Case cases[] = {
      {"slot 3", "", 3, "Save/SaveData03.sav"},
      {"slot 12", "", 12, "Save/SaveData12.sav"},
      {"slot 0 is the prefix alone", "", 0, "Save/SaveData"},
      {"a text is the whole path, as given", "Save/Mine.dat", 0, "Save/Mine.dat"},
      {"escaped backslashes become one separator", "Save\\\\Deep.sav", 0, "Save/Deep.sav"},
      {"the backslash block too", std::string("Save\x01\x02\x01" "Block.sav"), 0, "Save/Block.sav"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    stringVariable(1) = c.text;
    // An empty text means the case passes its literal slot. Otherwise text(1), which is 3'000'001,
    // makes the command take string variable 1 as the path.
    const int32_t argument = c.text.empty() ? c.slot : text(1);
    runMain(ScriptBuilder().add(kSave, {kSaveMode, argument}));
    EXPECT_TRUE(fs::is_regular_file(file(c.expected)));
    // Each command of the family finds the same file.
    variable(1) = 4321;
    // The value of variable 1 (4321) is written under code var(2) inside the file. It is then read
    // back from that code into variable 3.
    runMain(ScriptBuilder()
                .add(kWriteSave, {var(1), argument, var(2)})
                .add(kReadSave, {var(3), argument, var(2)}));
    EXPECT_EQ(variable(3), 4321);
    // Clearing both values means the next case's 4321 can only come from its own file.
    variable(3) = 0;
    variable(1) = 0;
  }
  EXPECT_TRUE(reports().empty());
}

// The prefixes cover parent steps, absolute paths, a backslash parent, a "." segment and a drive
// letter. Each of the five scripts must give exactly one report that carries the prefix unchanged
// on its second line.
TEST_F(SaveCommandTest, PathsLeavingTheGameFolderAreRefusedByAllThree) {
  const std::string prefixes[] = {"../outside.sav", "/tmp/outside.sav", "Save/../../outside.sav", "..\\outside.sav",
                                  "Save/./x.sav", "C:/outside.sav"};
  for (const std::string& prefix : prefixes) {
    SCOPED_TRACE(prefix);
    stringVariable(1) = prefix;
    const ScriptBuilder scripts[] = {
        ScriptBuilder().add(kSave, {kSaveMode, text(1)}),
        ScriptBuilder().add(kSave, {kLoadMode, text(1)}),
        ScriptBuilder().add(kSave, {kReplayMode, text(1)}),
        ScriptBuilder().add(kReadSave, {var(5), text(1), var(1)}),
        ScriptBuilder().add(kWriteSave, {77, text(1), var(1)}),
    };
    for (const ScriptBuilder& script : scripts) {
      reports().clear();
      // Setting variable 9 after the refused command shows that a refusal does not end the script.
      runMain(ScriptBuilder(script).set(var(9), 1));
      ASSERT_EQ(reports().size(), 1u);
      EXPECT_TRUE(mentions(reports()[0], "ゲームフォルダ外部"));
      EXPECT_EQ(reports()[0].line2, prefix);
      EXPECT_EQ(variable(9), 1) << "the script goes on";
      variable(9) = 0;
    }
  }
  // Refused commands leave no pending save change, no load flag, no Save folder and no file beside
  // the game folder.
  EXPECT_TRUE(saveManager.dirtyPaths.empty());
  EXPECT_EQ(saveJustLoaded, 0);
  EXPECT_FALSE(fs::exists(folder_ / "Save"));
  EXPECT_FALSE(fs::exists(folder_.parent_path() / "outside.sav"));
}

// Writes into a save stay pending in saveManager. Reads see them at once, but the file only
// changes on the next save command.
TEST_F(SaveCommandTest, AValueWrittenIntoASaveIsReadBackBeforeTheFileIsWritten) {
  variable(5) = 10;
  runMain(ScriptBuilder().add(kSave, {kSaveMode, 4}));
  const auto before = fileBytes(file("Save/SaveData04.sav"));

  variable(20) = var(5);  // the code inside the save, held indirectly
  stringVariable(2) = "written";
  // First 900 is stored under code var(5) in slot 4, and string variable 2 under text(3). The
  // first read's fourth argument 1 takes the code from variable 20, so it reads code var(5) and
  // gives 900.
  runMain(ScriptBuilder()
              .add(kWriteSave, {900, 4, var(5)})
              .add(kWriteSave, {text(2), 4, text(3)})
              .add(kReadSave, {var(6), 4, var(20), 1})
              .add(kReadSave, {text(4), 4, text(3)}));
  EXPECT_EQ(variable(6), 900);
  EXPECT_EQ(stringVariable(4), "written");
  // The save's copy of variable 5 is separate from the running game's variable 5.
  EXPECT_EQ(variable(5), 10) << "the running game keeps its own value";
  EXPECT_EQ(fileBytes(file("Save/SaveData04.sav")), before) << "not written yet";

  // Any save command writes the pending change first, even one that saves
  // elsewhere.
  runMain(ScriptBuilder().add(kSave, {kSaveMode, 7}));
  // A fresh SaveManager holds nothing pending, so these reads come from disk. This proves that
  // saving to slot 7 wrote slot 4's pending change.
  SaveManager fresh;
  EXPECT_EQ(readSaveVariable(fresh, 4, var(5), kDefaultSavePrefix), 900);
  EXPECT_EQ(readSaveString(fresh, 4, text(3), kDefaultSavePrefix), "written");
  EXPECT_TRUE(reports().empty());
}

// A script copying a long text into save after save takes memory as one
// copying it into variable after variable does: the texts written into
// saves count toward the same bound, and the copy past it is reported and
// ends the script alike.
TEST_F(SaveCommandTest, TextsWrittenIntoSavesCountTowardTheBoundOnTexts) {
  // The bound is 1 MiB (4 × 256 KiB). String variable 1 alone holds 256 KiB, so copies into slots
  // 1, 2 and 3 bring the count to exactly 1 MiB. The copy into slot 4 would pass the bound, so it
  // is refused.
  constexpr int64_t kQuarterMiB = int64_t{1} << 18;
  setHeldTextByteLimit(4 * kQuarterMiB);
  stringVariable(1) = std::string(static_cast<size_t>(kQuarterMiB), 'x');
  // The count is taken after the direct assignment, so the original 256 KiB is part of the total
  // the copies add to.
  variableStore.heldTextBytes = countHeldTextBytes(variableStore);
  variable(2) = 1;
  variable(4) = 0;
  ScriptBuilder copies;
  // Each pass writes the text under code text(5) into slot variable 2 and then raises variable 2
  // by one. The refused fourth copy leaves the count at 4.
  copies.countedLoop(6)
      .add(kWriteSave, {text(1), var(2), 3000005})
      .variable(var(2), 1, 0, ops(1, 0))
      .endLoop()
      .set(var(4), 1);
  runMain(copies);
  EXPECT_EQ(variable(2), 4) << "the fourth copy is past the bound";
  EXPECT_EQ(variable(4), 0) << "the script ends at the refused copy";
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_TRUE(mentions(reports()[0], "1 MB")) << reports()[0].line1;
  EXPECT_TRUE(readSaveString(saveManager, 3, 3000005, kDefaultSavePrefix) == stringVariable(1));
  EXPECT_EQ(readSaveString(saveManager, 4, 3000005, kDefaultSavePrefix), "");
  setHeldTextByteLimit(0);
}

// Two loads must be refused: one from a parallel interpreter, and one from a common event called
// as a child of a parallel caller. Each gives its own report, and each script continues to its
// set.
TEST_F(SaveCommandTest, ALoadFromAParallelScriptIsRefused) {
  variable(1) = 1;
  runMain(ScriptBuilder().add(kSave, {kSaveMode, 1}));
  variable(1) = 2;

  EventInterpreter parallel;
  parallel.isParallel = 1;
  start(parallel, ScriptBuilder().add(kSave, {kLoadMode, 1}).set(var(2), 1));
  runFrame(parallel);

  // A common event that a parallel one called counts as parallel too.
  EventInterpreter caller;
  caller.isParallel = 1;
  start(caller, ScriptBuilder().set(var(4), 1));
  EventInterpreter called;
  start(called, ScriptBuilder().add(kSave, {kLoadMode, 1}).set(var(3), 1));
  // The called event runs as a child of the parallel caller, and the refusal applies to it as
  // well.
  caller.addChild(std::move(called));
  runFrame(caller);

  EXPECT_EQ(variable(1), 2) << "nothing was loaded";
  EXPECT_EQ(variable(2), 1);
  EXPECT_EQ(variable(3), 1);
  EXPECT_EQ(saveJustLoaded, 0);
  ASSERT_EQ(reports().size(), 2u);
  for (const CaughtReport& r : reports()) EXPECT_TRUE(mentions(r, "並列実行イベント内でのロードはできません"));
}

// The save stores variable 1 as 5, the set changes it to 6, and the load restores 5. The load
// clears the command list, so the final set never runs.
TEST_F(SaveCommandTest, ASuccessfulLoadStopsTheScriptAndLeavesTheMainInterpreterIdle) {
  screenState.transitionValue = 9;
  variable(1) = 5;
  stringVariable(3) = "saved";
  runMain(ScriptBuilder()
              .add(kSave, {kSaveMode, 1})
              .set(var(1), 6)
              .add(kSave, {kLoadMode, 1})
              .set(var(2), 123));
  EXPECT_EQ(variable(1), 5);
  EXPECT_EQ(stringVariable(3), "saved");
  EXPECT_EQ(variable(2), 0) << "no command after the load ran";
  EXPECT_EQ(saveJustLoaded, 1);
  EXPECT_EQ(mainInterpreter.commandList, nullptr);
  EXPECT_EQ(screenState.stateReplaced, 1);
  EXPECT_EQ(screenState.transitionActive, 1) << "the screen turns over to the loaded game";
  EXPECT_EQ(systemState.lastSaveSlot, 1);
  EXPECT_TRUE(reports().empty());

  // While the flag stays, no interpreter runs.
  start(interpreter_, ScriptBuilder().set(var(2), 1));
  runFrame(interpreter_);
  EXPECT_EQ(variable(2), 0);
}

// On an 8×6 screen, each case fills the back buffer with one colour and then saves and loads. The
// load's transition must start from that colour, whether the screen was frozen or a window has
// work.
TEST_F(SaveCommandTest, TheLoadedGameTurnsOverFromThePictureOnTheScreen) {
  const int32_t width = screenWidth, height = screenHeight, scale = screenScale;
  const int kitWidth = kitGetScreenWidth(), kitHeight = kitGetScreenHeight();
  screenWidth = 8;
  screenHeight = 6;
  screenScale = 1;
  kitSetScreenMode(8, 6, 32, 60);
  struct Case {
    const char* what;
    bool frozen, windowBusy;
  };
  for (const Case& c : {Case{"as drawn", false, false}, Case{"frozen before the load", true, false},
                        Case{"a window has work", false, true}}) {
    SCOPED_TRACE(c.what);
    kitDeleteAllGraphs();
    screenState.createTransitionBuffers();
    screenState.transitionActive = 0;
    screenState.drawSuppressed = 0;
    screenState.stateReplaced = 0;  // the frame body's rebuild after the last load
    screenState.windowOpen = c.windowBusy ? 1 : 0;
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x) kitSetGraphPixel(kKitBackBuffer, x, y, 0xFF00C080u);
    ScriptBuilder script;
    script.add(kSave, {kSaveMode, 1});
    // 161 is the freeze command, so this case loads while drawing is suppressed.
    if (c.frozen) script.add(161);
    runMain(script.add(kSave, {kLoadMode, 1}));
    ASSERT_EQ(saveJustLoaded, 1);
    EXPECT_EQ(screenState.transitionActive, 1);
    EXPECT_EQ(screenState.drawSuppressed, 0);
    // The centre pixel (4,3) of the transition buffer holds the fill colour with alpha masked off,
    // even when a window is open.
    EXPECT_EQ(kitGetGraphPixel(screenState.transitionBuffer(), 4, 3) & 0xFFFFFFu, 0x00C080u);
    // Cleared so the next case's ASSERT sees only its own load.
    saveJustLoaded = 0;
  }
  screenState.windowOpen = 0;
  kitDeleteAllGraphs();
  // The kit screen mode, the screen size and the scale are all put back as they were before the
  // test.
  kitSetScreenMode(kitWidth, kitHeight, 32, 60);  // later tests in this process draw on a full screen
  screenWidth = width;
  screenHeight = height;
  screenScale = scale;
}

TEST_F(SaveCommandTest, AFailedLoadKeepsTheGameAndSaysWhy) {
  variable(1) = 5;
  runMain(ScriptBuilder().add(kSave, {kSaveMode, 2}));
  const auto good = fileBytes(file("Save/SaveData02.sav"));
  // A save made from nothing by a write into a missing file.
  runMain(ScriptBuilder().add(kWriteSave, {3, 8, var(1)}).add(kSave, {kSaveMode, 9}));
  ASSERT_TRUE(fs::is_regular_file(file("Save/SaveData08.sav")));

  struct Case {
    const char* what;
    int32_t slot;
    std::vector<uint8_t> bytes;  // written to slot 2 first when not empty
    std::string said;
  };
  // XOR with 0x5A at the middle byte damages the save while keeping its length. The next case
  // instead cuts the file to 12 bytes.
  auto flipped = good;
  flipped[good.size() / 2] ^= 0x5A;
  const Case cases[] = {
      {"missing", 5, {}, "ロードできませんでした"},
      {"damaged", 2, flipped, "破損"},
      {"cut to its header", 2, std::vector<uint8_t>(good.begin(), good.begin() + 12), "ロードできませんでした"},
      {"without map and database", 8, {}, "可変DB情報が保存されていない"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reports().clear();
    // Only the cases that carry bytes rewrite slot 2, and each rewrite replaces the previous
    // damage. Slot 5 was never saved.
    if (!c.bytes.empty()) replaceFileBytes(file("Save/SaveData02.sav"), c.bytes);
    variable(1) = 6;
    runMain(ScriptBuilder().add(kSave, {kLoadMode, c.slot}).set(var(2), 1));
    // A failed load changes nothing. The variable keeps 6, the script continues, and the screen
    // stays in scene 1 with no transition.
    EXPECT_EQ(variable(1), 6);
    EXPECT_EQ(variable(2), 1) << "the script goes on";
    EXPECT_EQ(saveJustLoaded, 0);
    EXPECT_EQ(screenState.stateReplaced, 0);
    EXPECT_EQ(screenState.sceneState, 1);
    EXPECT_EQ(screenState.transitionActive, 0);
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_TRUE(reported(c.said)) << reports()[0].line1 << " / " << reports()[0].line2;
    variable(2) = 0;
  }
}

TEST_F(SaveCommandTest, ANegativeSlotIsRefused) {
  // The slot is given through variable 7 holding -1. Each of the three modes must report once and
  // then continue.
  variable(7) = -1;
  for (int32_t mode : {kSaveMode, kLoadMode, kReplayMode}) {
    SCOPED_TRACE(mode);
    reports().clear();
    runMain(ScriptBuilder().add(kSave, {mode, var(7)}).set(var(2), 1));
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_TRUE(reported("0より小さい番号"));
    EXPECT_EQ(variable(2), 1);
    variable(2) = 0;
  }
  EXPECT_FALSE(fs::exists(folder_ / "Save"));
  EXPECT_EQ(saveJustLoaded, 0);
  EXPECT_EQ(replayPlayback, 0);
}

TEST_F(SaveCommandTest, ALoadForReplayGoesBackToTheTitleToReplay) {
  runMain(ScriptBuilder().add(kSave, {kSaveMode, 3}));
  // Slot 6 was never saved, so this replay load finds no file and sets neither flag.
  runMain(ScriptBuilder().add(kSave, {kReplayMode, 6}));
  EXPECT_EQ(saveJustLoaded, 0) << "a missing file starts nothing";
  EXPECT_EQ(replayPlayback, 0);
  // A replay load from a real save sets both flags and returns to scene 0. The set after it does
  // not run.
  runMain(ScriptBuilder().add(kSave, {kReplayMode, 3}).set(var(2), 1));
  EXPECT_EQ(saveJustLoaded, 1);
  EXPECT_EQ(replayPlayback, 1);
  EXPECT_EQ(screenState.sceneState, 0);
  EXPECT_EQ(variable(2), 0);
}

TEST_F(SaveCommandTest, OtherModesDoNothing) {
  // Modes 3 and -1 are not save, load or replay. The command passes without creating a file or a
  // report.
  runMain(ScriptBuilder().add(kSave, {3, 1}).add(kSave, {-1, 1}).set(var(2), 1));
  EXPECT_EQ(variable(2), 1);
  EXPECT_FALSE(fs::exists(folder_ / "Save"));
  EXPECT_TRUE(reports().empty());
}

}  // namespace
