// Signals that end a start at once while "Game.ini" holds the mark of a
// start under way leave the file as it was before the start marked it, so
// the next start does not show a failed start that never was.

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>

#include "app/game_ini_file.h"
#include "app/shutdown.h"
#include "core/exit_status.h"
#include "core/globals.h"
#include "platform/end_signals.h"
#include "platform/files.h"
#include "fresh_process.h"
#include "player_run_fixture.h"

namespace {

class SignalEndStartTest : public PlayerRunTest {};

constexpr const char* kFolderVariable = "KOVA_SIGNAL_START_FOLDER";
constexpr const char* kSignalsVariable = "KOVA_SIGNAL_START_SIGNALS";

std::atomic<int> signalsToSend{0};

// The signals come on the start's own thread the moment the mark is in
// place: the first write of "Game.ini" in a start is the mark.
SafeWriteHookAnswer signalsOnceMarked(SafeWriteStep step, const std::string& target) {
  if (step != SafeWriteStep::renamed || target.size() < 9 || target.compare(target.size() - 9, 9, "/Game.ini") != 0)
    return SafeWriteHookAnswer::goOn;
  const int signals = signalsToSend.exchange(0);
  for (int i = 0; i < signals; ++i) std::raise(i == 2 ? SIGTERM : SIGINT);
  return SafeWriteHookAnswer::goOn;
}

TEST_F(SignalEndStartTest, SignalsAfterTheMarkLeaveGameIniAsItWas) {
  if (inFreshProcess()) {
    folder_ = std::string(std::getenv(kFolderVariable)) + "/";
    signalsToSend.store(std::atoi(std::getenv(kSignalsVariable)));
    kitSetSafeWriteHook(signalsOnceMarked);
    run({}, 3);
    std::printf("the start went on after the signals\n");
    std::fflush(stdout);
    ::_exit(9);
  }
  // Settings of the player's own, in an order and with a line the player
  // would not write itself.
  const std::string earlier = "; kept by hand\r\nWindowModeFlag=1\r\nStart=0\r\nFrameSkip=1\r\n";
  struct Case {
    const char* what;
    bool fileBefore;
    int signals;
  } cases[] = {
      {"two signals", true, 2},
      {"two signals, no file before", false, 2},
      {"three signals", true, 3},
  };
  writeGame();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(folder_ + "Game.ini");
    if (c.fileBefore) writeIni(earlier);
    ::setenv(kFolderVariable, folder_.c_str(), 1);
    ::setenv(kSignalsVariable, std::to_string(c.signals).c_str(), 1);
    const FreshProcessEnd end = runInFreshProcess(::testing::TempDir() + "signal_end_start.txt");
    ::unsetenv(kFolderVariable);
    ::unsetenv(kSignalsVariable);
    ASSERT_FALSE(end.hung) << end.output;
    EXPECT_TRUE(exitedWith(end.status, kKitSignalExitStatus))
        << end.output;
    EXPECT_EQ(end.output.find("the start went on"), std::string::npos) << end.output;
    EXPECT_EQ(std::filesystem::exists(folder_ + "Game.ini"), c.fileBefore);
    if (c.fileBefore) {
      EXPECT_EQ(readIni(), earlier);
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
      EXPECT_EQ(entry.path().filename().string().find(".saving-"), std::string::npos) << entry.path();
    }
  }
}

// Around the end's write of "Game.ini" (Start=0), once the start has marked
// it: a second signal during that write leaves the end's file, not the one
// kept from before the start; a file the user saved after the mark stays
// through an end at once; memory that runs out in that write, after a second
// signal, ends with the out-of-memory status and leaves no temporary.
enum class AroundTheEnd { twoSignalsAtTheEndsRename, theUsersFileThenTwoSignals, memoryRunsOutAfterTwoSignals };

constexpr const char* kAroundVariable = "KOVA_SIGNAL_END_AROUND";

std::atomic<int> aroundTheEnd{0};

bool isGameIni(const std::string& target) {
  return target.size() >= 9 && target.compare(target.size() - 9, 9, "/Game.ini") == 0;
}

