#pragma once
// Waiting on a program a test started, and reading what it wrote: a child
// that runs over its time is killed, so no test hangs on it.

#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

// Calls `done` every 10 ms until it holds or `seconds` have passed; whether
// it held.
template <typename Done>
bool waitUntil(int seconds, Done done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Waits at most `seconds` for the child to end, calling `meanwhile` between
// looks; a child still running then is killed. Whether it ended by itself;
// its status, as waitpid gives it, in `status`.
template <typename Meanwhile>
bool endsWithin(pid_t child, int seconds, int& status, Meanwhile meanwhile) {
  const bool ended = waitUntil(seconds, [&] {
    const pid_t seen = ::waitpid(child, &status, WNOHANG);
    if (seen == child || (seen < 0 && errno != EINTR)) return true;
    meanwhile();
    return false;
  });
  if (ended) return true;
  ::kill(child, SIGKILL);
  ::waitpid(child, &status, 0);
  return false;
}

inline bool endsWithin(pid_t child, int seconds, int& status) {
  return endsWithin(child, seconds, status, [] {});
}

inline std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}
