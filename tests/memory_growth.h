#pragma once
// How much memory a piece of work makes the process take: for the tests that
// a hostile file is refused before anything large is allocated for it.
//
// The work runs in a child process forked from the test, so the measure is
// the child's own peak resident memory above what it started with, whatever
// earlier tests in the same run allocated or left free in the heap. The child only measures; the test
// checks results by running the work again itself.

#include <malloc.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <functional>

// The peak resident memory of this process in bytes, from the kernel's own
// high-water mark (which /proc/self/clear_refs can reset, unlike the one
// getrusage reports, which a forked child inherits from its parent).
inline int64_t peakResidentBytes() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return -1;
  char line[256];
  int64_t kb = -1;
  while (std::fgets(line, sizeof line, status))
    if (std::sscanf(line, "VmHWM: %" SCNd64 " kB", &kb) == 1) break;
  std::fclose(status);
  return kb < 0 ? -1 : kb * 1024;
}

// Bytes by which the peak resident memory grew while `work` ran, or -1 when
// the child could not run or did not report.
inline int64_t peakMemoryGrowth(const std::function<void()>& work) {
  int channel[2];
  if (::pipe(channel) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    // Free heap pages that earlier tests left resident would be reused
    // without showing; and the peak starts from now, not from the parent's.
    ::malloc_trim(0);
    if (std::FILE* clear = std::fopen("/proc/self/clear_refs", "w")) {
      std::fputs("5", clear);
      std::fclose(clear);
    }
    const int64_t before = peakResidentBytes();
    work();
    const int64_t after = peakResidentBytes();
    const int64_t growth = before < 0 || after < 0 ? -1 : after - before;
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
