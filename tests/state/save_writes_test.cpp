// Saves written beside the game by the writer thread: the frame does not
// wait for the disk, a save stopped at any step leaves a loadable save,
// everything that reads a save reads the newest one, saves land in order,
// failures are reported and the program's end waits for the last save.

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include "app/subsystem_links.h"
#include "core/long_work.h"
#include "core/globals.h"
#include "platform/attention.h"
#include "platform/end_signals.h"
#include "platform/file_paths.h"
#include "platform/files.h"
#include "platform/queued_writes.h"
#include "platform/safe_write_probe.h"
#include "platform/window.h"
#include "fresh_process.h"
#include "save_game_folder.h"
#include "state/save_file.h"
#include "state/save_file_names.h"
#include "state/save_to_slot.h"
#include "state/save_variables.h"
#include "state/save_writes.h"
#include "state/saved_parts.h"
#include "state_test_support.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

class SaveWritesTest : public GameStateFixture {
 protected:
  void SetUp() override {
    GameStateFixture::SetUp();
    installSubsystemLinks();
    ASSERT_NO_FATAL_FAILURE(game_.prepare("kova_save_writes"));
    folder_ = game_.folder;
    replayPlayback = 0;
    screenState.sceneState = 1;
    setSaveWritesInBackground(true);
  }
  void TearDown() override {
    setSaveWritesInBackground(false);
    kitTakeFinishedWrites();
    game_.restore();
    GameStateFixture::TearDown();
  }


  // In a fresh process: the game folder of the test that started it (named
  // in `variable`), which reads what the process leaves there.
  void useFolderOfStartingTest(const char* variable) {
    fs::remove_all(folder_);
    exeFolder = std::string(std::getenv(variable)) + "/";
    dataPath = exeFolder + "Data/";
    kitForgetPathCache();
  }

  // No temporary of a save is left in the save folder.
  void expectNoSaveTemporary() {
    for (const auto& entry : fs::directory_iterator(fs::path(path(1)).parent_path()))
      EXPECT_EQ(entry.path().filename().string().find(".saving-"), std::string::npos) << entry.path();
  }
  // The log names the save behind the write under way (slot 2) as not saved
  // for the close, and not the one under way (slot 1).
  void expectTheSaveBehindNamed(const fs::path& log) {
    std::ifstream in(log, std::ios::binary);
    const std::string logged{std::istreambuf_iterator<char>(in), {}};
    const size_t said = logged.find(closingText());
    EXPECT_NE(said, std::string::npos) << logged;
    EXPECT_NE(logged.find("SaveData02.sav", said), std::string::npos) << logged;
    EXPECT_EQ(logged.find("SaveData01.sav"), std::string::npos) << logged;
  }

 public:
  std::string path(int slot) {
    std::string p;
    EXPECT_TRUE(saveFilePath(kDefaultSavePrefix, slot, p));
    return p;
  }

  // Variable 5 of the save in slot, read by a cache of its own (-1 when
  // the save does not load).
  int32_t savedValue(int slot) {
    SaveManager other;
    if (!loadSaveFile(other, slot, false, false, kDefaultSavePrefix)) return -1;
    return other.snapshots[path(slot)].variables.variableSets[0][5];
  }

  bool saveValue(int slot, int32_t value) {
    variableStore.variableSets[0][5] = value;
    return saveToSlot(slot, kDefaultSavePrefix);
  }

  // Bounds the cache of saves at one and a half saves of this game: room
  // for one kept save, not for two.
  void holdOneSaveAndAHalf() {
    SaveSnapshot game = snapshotOfLiveGame();
    const int64_t one = static_cast<int64_t>(buildSaveFileBytes(game, 0).size());
    ASSERT_GT(one, 0);
    setCachedSaveByteLimit(one + one / 2);
  }

  SafeWriteProbe probe_;

 protected:
  // What a save refused for want of access says (the probe's failures
  // are such unless told otherwise).
  static std::string failureText() {
    return "エラー：セーブデータが保存できませんでした、ファイルのアクセス権限を確認してください";
  }
  static std::string diskFullText() { return "エラー：ディスクの空き容量が足りないため、セーブデータを保存できませんでした"; }
  // A refusal for any other cause, in the system's own words.
  static std::string failureText(int error) {
    return std::string("エラー：セーブデータが保存できませんでした（") + std::strerror(error) + "）";
  }
  static std::string accessCause() { return "ファイルのアクセス権限を確認してください"; }
  static std::string diskFullCause() { return "ディスクの空き容量が足りません"; }
  // A save given up past the bound, with what its write met.
  static std::string givenUpText(const std::string& cause = accessCause()) {
    return "エラー：セーブデータを書き込めず（" + cause + "）、メモリにも保持しきれないため、このセーブは失われました";
  }
  static std::string closingText() { return "エラー：ゲームの終了中のため、セーブデータを保存しませんでした"; }

