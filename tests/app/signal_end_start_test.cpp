// Signals that end a start at once while "Game.ini" holds the mark of a
// start under way leave the file as it was before the start marked it, so
// the next start does not show a failed start that never was.

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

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

}  // namespace
