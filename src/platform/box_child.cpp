#include "platform/box_child.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <mutex>
#include <thread>

#include "platform/thread_start.h"

namespace {

constexpr int kBoxSignals[] = {SIGINT, SIGTERM};
constexpr int kBoxSignalCount = 2;

// What the child that the library forks needs from the thread that showed
// the box. The child is a copy of that thread, so its own copy of this
// record tells it whether it is a box.
struct BoxForkNote {
  bool expected = false;
  pid_t parent = 0;
  int pidWrite = -1;
  bool replaced[kBoxSignalCount] = {};
};
thread_local BoxForkNote boxForkNote;

// The pipe that the signal handler wakes the watcher with. It lives as long
// as the program, so a handler still running on another thread never
// writes to a descriptor that was closed and reused.
int boxWakeRead = -1;
volatile int boxWakeWrite = -1;
volatile sig_atomic_t boxCaughtSignal = 0;

// Runs in the forked child, before fork returns there: only calls that are
// safe after a fork.
void onBoxChildForked() {
  BoxForkNote& note = boxForkNote;
  if (!note.expected) return;
  note.expected = false;
  // A library whose box died tries its next one; once a termination
  // signal came, no box may keep us.
  if (boxCaughtSignal != 0) _exit(1);
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The parent may have died before the line above took effect.
  if (getppid() != note.parent) _exit(1);
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  sigemptyset(&plain.sa_mask);
  for (int i = 0; i < kBoxSignalCount; ++i)
    if (note.replaced[i]) sigaction(kBoxSignals[i], &plain, nullptr);
  const pid_t self = getpid();
  (void)!write(note.pidWrite, &self, sizeof self);
}


extern "C" void onSignalDuringBox(int signo) {
  const int saved = errno;
  boxCaughtSignal = signo;
  const char byte = 1;
  (void)!write(boxWakeWrite, &byte, 1);
  errno = saved;
}

bool setUpOnce() {
  static const bool ready = [] {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    boxWakeRead = fds[0];
    boxWakeWrite = fds[1];
    return pthread_atfork(nullptr, nullptr, onBoxChildForked) == 0;
  }();
  return ready;
}

void drain(int fd) {
  char buffer[64];
  while (read(fd, buffer, sizeof buffer) > 0) {
  }
}

// Waits until a box's process is known and a signal came, then kills the
// process; ends when told through `stopRead`. A library whose box died may
// fork another one with the same message: every process reported after the
// signal is killed too.
void watchBox(int pidRead, int stopRead) {
  pid_t latest = 0;
  bool latestKilled = false;
  bool signalled = false;
  bool pidOpen = true;
  for (;;) {
    pollfd fds[3] = {{stopRead, POLLIN, 0}, {boxWakeRead, POLLIN, 0}, {pidOpen ? pidRead : -1, POLLIN, 0}};
    if (poll(fds, 3, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[0].revents) return;
    if (fds[1].revents) {
      drain(boxWakeRead);
      signalled = true;
    }
    if (fds[2].revents) {
      pid_t reported = 0;
      if (read(pidRead, &reported, sizeof reported) == static_cast<ssize_t>(sizeof reported) && reported > 0) {
        latest = reported;
        latestKilled = false;
      } else {
        pidOpen = false;
      }
    }
    // The library forks a box only after it reaped the one before, and it
    // reaps a process only after it ended; the main thread stops us before
    // the library returns to the caller. So the latest number still names
    // a box of ours, and the earlier ones are gone: they are never killed
    // again, as their numbers may have been reused.
    if (signalled && latest > 0 && !latestKilled) {
      kill(latest, SIGKILL);
      latestKilled = true;
    }
  }
}

struct BoxPipes {
  int pidRead = -1, pidWrite = -1, stopRead = -1, stopWrite = -1;
  ~BoxPipes() {
    for (int fd : {pidRead, pidWrite, stopRead, stopWrite})
      if (fd != -1) close(fd);
  }
};

}  // namespace

int kitRunBoxInTiedChild(const std::function<int()>& show) {
  static std::mutex oneBox;
  const std::lock_guard<std::mutex> lock(oneBox);
  BoxPipes pipes;
  int pidFds[2], stopFds[2];
  if (!setUpOnce() || pipe2(pidFds, O_CLOEXEC) != 0) return show();
  pipes.pidRead = pidFds[0];
  pipes.pidWrite = pidFds[1];
  if (pipe2(stopFds, O_CLOEXEC) != 0) return show();
  pipes.stopRead = stopFds[0];
  pipes.stopWrite = stopFds[1];

  drain(boxWakeRead);
  boxCaughtSignal = 0;
  std::thread watcher;
  if (!kitTryStartThread("box watcher", watcher,
                         [pidRead = pipes.pidRead, stopRead = pipes.stopRead] { watchBox(pidRead, stopRead); }))
    return show();

  BoxForkNote& note = boxForkNote;
  note = BoxForkNote{};
  note.parent = getpid();
  note.pidWrite = pipes.pidWrite;
  struct sigaction previous[kBoxSignalCount] = {};
  struct sigaction during {};
  during.sa_handler = onSignalDuringBox;
  sigemptyset(&during.sa_mask);
  for (int i = 0; i < kBoxSignalCount; ++i) {
    sigaction(kBoxSignals[i], nullptr, &previous[i]);
    if (previous[i].sa_handler == SIG_IGN) continue;
    note.replaced[i] = sigaction(kBoxSignals[i], &during, nullptr) == 0;
  }
  note.expected = true;

  const int result = show();

  note.expected = false;
  for (int i = 0; i < kBoxSignalCount; ++i)
    if (note.replaced[i]) sigaction(kBoxSignals[i], &previous[i], nullptr);
  const char stop = 1;
  (void)!write(pipes.stopWrite, &stop, 1);
  watcher.join();
  if (const int signo = boxCaughtSignal) {
    boxCaughtSignal = 0;
    raise(signo);
  }
  return result;
}
