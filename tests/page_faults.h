#pragma once
// Page faults a piece of work takes, for the tests that a start-up step
// leaves fresh memory untouched (each page written costs a fault, and on
// some virtual machines tens of microseconds).
//
// Counted in a child process forked from the test, where every page written
// faults whether the parent had it already or not, so what earlier tests
// left in the heap does not hide a write.
//
// Under AddressSanitizer the sanitizer's own shadow pages fault alongside
// the work's, so the counts tell nothing there and the tests skip.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "platform/sanitizer.h"

inline constexpr bool kPageFaultsCountable = !kKitAddressSanitizer;

// The faults `work` took in a forked child, or -1 when the child could not
// run or did not report.
inline long pageFaultsInChild(const std::function<void()>& work) {
  int report[2];
  if (::pipe(report) != 0) return -1;
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(report[0]);
    ::close(report[1]);
    return -1;
  }
  if (child == 0) {
    // The allocator first tidies what earlier tests freed (joining small
    // freed blocks, sorting the rest), writing to pages all over the heap:
    // done here, it is not counted as the work's. A block of this size
    // never comes straight from the system, so it always takes that path.
    ::operator delete(::operator new(64 * 1024));
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    const long before = use.ru_minflt;
    work();
    getrusage(RUSAGE_SELF, &use);
    const long faults = use.ru_minflt - before;
    (void)!::write(report[1], &faults, sizeof faults);
    ::_exit(0);
  }
  long faults = -1;
  if (::read(report[0], &faults, sizeof faults) != static_cast<ssize_t>(sizeof faults)) faults = -1;
  ::waitpid(child, nullptr, 0);
  ::close(report[0]);
  ::close(report[1]);
  return faults;
}