  SaveGameFolder game_;
  fs::path folder_;
};

TEST_F(SaveWritesTest, TheFrameGoesOnWhileTheDiskSyncs) {
  SafeWriteProbe::Scope scope(probe_);
  probe_.closeGate();
  ASSERT_TRUE(saveValue(1, 11));
  EXPECT_EQ(probe_.synced(), 0) << "the save waited for the disk";
  probe_.openGate();
  settleAllSaveWrites();
  const auto threads = probe_.syncThreads();
  ASSERT_EQ(threads.size(), 1u);
  EXPECT_NE(threads[0], std::this_thread::get_id()) << "the sync ran on the frame thread";
  EXPECT_EQ(savedValue(1), 11);
  EXPECT_EQ(saveManager.loadedPaths[path(1)], 1);
  EXPECT_TRUE(reports().empty());
}

// Each step a save can stop at, failed as the disk fails or abandoned as a
// killed program leaves it: the save in the slot still loads, holding the
// old game or (once renamed) the new one, and the failure is reported.
TEST_F(SaveWritesTest, ASaveStoppedAtAnyStepLeavesALoadableSave) {
  for (const SafeWriteStep step :
       {SafeWriteStep::written, SafeWriteStep::beforeSync, SafeWriteStep::beforeRename, SafeWriteStep::renamed}) {
    for (const SafeWriteHookAnswer answer : {SafeWriteHookAnswer::fail, SafeWriteHookAnswer::abandon}) {
      SCOPED_TRACE(testing::Message() << "step " << static_cast<int>(step) << " answer " << static_cast<int>(answer));
      ASSERT_TRUE(saveValue(1, 100));
      settleAllSaveWrites();
      reports().clear();
      {
        SafeWriteProbe probe;
        SafeWriteProbe::Scope scope(probe);
        probe.stopAt(step, answer, "SaveData01");
        EXPECT_TRUE(saveValue(1, 200));
        settleAllSaveWrites();
        for (const std::thread::id& id : probe.syncThreads()) EXPECT_NE(id, std::this_thread::get_id());
      }
      EXPECT_EQ(savedValue(1), step == SafeWriteStep::renamed ? 200 : 100);
      ASSERT_EQ(reports().size(), 1u);
      EXPECT_EQ(reports()[0].line1, failureText());
      EXPECT_EQ(reports()[0].line2, path(1));
    }
  }
}

// A refused save is the slot's from then on (the file never held it), and
// its report waits for a moment it can show.
TEST_F(SaveWritesTest, AFailedSaveIsTheSlotsAndIsReportedOnceWhenTheReportCanShow) {
  EXPECT_FALSE(loadSaveFile(saveManager, 6, false, false, kDefaultSavePrefix));
  ASSERT_EQ(saveManager.missingPaths[path(6)], 1);
  SafeWriteProbe::Scope scope(probe_);
  probe_.stopAt(SafeWriteStep::beforeRename, SafeWriteHookAnswer::fail, "SaveData06");
  EXPECT_TRUE(saveValue(6, 5));
  // While a load replaces the game, the report would be swallowed.
  screenState.stateReplaced = 1;
  kitAwaitAllQueuedWrites();
  reportFinishedSaveWrites();
  EXPECT_TRUE(reports().empty());
  EXPECT_EQ(saveManager.missingPaths[path(6)], 0);
  EXPECT_EQ(saveManager.loadedPaths[path(6)], 1);
  EXPECT_EQ(readSaveVariable(saveManager, 6, 2000005, kDefaultSavePrefix), 5);
  screenState.stateReplaced = 0;
  reportFinishedSaveWrites();
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_EQ(reports()[0].line2, path(6));
  reportFinishedSaveWrites();
  settleAllSaveWrites();
  EXPECT_EQ(reports().size(), 1u);
  EXPECT_FALSE(fs::exists(path(6)));
}

