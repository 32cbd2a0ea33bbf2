#include "platform/spare_threads.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/thread_start.h"

namespace {

// How long a thread that has run out of tasks keeps looking before it
// sleeps: long enough to span the gaps between the files of a start-up.
constexpr auto kStayAwake = std::chrono::milliseconds(4);

struct SparePool {
  std::mutex mutex;
  std::condition_variable wake;
  // A list, so that copies made before the lock is taken join it without
  // an allocation: a call that runs out of memory queues none of them.
  std::list<std::function<void()>> tasks;
  // Read without the lock by threads looking for work.
  std::atomic<size_t> queued{0};
  unsigned started = 0;
  // Tasks being run.
  unsigned running = 0;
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
  return count == 0 || kitTryStartDetachedThread("spare", [count] { serve(count - 1); });
}

// A task that throws (memory running out on its way) fails alone: nothing
// on a spare thread could catch it, and the program would end by an abort.
// Whoever waits for a task hears of its end from the task itself.
void runAside(std::function<void()>& task) noexcept {
  try {
    task();
  } catch (...) {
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
      ++p.running;
      lock.unlock();
      runAside(task);
      task = nullptr;
      lastTask = std::chrono::steady_clock::now();
      lock.lock();
      --p.running;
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
  // Every copy is made first: one that fails for want of memory throws
  // before any is queued, so nothing runs for a call that failed (its
  // caller may be gone by the time a copy would run).
  std::list<std::function<void()>> made;
  for (unsigned i = 0; i < copies; ++i) made.push_back(task);
  unsigned toStart = 0;
  {
    std::lock_guard<std::mutex> lock(p.mutex);
    p.tasks.splice(p.tasks.end(), made);
    p.queued.store(p.tasks.size(), std::memory_order_relaxed);
    // Tasks handed over one after another run side by side, not in turn
    // on the one thread the first asked for.
    const unsigned wanted =
        static_cast<unsigned>(std::min<size_t>(kitMostSpareThreads, p.running + p.tasks.size()));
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

namespace {

// Parts shared out by kitShareOut. A spare thread that comes after every
// part is claimed finds none and never touches `work`, which may be gone
// by then; the record itself lives as long as the last thread holding it.
// A part that throws ends the sharing: the parts not begun are counted as
// done without being run, and its caller throws the first failure once
// every part begun is over.
struct SharedParts {
  const std::function<void(size_t)>* work = nullptr;
  size_t parts = 0;
  std::atomic<size_t> next{0};
  std::atomic<size_t> finished{0};
  std::atomic<bool> failed{false};
  std::mutex failureLock;
  std::exception_ptr failure;

  void take() noexcept {
    for (size_t part = next.fetch_add(1, std::memory_order_relaxed); part < parts;
         part = next.fetch_add(1, std::memory_order_relaxed)) {
      if (!failed.load(std::memory_order_acquire)) {
        try {
          (*work)(part);
        } catch (...) {
          std::lock_guard<std::mutex> hold(failureLock);
          if (!failure) failure = std::current_exception();
          failed.store(true, std::memory_order_release);
        }
      }
      if (finished.fetch_add(1, std::memory_order_acq_rel) + 1 == parts) finished.notify_all();
    }
  }
};

}  // namespace

void kitShareOut(size_t parts, unsigned helpers, const std::function<void(size_t part)>& work) {
  if (parts == 0) return;
  auto shared = std::make_shared<SharedParts>();
  shared->work = &work;
  shared->parts = parts;
  if (parts > 1 && helpers > 0) {
    // Without helpers (no memory to queue them) the caller does every part
    // itself. It claims them all before it returns, so a helper that comes
    // late, whatever was queued, finds none and never touches `work`.
    try {
      kitRunOnSpareThreads([shared] { shared->take(); }, static_cast<unsigned>(std::min<size_t>(helpers, parts - 1)));
    } catch (...) {
    }
  }
  shared->take();
  for (size_t seen = shared->finished.load(std::memory_order_acquire); seen != parts;
       seen = shared->finished.load(std::memory_order_acquire))
    shared->finished.wait(seen, std::memory_order_acquire);
  if (shared->failed.load(std::memory_order_acquire)) {
    std::lock_guard<std::mutex> hold(shared->failureLock);
    std::rethrow_exception(shared->failure);
  }
}
