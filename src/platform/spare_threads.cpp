#include "platform/spare_threads.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

// How long a thread that has run out of tasks keeps looking before it
// sleeps: long enough to span the gaps between the files of a start-up.
constexpr auto kStayAwake = std::chrono::milliseconds(4);

struct SparePool {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::function<void()>> tasks;
  // Read without the lock by threads looking for work.
  std::atomic<size_t> queued{0};
  unsigned started = 0;
};

// Never destroyed: the threads wait on it until the process ends.
SparePool& pool() {
  static SparePool* const instance = new SparePool;
  return *instance;
}

void serve(unsigned alsoStart);

// Starts `count` threads, each starting the next before it serves, so the
// caller pays for one thread start only.
bool startThreads(unsigned count) {
  if (count == 0) return true;
  try {
    std::thread(serve, count - 1).detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

void serve(unsigned alsoStart) {
  if (!startThreads(alsoStart)) {
    std::lock_guard<std::mutex> lock(pool().mutex);
    pool().started -= alsoStart;
  }
  SparePool& p = pool();
  auto lastTask = std::chrono::steady_clock::now();
  std::unique_lock<std::mutex> lock(p.mutex);
  for (;;) {
    if (!p.tasks.empty()) {
      std::function<void()> task = std::move(p.tasks.front());
      p.tasks.pop_front();
      p.queued.store(p.tasks.size(), std::memory_order_relaxed);
      lock.unlock();
      task();
      task = nullptr;
      lastTask = std::chrono::steady_clock::now();
      lock.lock();
      continue;
    }
    if (std::chrono::steady_clock::now() - lastTask < kStayAwake) {
      lock.unlock();
      while (p.queued.load(std::memory_order_relaxed) == 0 &&
             std::chrono::steady_clock::now() - lastTask < kStayAwake)
        std::this_thread::yield();
      lock.lock();
      continue;
    }
    p.wake.wait(lock, [&] { return !p.tasks.empty(); });
    lastTask = std::chrono::steady_clock::now();
  }
}

}  // namespace

void kitRunOnSpareThreads(const std::function<void()>& task, unsigned copies) {
  if (copies == 0 || !task) return;
  SparePool& p = pool();
  unsigned toStart = 0;
  {
    std::lock_guard<std::mutex> lock(p.mutex);
    for (unsigned i = 0; i < copies; ++i) p.tasks.push_back(task);
    p.queued.store(p.tasks.size(), std::memory_order_relaxed);
    const unsigned wanted = std::min(kitMostSpareThreads, copies);
    if (p.started < wanted) {
      toStart = wanted - p.started;
      p.started = wanted;
    }
  }
  // Costs no call into the system while no thread sleeps.
  p.wake.notify_all();
  if (toStart > 0 && !startThreads(toStart)) {
    // No thread to be had now; a later call tries again. The queued
    // copies wait for a thread, which callers never count on.
    std::lock_guard<std::mutex> lock(p.mutex);
    p.started -= toStart;
  }
}