// Only the end's write (the second of the file) is touched.
SafeWriteHookAnswer signalsInTheEndsWrite(SafeWriteStep step, const std::string& target) {
  static int gameIniWrites = 0;
  if (!isGameIni(target) || step != SafeWriteStep::written || ++gameIniWrites != 2) {
    if (isGameIni(target) && step == SafeWriteStep::renamed && gameIniWrites == 2 &&
        static_cast<AroundTheEnd>(aroundTheEnd.load()) == AroundTheEnd::twoSignalsAtTheEndsRename) {
      std::raise(SIGINT);
      std::raise(SIGINT);
    }
    return SafeWriteHookAnswer::goOn;
  }
  if (static_cast<AroundTheEnd>(aroundTheEnd.load()) == AroundTheEnd::memoryRunsOutAfterTwoSignals) {
    std::raise(SIGINT);  // the second: the first asked for the end
    throw std::bad_alloc();
  }
  return SafeWriteHookAnswer::goOn;
}

TEST_F(SignalEndStartTest, TheEndsGameIniAndTheUsersOwnAreNeverPutBackOver) {
  const std::string endsFile = "; kept by hand\r\nWindowModeFlag=1\r\nStart=0\r\nFrameSkip=1\r\n";
  const std::string usersFile = "SoftModeFlag=1\r\n";
  if (inFreshProcess()) {
    exeFolder = std::string(std::getenv(kFolderVariable)) + "/";
    const auto around = static_cast<AroundTheEnd>(std::atoi(std::getenv(kAroundVariable)));
    aroundTheEnd.store(static_cast<int>(around));
    kitInstallSignalHandlers();
    readGameIni(nullptr, nullptr, nullptr, nullptr, nullptr);
    kitSetSafeWriteHook(signalsInTheEndsWrite);
    ASSERT_TRUE(writeGameIni(1, 0));
    switch (around) {
      case AroundTheEnd::twoSignalsAtTheEndsRename: writeGameIni(0, 0); break;
      case AroundTheEnd::theUsersFileThenTwoSignals:
        std::ofstream(exeFolder + "Game.ini.new", std::ios::binary) << usersFile;
        ASSERT_EQ(std::rename((exeFolder + "Game.ini.new").c_str(), (exeFolder + "Game.ini").c_str()), 0);
        std::raise(SIGINT);
        std::raise(SIGINT);
        break;
      case AroundTheEnd::memoryRunsOutAfterTwoSignals:
        std::raise(SIGINT);
        // Ended with the status the end gives, without exit handlers.
        setProgramEndCatcher(true);
        try {
          shutDown(kExitNormal);
        } catch (const ProgramEnded& ended) {
          ::_exit(ended.exitCode);
        }
        break;
    }
    std::printf("the program went on after the signals\n");
    std::fflush(stdout);
    ::_exit(9);
  }
  struct Case {
    const char* what;
    AroundTheEnd around;
    int status;
    std::string left;  // the file's text afterwards; empty: the end's own
  } cases[] = {
      {"two signals at the end's rename", AroundTheEnd::twoSignalsAtTheEndsRename, kKitSignalExitStatus, ""},
      {"the user's file, then two signals", AroundTheEnd::theUsersFileThenTwoSignals, kKitSignalExitStatus, usersFile},
      {"memory runs out in the end's write after two signals", AroundTheEnd::memoryRunsOutAfterTwoSignals,
       kExitOutOfMemory, "Start=1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directory(folder_);
    writeIni(endsFile);
    ::setenv(kFolderVariable, folder_.c_str(), 1);
    ::setenv(kAroundVariable, std::to_string(static_cast<int>(c.around)).c_str(), 1);
    const FreshProcessEnd end = runInFreshProcess(::testing::TempDir() + "signal_end_around.txt");
    ::unsetenv(kFolderVariable);
    ::unsetenv(kAroundVariable);
    ASSERT_FALSE(end.hung) << end.output;
    EXPECT_TRUE(exitedWith(end.status, c.status)) << end.output;
    EXPECT_EQ(end.output.find("went on"), std::string::npos) << end.output;
    const std::string left = readIni();
    if (c.left.empty()) {
      // Written by the end: its settings, and no start under way.
      EXPECT_NE(left.find("WindowModeFlag=1"), std::string::npos) << left;
      EXPECT_NE(left.find("Start=0"), std::string::npos) << left;
      EXPECT_EQ(left.find("kept by hand"), std::string::npos) << left;
    } else if (c.left == usersFile) {
      EXPECT_EQ(left, usersFile);
    } else {
      EXPECT_NE(left.find(c.left), std::string::npos) << left;
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
      EXPECT_EQ(entry.path().filename().string().find(".saving-"), std::string::npos) << entry.path();
    }
  }
}

}  // namespace
