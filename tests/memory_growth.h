#pragma once
// How much memory a piece of work makes the process take: for the tests that
// a hostile file is refused before anything large is allocated for it.
//
// The work runs in a child process forked from the test, so the measure is
// the child's own peak resident memory above what it started with, whatever
// earlier tests in the same run allocated. The child only measures; the test
// checks results by running the work again itself.

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <functional>

// Bytes by which the peak resident memory grew while `work` ran, or -1 when
// the child could not run or did not report.
inline int64_t peakMemoryGrowth(const std::function<void()>& work) {
  // Memory that earlier tests freed but the allocator kept would serve the
  // child's work without raising its peak, so the measure would depend on
  // what ran before: it goes back to the system first.
  ::malloc_trim(0);
  int channel[2];
  if (::pipe(channel) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    rusage before{};
    ::getrusage(RUSAGE_SELF, &before);
    work();
    rusage after{};
    ::getrusage(RUSAGE_SELF, &after);
    const int64_t growth = (int64_t{after.ru_maxrss} - before.ru_maxrss) * 1024;
    const bool sent = ::write(channel[1], &growth, sizeof growth) == static_cast<ssize_t>(sizeof growth);
    // No destructors or exit handlers: they belong to the parent's test run.
    ::_exit(sent ? 0 : 1);
  }
  ::close(channel[1]);
  int64_t growth = -1;
  if (child < 0 || ::read(channel[0], &growth, sizeof growth) != static_cast<ssize_t>(sizeof growth)) growth = -1;
  ::close(channel[0]);
  if (child > 0) ::waitpid(child, nullptr, 0);
  return growth;
}

// What a refusal may cost at most.
inline constexpr int64_t kRefusalMemoryLimit = int64_t{64} << 20;
