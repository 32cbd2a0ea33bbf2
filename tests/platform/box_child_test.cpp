// A message box's process ends with the program: a termination signal while
// the box is up ends both, and a program killed outright takes its box
// along. The library's box is played by a stand-in that forks and waits as
// the library does; a "player" process runs it, so the signals never reach
// the test program.

#include "platform/box_child.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>
#include <vector>

namespace {

volatile sig_atomic_t playerCloseRequested = 0;
extern "C" void requestPlayerClose(int) { playerCloseRequested = 1; }

// Forks the box's process, which reports its number and then waits for
// ever, and waits for it as the library does: through interruptions.
int standInBox(int reportFd) {
  const pid_t box = fork();
  if (box == 0) {
    const pid_t self = getpid();
    (void)!write(reportFd, &self, sizeof self);
    for (;;) pause();
  }
  int status = 0;
  while (waitpid(box, &status, 0) == -1 && errno == EINTR) {
  }
  return 0;
}

// As the library does where the desktop's dialog program is installed:
// when its first box's process dies, it forks a second one with the same
// message and waits for that in turn.
int standInBoxWithFallback(int reportFd) {
  for (int box = 0; box < 2; ++box) standInBox(reportFd);
  return 0;
}

enum class PlayerSignals { CloseRequest, Default };

// Forks a "player" that shows `box` through kitRunBoxInTiedChild with the
// given handlers for SIGINT and SIGTERM; its box processes report their
// numbers on `report`, whose read end the caller keeps.
pid_t startPlayer(PlayerSignals handlers, int report[2], int (*box)(int)) {
  const pid_t player = fork();
  if (player == 0) {
    close(report[0]);
    struct sigaction action {};
    action.sa_handler = handlers == PlayerSignals::CloseRequest ? requestPlayerClose : SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    kitRunBoxInTiedChild([&] { return box(report[1]); });
    _exit(playerCloseRequested ? 0 : 3);
  }
  close(report[1]);
  return player;
}

// Reaps `pid` within a generous bound; false when it is still running then.
bool reapedInTime(pid_t pid, int* status) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < end) {
    const pid_t r = waitpid(pid, status, WNOHANG);
    if (r == pid) return true;
    // Not ours: the player reaped it itself.
    if (r == -1 && errno == ECHILD) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

TEST(BoxChildTest, ASignalEndsTheProgramAndItsBoxTogether) {
  struct Case {
    int signal;
    PlayerSignals handlers;
  } const cases[] = {
      {SIGTERM, PlayerSignals::CloseRequest},
      {SIGINT, PlayerSignals::CloseRequest},
      {SIGTERM, PlayerSignals::Default},
      {SIGINT, PlayerSignals::Default},
      {SIGKILL, PlayerSignals::CloseRequest},
  };
  // Boxes orphaned by a dying player come to us, so we can see them end.
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "signal " << c.signal << ", close request " << (c.handlers == PlayerSignals::CloseRequest));
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t player = startPlayer(c.handlers, report, standInBox);
    ASSERT_GE(player, 0);
    pid_t box = 0;
    ASSERT_EQ(read(report[0], &box, sizeof box), static_cast<ssize_t>(sizeof box));
    close(report[0]);
    ASSERT_EQ(kill(player, c.signal), 0);

    int status = 0;
    const bool playerEnded = reapedInTime(player, &status);
    if (!playerEnded) kill(player, SIGKILL), waitpid(player, &status, 0);
    EXPECT_TRUE(playerEnded);
    if (playerEnded && c.signal != SIGKILL && c.handlers == PlayerSignals::CloseRequest) {
      // The program's own handler got the signal after the box was gone.
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    } else if (playerEnded) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
    }
    const bool boxEnded = reapedInTime(box, &status);
    if (!boxEnded) kill(box, SIGKILL), waitpid(box, &status, 0);
    EXPECT_TRUE(boxEnded);
  }
  prctl(PR_SET_CHILD_SUBREAPER, 0);
}

// True once every process holding the write end of `fd`'s pipe has ended
// (end of file), within a generous bound; collects the box numbers read.
bool pipeClosedInTime(int fd, std::vector<pid_t>* boxes) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < end) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    pid_t box = 0;
    const ssize_t n = read(fd, &box, sizeof box);
    if (n == 0) return true;
    if (n == static_cast<ssize_t>(sizeof box)) boxes->push_back(box);
  }
  return false;
}

TEST(BoxChildTest, ASignalEndsTheBoxThatTheLibraryTriesNext) {
  struct Case {
    int signal;
    PlayerSignals handlers;
  } const cases[] = {
      {SIGTERM, PlayerSignals::CloseRequest},
      {SIGINT, PlayerSignals::CloseRequest},
      {SIGTERM, PlayerSignals::Default},
  };
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "signal " << c.signal << ", close request " << (c.handlers == PlayerSignals::CloseRequest));
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t player = startPlayer(c.handlers, report, standInBoxWithFallback);
    ASSERT_GE(player, 0);
    std::vector<pid_t> boxes(1);
    ASSERT_EQ(read(report[0], &boxes[0], sizeof(pid_t)), static_cast<ssize_t>(sizeof(pid_t)));
    ASSERT_EQ(kill(player, c.signal), 0);

    int status = 0;
    const bool playerEnded = reapedInTime(player, &status);
    if (!playerEnded) kill(player, SIGKILL), waitpid(player, &status, 0);
    EXPECT_TRUE(playerEnded);
    // No box is left holding the pipe: the second box never came up, or
    // was killed with the first.
    EXPECT_TRUE(pipeClosedInTime(report[0], &boxes));
    close(report[0]);
    for (const pid_t box : boxes) {
      if (!reapedInTime(box, &status)) kill(box, SIGKILL), waitpid(box, &status, 0);
    }
  }
  prctl(PR_SET_CHILD_SUBREAPER, 0);
}

}  // namespace
