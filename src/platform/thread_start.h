#pragma once
// Starting a thread fails when the process has no room left for its stack
// (an address-space limit, memory running out) or the system no thread to
// give: std::thread then throws std::system_error, and a start that throws
// where nobody catches it ends the program. Every thread the program starts
// goes through kitNewThread, so a test can make any start fail as the
// system would, and each caller says what happens without its thread.

#include <new>
#include <system_error>
#include <thread>
#include <utility>

// For tests: the next `count` thread starts after `after` more that succeed
// throw std::system_error as the system's refusal does; 0 ends it.
void kitRefuseThreadStarts(int count, int after = 0);
// Thread starts refused so far by kitRefuseThreadStarts.
int kitRefusedThreadStarts();

// Throws std::system_error when a test has asked for a refusal.
void kitCheckThreadStart();

// std::thread(body), which a test can make fail.
template <class Body>
std::thread kitNewThread(Body&& body) {
  kitCheckThreadStart();
  return std::thread(std::forward<Body>(body));
}

// Starts `body` on a new thread kept in `thread`; false, with `thread`
// untouched, when no thread could be started.
template <class Body>
bool kitTryStartThread(std::thread& thread, Body&& body) noexcept {
  try {
    thread = kitNewThread(std::forward<Body>(body));
    return true;
  } catch (const std::system_error&) {
  } catch (const std::bad_alloc&) {
  }
  return false;
}

// The same for a thread that runs on its own (detached).
template <class Body>
bool kitTryStartDetachedThread(Body&& body) noexcept {
  std::thread thread;
  if (!kitTryStartThread(thread, std::forward<Body>(body))) return false;
  thread.detach();
  return true;
}
