// Closing the window, SIGINT and SIGTERM end the player while a script
// holds the frame with slow steps, as a close ends it between frames.

#include <SDL.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <utility>

#include "app/frame_loop.h"
#include "builder/event_writer.h"
#include "child_process.h"
#include "data/common_events.h"
#include "interpreter/command_dispatcher.h"
#include "interpreter/script_codes.h"
#include "platform/attention.h"
#include "platform/thread_start.h"
#include "platform/window.h"
#include "player_run_fixture.h"

namespace {

enum class CloseBy { sigint, sigterm, closeButton };

// A command of our own: 100 ms on the test clock a step; on its third run
// the player is told to close.
constexpr int32_t kCommandThatCloses = 77'002;
constexpr int kClosingCall = 3;
constexpr int64_t kClosingStepMs = 100;

struct ClosingCommandState {
  KitManualClock* clock = nullptr;
  CloseBy by = CloseBy::sigint;
  int calls = 0;
  bool raiseAsTheTicker = true;
};
ClosingCommandState closing;

bool runCommandThatCloses(EventInterpreter&) {
  ++closing.calls;
  closing.clock->advanceMs(kClosingStepMs);
  if (closing.calls == kClosingCall) {
    switch (closing.by) {
      case CloseBy::sigint: std::raise(SIGINT); break;
      case CloseBy::sigterm: std::raise(SIGTERM); break;
      case CloseBy::closeButton: {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = SDL_WINDOWEVENT_CLOSE;
        event.window.windowID = SDL_GetWindowID(reinterpret_cast<SDL_Window*>(kitGetMainWindow()));
        SDL_PushEvent(&event);
        break;
      }
    }
  }
  // As the ticker would while a step runs this long.
  if (closing.raiseAsTheTicker) kitRaiseAttention();
  return true;
}

// An auto-start common event that repeats `step` (at indent 1) for ever.
CommonEvent endlessAutoStart(EventCommand step) {
  CommonEvent event;
  event.name = "Endless";
  event.startCondition = 0x21;  // starts by itself while variable 0 = 0
  event.conditionCode = 2'000'000;
  event.conditionValue = 0;
  event.commands = {makeCommand(script::kLoop), std::move(step), makeCommand(script::kLoopEnd),
                    makeCommand(kEndOfListCode)};
  return event;
}

class CloseDuringScriptTest : public PlayerRunTest {
 protected:
  void SetUp() override {
    PlayerRunTest::SetUp();
    ASSERT_EQ(registeredHandler(kCommandThatCloses), nullptr);
    registerCommand(kCommandThatCloses, runCommandThatCloses, CommandOutcome::next);
  }
  void TearDown() override {
    registerCommand(kCommandThatCloses, nullptr, CommandOutcome::next);
    kitClearAttention();
    PlayerRunTest::TearDown();
  }
};

TEST_F(CloseDuringScriptTest, EndsThePlayerAtTheNextStepAsACloseDoes) {
  for (const CloseBy by : {CloseBy::sigint, CloseBy::sigterm, CloseBy::closeButton}) {
    const int kase = static_cast<int>(by);
    writeGame();
    writeCommonEvents({endlessAutoStart(makeCommand(kCommandThatCloses, {}, 1))});
    closing = ClosingCommandState{&manualClock_, by, 0};
    manualClock_ = KitManualClock(1'000'000);
    ASSERT_EQ(run({}, 30), 0) << kase << messages_;
    EXPECT_EQ(closing.calls, kClosingCall) << kase;
    EXPECT_EQ(framesRun(), 1) << kase;
    EXPECT_EQ(readIni().rfind("Start=0\r\n", 0), 0u) << kase << " ended by the shutdown: " << readIni();
  }
}

// Without a thread for the ticker (the system gave none) the scripts look
// for a close themselves, and a close still ends the player within a second
// of the script's own time, however slow its steps. Run in a fresh process,
// whose ticker has not started yet.
TEST_F(CloseDuringScriptTest, WithoutATickerACloseStillEndsThePlayerWithinASecond) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        kitRefuseThreadStarts("ticker", 1'000'000);
        writeGame();
        writeCommonEvents({endlessAutoStart(makeCommand(kCommandThatCloses, {}, 1))});
        closing = ClosingCommandState();
        closing.clock = &manualClock_;
        closing.by = CloseBy::closeButton;
        closing.raiseAsTheTicker = false;
        manualClock_ = KitManualClock(1'000'000);
        const int status = run({}, 30);
        const int64_t ranOnMs = (closing.calls - kClosingCall) * kClosingStepMs;
        const bool sound = status == 0 && !kitHasAttentionTicker() && closing.calls >= kClosingCall &&
                           ranOnMs < 1000 && framesRun() == 1;
        std::exit(sound ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// The same for the real program, whose script writes a file again and again
// (each write synced), as long as the signal takes to end it.
std::string playerProgram() {
  std::error_code ignored;
  return (std::filesystem::read_symlink("/proc/self/exe", ignored).parent_path() / "Game").string();
}

// The player started in the game folder with its output silenced. The
// system fontconfig loses 288 bytes at its first load, which the test
// program excuses for itself; a sanitized player would report them as it
// ends and change the status these tests read.
pid_t startQuietPlayer(const std::string& program, const std::string& folder, bool headless) {
  const pid_t child = ::fork();
  if (child != 0) return child;
  const int quiet = ::open("/dev/null", O_WRONLY);
  ::dup2(quiet, 1);
  ::dup2(quiet, 2);
  const char* sanitizer = std::getenv("ASAN_OPTIONS");
  const std::string options = std::string(sanitizer ? sanitizer : "") + ":detect_leaks=0";
  ::setenv("ASAN_OPTIONS", options.c_str(), 1);
  if (headless) {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::unsetenv("KOVA_EXIT_AFTER_FIRST_FRAME");
  }
  if (::chdir(folder.c_str()) == 0) ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
  ::_exit(127);
}

constexpr int32_t kStringOperation = 122;
constexpr int32_t kWriteFileFromLiteral = 6 << 8;  // string 1's text into the file the literal names

TEST_F(PlayerRunTest, TheProgramEndsSoonAfterASignalWhileAScriptWritesFilesForEver) {
  const std::string program = playerProgram();
  ASSERT_TRUE(std::filesystem::exists(program)) << program;
  writeGame();
  writeCommonEvents(
      {endlessAutoStart(makeCommand(kStringOperation, {3'000'001, kWriteFileFromLiteral, 0}, 1, {"written.txt"}))});
  const std::string written = folder_ + "written.txt";

  for (const int signal : {SIGINT, SIGTERM}) {
    std::filesystem::remove(written);
    const pid_t child = startQuietPlayer(program, folder_, false);
    ASSERT_GE(child, 0);
    int status = 0;
    const bool scriptRuns = waitUntil(30, [&] { return std::filesystem::exists(written); });
    if (scriptRuns) {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      ::kill(child, signal);
    }
    const bool endedInTime = endsWithin(child, scriptRuns ? 5 : 0, status) && scriptRuns;
    EXPECT_TRUE(scriptRuns) << signal;
    EXPECT_TRUE(endedInTime) << "signal " << signal;
    if (endedInTime) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << signal << " status " << status;
    }
  }
}

// Without a display a report has no one to answer it: the game goes on
// past it, and a signal ends the player soon after. The script reports once
// (a map event's self variable written from a common event), then writes a
// file for ever.
TEST_F(PlayerRunTest, WithoutADisplayAReportDoesNotHoldTheProgram) {
  const std::string program = playerProgram();
  ASSERT_TRUE(std::filesystem::exists(program)) << program;
  writeGame();
  CommonEvent event = endlessAutoStart(makeCommand(kStringOperation, {3'000'001, kWriteFileFromLiteral, 0}, 1,
                                                   {"written.txt"}));
  constexpr int32_t kVariableOperation = 121;
  constexpr int32_t kMapEventSelfVariable = 1'100'000;
  CommandList commands = event.commands.list();
  commands.insert(commands.begin(), makeCommand(kVariableOperation, {kMapEventSelfVariable, 1, 0, 0}));
  event.commands = std::move(commands);
  writeCommonEvents({event});
  const std::string written = folder_ + "written.txt";
  const std::string errorLog = folder_ + "Game_ErrorLog.txt";

  for (const int signal : {SIGINT, SIGTERM}) {
    std::filesystem::remove(written);
    std::filesystem::remove(errorLog);
    const pid_t child = startQuietPlayer(program, folder_, true);
    ASSERT_GE(child, 0);
    int status = 0;
    const bool reported = waitUntil(30, [&] {
      std::error_code ignored;
      return std::filesystem::file_size(errorLog, ignored) > 0 && !ignored;
    });
    const bool wentOn = reported && waitUntil(10, [&] { return std::filesystem::exists(written); });
    if (reported) ::kill(child, signal);
    const bool endedInTime = endsWithin(child, reported ? 5 : 0, status) && reported;
    EXPECT_TRUE(reported) << signal;
    EXPECT_TRUE(wentOn) << "signal " << signal;
    EXPECT_TRUE(endedInTime) << "signal " << signal;
    if (endedInTime) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << signal << " status " << status;
    }
  }
}

}  // namespace