// Each reader of a save right after the save, while the disk is still at
// it: all of them see the new save.
TEST_F(SaveWritesTest, EveryReaderOfASaveReadsTheSaveJustMade) {
  struct Case {
    const char* name;
    std::function<bool(SaveWritesTest&)> readsNew;
  };
  const std::vector<Case> cases = {
      {"load", [](SaveWritesTest&) {
         variableStore.variableSets[0][5] = 0;
         return loadSaveFile(saveManager, 2, true, false, kDefaultSavePrefix) &&
                variableStore.variableSets[0][5] == 300;
       }},
      {"value read by another cache", [](SaveWritesTest& t) { return t.savedValue(2) == 300; }},
      {"value read through the save's own cache", [](SaveWritesTest& t) {
         saveManager.loadedPaths.clear();
         return loadSaveFile(saveManager, 2, false, false, kDefaultSavePrefix) &&
                saveManager.snapshots[t.path(2)].variables.variableSets[0][5] == 300;
       }},
      {"existence", [](SaveWritesTest& t) { return kitPathExists(t.path(2)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(path(2));
    kitForgetPathCache();
    saveManager = SaveManager();
    SafeWriteProbe probe;
    SafeWriteProbe::Scope scope(probe);
    probe.closeGate();
    ASSERT_TRUE(saveValue(2, 300));
    std::thread disk = probe.openGateAfter(50ms);
    EXPECT_TRUE(c.readsNew(*this));
    disk.join();
    settleAllSaveWrites();
  }
  EXPECT_TRUE(reports().empty());
}

TEST_F(SaveWritesTest, SavesInARowLandInTheOrderTheyWereMade) {
  SafeWriteProbe::Scope scope(probe_);
  probe_.closeGate();
  ASSERT_TRUE(saveValue(1, 1));
  ASSERT_TRUE(saveValue(2, 2));
  ASSERT_TRUE(saveValue(1, 3));
  EXPECT_EQ(probe_.synced(), 0);
  probe_.openGate();
  settleAllSaveWrites();
  EXPECT_EQ(probe_.renamed(), (std::vector<std::string>{path(1), path(2), path(1)}));
  EXPECT_EQ(savedValue(1), 3);
  EXPECT_EQ(savedValue(2), 2);
}

// Values written into a save by script reach the file behind a save of the
// same slot still on its way, never under it.
TEST_F(SaveWritesTest, ValuesWrittenIntoASaveBeingWrittenGoOnTopOfIt) {
  SafeWriteProbe::Scope scope(probe_);
  probe_.closeGate();
  ASSERT_TRUE(saveValue(3, 40));
  std::thread disk = probe_.openGateAfter(30ms);
  writeSaveVariable(saveManager, 3, 2000006, 41, kDefaultSavePrefix);
  disk.join();
  flushDirtySaves();
  settleAllSaveWrites();
  SaveManager other;
  EXPECT_EQ(readSaveVariable(other, 3, 2000006, kDefaultSavePrefix), 41);
  EXPECT_EQ(readSaveVariable(other, 3, 2000005, kDefaultSavePrefix), 40);
}

// A save is dropped from the cache only once its write has succeeded: a
// write the disk refuses (a folder stands in the way of its file) after a
// later save was made and the cache trimmed, after a load of another slot
// emptied the cache, or across the return to the title, still leaves the
// save for the reads and loads that follow; and a read of a save whose
// write is under way reads what was saved.
TEST_F(SaveWritesTest, ASaveRefusedAfterALaterSaveIsStillWhatItsSlotReads) {
  struct Case {
    const char* name;
    // What happens while the write of slot 2 is held at the disk.
    std::function<void(SaveWritesTest&)> whileWriting;
    // What happens once the disk has refused it.
    std::function<void(SaveWritesTest&)> afterRefusal;
  };
  const auto nothing = [](SaveWritesTest&) {};
  const std::vector<Case> cases = {
      {"a later save trims the cache",
       [](SaveWritesTest& t) {
         t.holdOneSaveAndAHalf();
         ASSERT_TRUE(t.saveValue(3, 53));
         EXPECT_EQ(saveManager.snapshots.count(t.path(2)), 1u) << "the cache dropped a save the disk had not taken";
         std::thread disk = t.probe_.openGateAfter(30ms);
         EXPECT_EQ(t.savedValue(3), 53);
         disk.join();
       },
       nothing},
      {"a load of another slot at once",
       [](SaveWritesTest&) { ASSERT_TRUE(loadSaveFile(saveManager, 5, true, false, kDefaultSavePrefix)); }, nothing},
      {"the return to the title while it is written",
       [](SaveWritesTest&) { resetSaveManagerForNewGame(saveManager); }, nothing},
      {"the return to the title after the refusal", nothing,
       [](SaveWritesTest&) {
         ASSERT_EQ(readSaveVariable(saveManager, 2, 2000005, kDefaultSavePrefix), 52);
         resetSaveManagerForNewGame(saveManager);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    saveManager = SaveManager();
    ASSERT_TRUE(saveValue(5, 55));
    settleAllSaveWrites();
    fs::create_directories(path(2));
    kitForgetPathCache();
    {
      SafeWriteProbe::Scope scope(probe_);
      probe_.closeGate();
      ASSERT_TRUE(saveValue(2, 52));
      c.whileWriting(*this);
      probe_.openGate();
      settleAllSaveWrites();
    }
    c.afterRefusal(*this);
    EXPECT_EQ(readSaveVariable(saveManager, 2, 2000005, kDefaultSavePrefix), 52);
    // A load takes it too, and the cache it empties keeps it.
    variableStore.variableSets[0][5] = 0;
    ASSERT_TRUE(loadSaveFile(saveManager, 2, true, false, kDefaultSavePrefix));
    EXPECT_EQ(variableStore.variableSets[0][5], 52);
    EXPECT_EQ(readSaveVariable(saveManager, 2, 2000005, kDefaultSavePrefix), 52);
    for (const auto& [path, loaded] : saveManager.loadedPaths)
      if (loaded == 1) {
        EXPECT_EQ(saveManager.snapshots.count(path), 1u) << path << " marked loaded with no snapshot";
      }
    setCachedSaveByteLimit(0);
    // The loads replaced the game: the report waits for the next frame.
    screenState.stateReplaced = 0;
    reportFinishedSaveWrites();
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0].line1, failureText(EISDIR));
    EXPECT_EQ(reports()[0].line2, path(2));
    reports().clear();
    fs::remove_all(path(2));
    kitForgetPathCache();
  }
}

// A save refused before its write (too little room left on the disk) is
// kept as one refused at its write: its slot reads and loads the save just
// made, not the older one its file holds.
TEST_F(SaveWritesTest, ASaveRefusedForLackOfDiskRoomIsWhatItsSlotReads) {
  ASSERT_TRUE(saveValue(4, 40));
  settleAllSaveWrites();
  ASSERT_EQ(readSaveVariable(saveManager, 4, 2000005, kDefaultSavePrefix), 40);
  setSaveFreeDiskBytes([](const std::string&) -> int64_t { return 0; });
  EXPECT_FALSE(saveValue(4, 41));
  setSaveFreeDiskBytes(nullptr);
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_EQ(savedValue(4), 40) << "the file changed";
  EXPECT_EQ(readSaveVariable(saveManager, 4, 2000005, kDefaultSavePrefix), 41);
  variableStore.variableSets[0][5] = 0;
  ASSERT_TRUE(loadSaveFile(saveManager, 4, true, false, kDefaultSavePrefix));
  EXPECT_EQ(variableStore.variableSets[0][5], 41);
  EXPECT_EQ(readSaveVariable(saveManager, 4, 2000005, kDefaultSavePrefix), 41);
}

// Refused saves kept in memory count against the cache's bound: one that
// would pass it is given up with its own report, and its slot reads what
// its file holds again. The saves kept before it stay.
TEST_F(SaveWritesTest, ARefusedSaveThatWouldPassTheBoundIsGivenUpWithItsOwnReport) {
  ASSERT_TRUE(saveValue(3, 30));
  settleAllSaveWrites();
  holdOneSaveAndAHalf();
  {
    SafeWriteProbe::Scope scope(probe_);
    probe_.stopAt(SafeWriteStep::beforeRename, SafeWriteHookAnswer::fail, "SaveData0");
    ASSERT_TRUE(saveValue(2, 52));
    settleAllSaveWrites();
    ASSERT_TRUE(saveValue(3, 53));
    settleAllSaveWrites();
  }
  setCachedSaveByteLimit(0);
  ASSERT_EQ(reports().size(), 2u);
  EXPECT_EQ(reports()[0].line1, failureText());
  EXPECT_EQ(reports()[0].line2, path(2));
  EXPECT_EQ(reports()[1].line1, givenUpText());
  EXPECT_EQ(reports()[1].line2, path(3));
  EXPECT_EQ(readSaveVariable(saveManager, 2, 2000005, kDefaultSavePrefix), 52);
  EXPECT_EQ(readSaveVariable(saveManager, 3, 2000005, kDefaultSavePrefix), 30);
  EXPECT_EQ(saveManager.snapshots.count(path(3)), 1u) << "the slot was not read from its file again";
  // A save the scripts' own flush writes is lost all the same: it is
  // reported though the flush's failures are not.
  reports().clear();
  holdOneSaveAndAHalf();
  {
    SafeWriteProbe::Scope scope(probe_);
    probe_.stopAt(SafeWriteStep::beforeRename, SafeWriteHookAnswer::fail, "SaveData0");
    writeSaveVariable(saveManager, 4, 2000005, 54, kDefaultSavePrefix);
    flushDirtySaves();
    settleAllSaveWrites();
  }
  setCachedSaveByteLimit(0);
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_EQ(reports()[0].line1, givenUpText());
  EXPECT_EQ(reports()[0].line2, path(4));
}

// A refused save says what refused it: a full disk (the writer's out of
// space, or the save folder's own file system too full for it before the
// write), a refusal of access, or the system's own words for anything else;
// written on the frame's thread or the writer's, shown or logged at the
// end. One given up past the cache's bound names the same cause beside the
// memory's.
TEST_F(SaveWritesTest, ARefusedSaveSaysWhatRefusedIt) {
  enum class Where { frameThread, writerThread, writerAtTheEnd };
  struct Case {
    const char* name;
    int error;  // the write's cause; 0: the save folder's file system is full
    std::string line;
    std::string cause;
  };
  const Case cases[] = {
      {"out of space", ENOSPC, diskFullText(), diskFullCause()},
      {"over the quota", EDQUOT, diskFullText(), diskFullCause()},
      {"access refused", EACCES, failureText(), accessCause()},
      {"not permitted", EPERM, failureText(), accessCause()},
      {"a read-only file system", EROFS, failureText(), accessCause()},
      {"the disk failed", EIO, failureText(EIO), std::strerror(EIO)},
      {"only the save folder's file system is full", 0, diskFullText(), diskFullCause()},
  };
  // The save folder is on a full file system, the game folder is not.
  static fs::path fullFolder;
  static std::vector<std::string> asked;
  fullFolder = fs::path(path(7)).parent_path();
  const SaveFreeDiskBytes onlyTheSaveFolderFull = [](const std::string& folder) -> int64_t {
    asked.push_back(folder);
    std::error_code ignored;
    return fs::equivalent(folder, fullFolder, ignored) ? 0 : int64_t{1} << 40;
  };
  const fs::path log = folder_ / "Game_ErrorLog.txt";
  for (const Case& c : cases) {
    for (const Where where : {Where::frameThread, Where::writerThread, Where::writerAtTheEnd}) {
      // Refused before its write, a save is reported at once.
      if (c.error == 0 && where == Where::writerAtTheEnd) continue;
      SCOPED_TRACE(testing::Message() << c.name << ", where " << static_cast<int>(where));
      setSaveWritesInBackground(where != Where::frameThread);
      saveManager = SaveManager();
      reports().clear();
      fs::remove(log);
      asked.clear();
      {
        SafeWriteProbe probe;
        SafeWriteProbe::Scope scope(probe);
        if (c.error != 0) probe.stopAt(SafeWriteStep::beforeRename, SafeWriteHookAnswer::fail, "SaveData0", c.error);
        else setSaveFreeDiskBytes(onlyTheSaveFolderFull);
        // Slot 7's save is kept in memory; slot 8's passes the bound.
        saveValue(7, 70);
        takeFinishedSaveWrites(true);
        setCachedSaveByteLimit(1);
        saveValue(8, 80);
        takeFinishedSaveWrites(true);
        setCachedSaveByteLimit(0);
        setSaveFreeDiskBytes(nullptr);
      }
      if (where == Where::writerAtTheEnd) {
        screenState.sceneState = -1;
        finishSaveWritesForShutdown();
        screenState.sceneState = 1;
        EXPECT_TRUE(reports().empty());
        std::ifstream in(log, std::ios::binary);
        const std::string logged{std::istreambuf_iterator<char>(in), {}};
        EXPECT_NE(logged.find(c.line + "\r\n" + path(7) + "\r\n"), std::string::npos) << logged;
        EXPECT_NE(logged.find(givenUpText(c.cause) + "\r\n" + path(8) + "\r\n"), std::string::npos) << logged;
      } else {
        reportFinishedSaveWrites();
        ASSERT_EQ(reports().size(), 2u);
        EXPECT_EQ(reports()[0].line1, c.line);
        EXPECT_EQ(reports()[0].line2, path(7));
        EXPECT_EQ(reports()[1].line1, givenUpText(c.cause));
        EXPECT_EQ(reports()[1].line2, path(8));
      }
      EXPECT_EQ(readSaveVariable(saveManager, 7, 2000005, kDefaultSavePrefix), 70);
      if (c.error == 0) {
        ASSERT_FALSE(asked.empty());
        for (const std::string& folder : asked) EXPECT_TRUE(fs::equivalent(folder, fullFolder)) << folder;
      }
    }
  }
  setSaveWritesInBackground(true);
  reports().clear();
}

// A value written into a slot with no save yet makes its file at once; a
// file where the save folder should be stops that, and the report says so
// in the system's words rather than blaming the permissions.
TEST_F(SaveWritesTest, ASaveFileThatCannotBeMadeSaysWhy) {
  ASSERT_TRUE(std::ofstream(folder_ / "Save").good());
  kitForgetPathCache();
  writeSaveVariable(saveManager, 9, 2000005, 1, kDefaultSavePrefix);
  ASSERT_FALSE(reports().empty());
  EXPECT_EQ(reports()[0].line1, failureText(ENOTDIR));
  EXPECT_EQ(reports()[0].line2, path(9));
  saveManager = SaveManager();
  fs::remove(folder_ / "Save");
  reports().clear();
}

// Texts of a save on its way to the disk hold their room until it lands:
// a live text that needs the room waits for the write, then takes it.
TEST_F(SaveWritesTest, ALiveTextWaitsForTheRoomOfASaveOnItsWay) {
  constexpr int64_t kQuarterMiB = int64_t{1} << 18;
  const std::string text(static_cast<size_t>(kQuarterMiB), 'q');
  setHeldTextByteLimit(4 * kQuarterMiB + kQuarterMiB / 2);
  variableStore.stringVariables.assign(3, "");
  variableStore.writeLocationString(3000000, nullptr, text);
  variableStore.writeLocationString(3000001, nullptr, text);
  ASSERT_FALSE(takeHeldTextRefusal());
  SafeWriteProbe::Scope scope(probe_);
  probe_.closeGate();
  ASSERT_TRUE(saveToSlot(1, kDefaultSavePrefix));
  std::thread disk = probe_.openGateAfter(30ms);
  variableStore.writeLocationString(3000002, nullptr, text);
  disk.join();
  EXPECT_FALSE(takeHeldTextRefusal()) << "the save's texts still took the room once the disk held them";
  EXPECT_TRUE(variableStore.stringVariables[2] == text);
  EXPECT_TRUE(readSaveString(saveManager, 1, 3000001, kDefaultSavePrefix) == text);
  setHeldTextByteLimit(0);
  EXPECT_TRUE(reports().empty());
}

// A save the disk refused is not dropped from the cache however full it
// is of saves the disk holds: the cache is the only place that still holds
// it. One the disk took is dropped.
TEST_F(SaveWritesTest, ASaveTheDiskRefusedStaysInTheCache) {
  SafeWriteProbe::Scope scope(probe_);
  probe_.stopAt(SafeWriteStep::beforeRename, SafeWriteHookAnswer::fail, "SaveData02");
  holdOneSaveAndAHalf();
  ASSERT_TRUE(saveValue(2, 52));
  settleAllSaveWrites();
  ASSERT_TRUE(saveValue(3, 53));
  settleAllSaveWrites();
  ASSERT_TRUE(saveValue(4, 54));
  EXPECT_EQ(saveManager.snapshots.count(path(2)), 1u);
  EXPECT_EQ(saveManager.snapshots.count(path(3)), 0u);
  settleAllSaveWrites();
  setCachedSaveByteLimit(0);
}

TEST_F(SaveWritesTest, TheEndOfTheProgramWaitsForTheLastSave) {
  SafeWriteProbe::Scope scope(probe_);
  probe_.closeGate();
  ASSERT_TRUE(saveValue(4, 77));
  std::thread disk = probe_.openGateAfter(50ms);
  finishSaveWritesForShutdown();
  EXPECT_EQ(kitQueuedWriteCount(), 0u);
  disk.join();
  // Read past the file layer, which would wait by itself.
  std::ifstream in(path(4), std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  EXPECT_GT(bytes.size(), 30u);
  EXPECT_EQ(savedValue(4), 77);
}

// After a close the end waits at most for the write under way and the
// saves that fit the queue beside it. A save too large for the queue waits
// in its save command for the write before it; a close seen after that
// wait leaves it unwritten, named in the error log with the close as its
// cause. The close is seen there even when the scripts' own check does not
// look (without a ticker it looks only now and then).
TEST_F(SaveWritesTest, AfterACloseTheEndWaitsOnlyForTheWriteUnderWayAndWhatFitsTheQueue) {
  enum class Close { none, seenByTheScripts, askedOfTheWindowOnly };
  struct Case {
    const char* name;
    size_t queueBytes;  // 0: the program's own bound
    Close close;
    bool secondWritten;
  };
  const Case cases[] = {
      {"larger than the queue, closing", 1, Close::seenByTheScripts, false},
      {"larger than the queue, closing unseen by the scripts", 1, Close::askedOfTheWindowOnly, false},
      {"larger than the queue, not closing", 1, Close::none, true},
      {"fits the queue, closing", 0, Close::seenByTheScripts, true},
  };
  static bool closing = false;
  const LongWorkStopCheck before = setLongWorkStopCheck([] { return closing; });
  const fs::path log = folder_ / "Game_ErrorLog.txt";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(path(1));
    fs::remove(path(2));
    fs::remove(log);
    kitForgetPathCache();
    saveManager = SaveManager();
    kitSetQueuedWriteByteLimit(c.queueBytes);
    if (c.close == Close::askedOfTheWindowOnly) {
      kitSetScreenMode(320, 240, 32, 60);
      ASSERT_EQ(kitInit(), 0);
    }
    {
      SafeWriteProbe probe;
      SafeWriteProbe::Scope scope(probe);
      probe.closeGate();
      ASSERT_TRUE(saveValue(1, 61));
      closing = c.close == Close::seenByTheScripts;
      if (closing) kitRaiseAttention();
      if (c.close == Close::askedOfTheWindowOnly) kitRequestClose();
      std::thread disk = probe.openGateAfter(50ms);
      EXPECT_EQ(saveValue(2, 62), c.secondWritten);
      disk.join();
      screenState.sceneState = -1;
      finishSaveWritesForShutdown();
      screenState.sceneState = 1;
      closing = false;
    }
    if (c.close == Close::askedOfTheWindowOnly) {
      kitIsCloseRequested(1);
      kitEnd();
    }
    kitSetQueuedWriteByteLimit(0);
    EXPECT_FALSE(fileBytes(path(1)).empty()) << "the write under way did not finish";
    EXPECT_EQ(fs::exists(path(2)), c.secondWritten);
    std::ifstream in(log, std::ios::binary);
    const std::string logged{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(logged.find("SaveData02.sav") != std::string::npos, !c.secondWritten) << logged;
    EXPECT_EQ(logged.find(closingText()) != std::string::npos, !c.secondWritten) << logged;
    EXPECT_EQ(logged.find(failureText()), std::string::npos) << "the disk refused nothing: " << logged;
  }
  setLongWorkStopCheck(before);
  kitClearAttention();
  EXPECT_TRUE(reports().empty());
}

TEST_F(SaveWritesTest, AFailureAtTheEndOfTheProgramGoesToTheErrorLog) {
  SafeWriteProbe::Scope scope(probe_);
  probe_.stopAt(SafeWriteStep::beforeSync, SafeWriteHookAnswer::fail, "SaveData05");
  ASSERT_TRUE(saveValue(5, 1));
  screenState.sceneState = -1;
  finishSaveWritesForShutdown();
  std::ifstream in(folder_ / "Game_ErrorLog.txt", std::ios::binary);
  const std::string log{std::istreambuf_iterator<char>(in), {}};
  EXPECT_NE(log.find(failureText()), std::string::npos) << log;
  EXPECT_NE(log.find("SaveData05.sav"), std::string::npos) << log;
}

// A second signal while the end waits for a slow write lets that write
// finish whole, begins none of the saves behind it (each named in the log
// as not saved) and ends the process then; a third one ends it at once,
// with the write left as a killed process leaves it. Run in a fresh
// process, which the signals end; the slot's old save is made here first.
namespace signal_end {
std::atomic<bool> slowWriteBegun{false};
std::atomic<bool> signalsSent{false};
std::atomic<int> holdAfterSignalsMs{0};
SafeWriteHookAnswer slowWriteOfSlot1(SafeWriteStep step, const std::string& target) {
  if (step != SafeWriteStep::beforeSync || target.find("SaveData01") == std::string::npos) return SafeWriteHookAnswer::goOn;
  slowWriteBegun.store(true);
  waitUntil(30, [] { return signalsSent.load(); });
  std::this_thread::sleep_for(std::chrono::milliseconds(holdAfterSignalsMs.load()));
  return SafeWriteHookAnswer::goOn;
}
}  // namespace signal_end

TEST_F(SaveWritesTest, ASecondSignalAtTheEndKeepsTheSaveUnderWayAndAThirdEndsAtOnce) {
  constexpr const char* kFolderVariable = "KOVA_SIGNAL_END_FOLDER";
  constexpr const char* kSignalsVariable = "KOVA_SIGNAL_END_SIGNALS";
  if (inFreshProcess()) {
    using namespace signal_end;
    useFolderOfStartingTest(kFolderVariable);
    const int signals = std::atoi(std::getenv(kSignalsVariable));
    holdAfterSignalsMs.store(signals == 2 ? 300 : 20000);
    kitInstallSignalHandlers();
    kitSetSafeWriteHook(slowWriteOfSlot1);
    ASSERT_TRUE(saveValue(1, 200));
    ASSERT_TRUE(saveValue(2, 300));
    std::raise(SIGINT);
    ASSERT_TRUE(kitCloseAsked(0));
    std::thread sender([signals] {
      waitUntil(30, [] { return slowWriteBegun.load() && kitSignalMode() == KitSignalMode::afterWriteUnderWay; });
      ::kill(::getpid(), SIGINT);
      // One at a time: a signal sent while the same one is pending is lost.
      waitUntil(30, [] { return kitSignalEndAsked(); });
      if (signals == 3) ::kill(::getpid(), SIGTERM);
      signalsSent.store(true);
    });
    sender.detach();
    screenState.sceneState = -1;
    finishSaveWritesForShutdown();
    std::printf("the end went on after the signals\n");
    std::fflush(stdout);
    ::_exit(9);
  }
  struct Case {
    int signals;
    int32_t slot1;  // what the slot holds after the end
  } cases[] = {{2, 200}, {3, 100}};
  const fs::path log = folder_ / "Game_ErrorLog.txt";
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.signals << " signals");
    fs::remove(path(2));
    fs::remove(log);
    ASSERT_TRUE(saveValue(1, 100));
    settleAllSaveWrites();
    ::setenv(kFolderVariable, folder_.c_str(), 1);
    ::setenv(kSignalsVariable, std::to_string(c.signals).c_str(), 1);
    const FreshProcessEnd end = runInFreshProcess(::testing::TempDir() + "signal_end_writes.txt");
    ::unsetenv(kFolderVariable);
    ::unsetenv(kSignalsVariable);
    kitForgetPathCache();
    ASSERT_FALSE(end.hung) << end.output;
    EXPECT_TRUE(exitedWith(end.status, kKitSignalExitStatus))
        << end.output;
    EXPECT_EQ(end.output.find("the end went on"), std::string::npos) << end.output;
    EXPECT_EQ(savedValue(1), c.slot1);
    EXPECT_FALSE(fs::exists(path(2))) << "a save behind the write under way was begun";
    if (c.signals == 2) {
      expectNoSaveTemporary();
      expectTheSaveBehindNamed(log);
    }
  }
}

// From the first signal on, wherever the main thread is, a second one lets
// the save under way finish whole, begins none behind it (each named in
// the log as not saved, with the frame's place) and ends the process; a
// third ends it at once and takes the cut write's temporary with it. A
// main thread held elsewhere does not keep the process going past the
// write. Run in a fresh process, which the signals end; the slot's old save
// is made here first.
TEST_F(SaveWritesTest, ASecondSignalFromTheFirstOnNeverCutsASave) {
  constexpr const char* kFolderVariable = "KOVA_SIGNAL_RUN_FOLDER";
  constexpr const char* kRowVariable = "KOVA_SIGNAL_RUN_ROW";
  enum class Main { waitsForRoom, inAFrame, heldElsewhere };
  struct Case {
    const char* what;
    Main main;
    int signals;
    int32_t slot1;  // what the slot holds after the end
    bool named;     // the save behind is named in the log
  };
  const Case cases[] = {
      {"waiting for room behind the write", Main::waitsForRoom, 2, 200, true},
      {"in a frame, saving after the signal", Main::inAFrame, 2, 200, true},
      {"held elsewhere after the signal", Main::heldElsewhere, 2, 200, false},
      {"waiting for room, a third signal", Main::waitsForRoom, 3, 100, false},
  };
  if (inFreshProcess()) {
    using namespace signal_end;
    useFolderOfStartingTest(kFolderVariable);
    const Case& c = cases[std::atoi(std::getenv(kRowVariable))];
    holdAfterSignalsMs.store(c.signals == 2 ? 300 : 20000);
    kitInstallSignalHandlers();
    kitSetSafeWriteHook(slowWriteOfSlot1);
    // The second save waits for room behind the first.
    if (c.main == Main::waitsForRoom) kitSetQueuedWriteByteLimit(1);
    ASSERT_TRUE(saveValue(1, 200));
    std::raise(SIGINT);
    ASSERT_TRUE(kitCloseAsked(0));
    const int signals = c.signals;
    std::thread sender([signals] {
      waitUntil(30, [] { return slowWriteBegun.load(); });
      ::kill(::getpid(), SIGINT);
      // One at a time: a signal sent while the same one is pending is lost.
      waitUntil(30, [] { return kitSignalEndAsked(); });
      if (signals == 3) ::kill(::getpid(), SIGTERM);
      signalsSent.store(true);
    });
    sender.detach();
    if (c.main != Main::waitsForRoom) waitUntil(30, [] { return kitSignalEndAsked(); });
    if (c.main == Main::heldElsewhere) std::this_thread::sleep_for(std::chrono::seconds(40));
    EXPECT_EQ(saveValue(2, 300), c.main == Main::inAFrame);
    screenState.sceneState = -1;
    finishSaveWritesForShutdown();
    std::printf("the end went on after the signals\n");
    std::fflush(stdout);
    ::_exit(9);
  }
  const fs::path log = folder_ / "Game_ErrorLog.txt";
  for (size_t row = 0; row < std::size(cases); ++row) {
    const Case& c = cases[row];
    SCOPED_TRACE(c.what);
    fs::remove(path(2));
    fs::remove(log);
    ASSERT_TRUE(saveValue(1, 100));
    settleAllSaveWrites();
    ::setenv(kFolderVariable, folder_.c_str(), 1);
    ::setenv(kRowVariable, std::to_string(row).c_str(), 1);
    const FreshProcessEnd end = runInFreshProcess(::testing::TempDir() + "signal_run_writes.txt");
    ::unsetenv(kFolderVariable);
    ::unsetenv(kRowVariable);
    kitForgetPathCache();
    ASSERT_FALSE(end.hung) << end.output;
    EXPECT_TRUE(exitedWith(end.status, kKitSignalExitStatus)) << end.output;
    EXPECT_EQ(end.output.find("the end went on"), std::string::npos) << end.output;
    EXPECT_EQ(savedValue(1), c.slot1);
    EXPECT_FALSE(fs::exists(path(2))) << "a save behind the write under way was begun";
    expectNoSaveTemporary();
    if (c.named) {
      expectTheSaveBehindNamed(log);
    }
  }
}

}  // namespace
