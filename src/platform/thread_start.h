#pragma once
// Starting a thread fails when the system has no thread to give (a limit on
// the user's threads) or the process no room for the thread's stack or its
// record (an address-space limit, memory running out): std::thread then
// throws std::system_error or std::bad_alloc, and a start that throws where
// nobody catches it ends the program. Every thread the program starts goes
// through kitStartThread, under a name of its kind, so that each caller
// says what happens without its thread, and a test can make the starts of
// one kind fail as the system would while every other start goes on.

#include <new>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>

// What became of a start.
enum class KitThreadStart {
  started,
  // The system gave no thread for a limit on threads.
  noThread,
  // No room for the thread's stack or record.
  noMemory,
};

// Thrown where a thread the program cannot go on without could not start
// for want of a thread (not of memory).
struct KitNoThreadError : std::runtime_error {
  KitNoThreadError() : std::runtime_error("the system gives no thread") {}
};

// For tests: the next `count` starts of threads named `name` (nullptr: of
// any name) after `after` more of them that succeed fail as the system's
// refusal does, for want of a thread or (`as` noMemory) of memory; a count
// of 0 ends it. Starts of other names go on.
void kitRefuseThreadStarts(const char* name, int count, int after = 0, KitThreadStart as = KitThreadStart::noThread);
// Starts refused so far by kitRefuseThreadStarts.
int kitRefusedThreadStarts();

namespace kit_thread_start_detail {
// What a test's refusal makes of a start of `name` (started: none).
KitThreadStart refusedStart(const char* name);
// The kind of failure a std::system_error from a start stands for.
KitThreadStart failureOfSystemError();
// Within this many threads of a limit, a refused start is laid to the
// limit only if memory has room to spare for a thread besides.
inline constexpr long kThreadsNearALimit = 4;
// For tests: the limits are read by `reader` in place of
// kitThreadsLeftUnderLimits (nullptr: by that again), so that a start the
// system refused meets the limits a row of a test gives.
void readThreadLimitsWith(long (*reader)() noexcept);
}  // namespace kit_thread_start_detail

// Starts `body` on a new thread named `name` (a string that lives as long
// as the program) kept in `thread`, which is left untouched unless it
// started.
template <class Body>
KitThreadStart kitStartThread(const char* name, std::thread& thread, Body&& body) noexcept {
  try {
    if (const KitThreadStart refused = kit_thread_start_detail::refusedStart(name); refused != KitThreadStart::started)
      return refused;
    thread = std::thread(std::forward<Body>(body));
    return KitThreadStart::started;
  } catch (const std::system_error&) {
    return kit_thread_start_detail::failureOfSystemError();
  } catch (const std::bad_alloc&) {
    return KitThreadStart::noMemory;
  }
}

// True when `body` started on a new thread kept in `thread`.
template <class Body>
bool kitTryStartThread(const char* name, std::thread& thread, Body&& body) noexcept {
  return kitStartThread(name, thread, std::forward<Body>(body)) == KitThreadStart::started;
}

// The same for a thread that runs on its own (detached).
template <class Body>
bool kitTryStartDetachedThread(const char* name, Body&& body) noexcept {
  std::thread thread;
  if (!kitTryStartThread(name, thread, std::forward<Body>(body))) return false;
  thread.detach();
  return true;
}
