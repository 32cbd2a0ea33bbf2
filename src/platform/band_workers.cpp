#include "platform/band_workers.h"

#include <algorithm>
#include <chrono>

#if defined(__linux__)
#include <sys/prctl.h>
#endif

#include "platform/thread_start.h"

namespace {

// How long a worker that finds nothing to draw goes on looking while the
// batch lasts before it waits to be woken, so a batch left open without
// new draws (a program waiting between draws) costs no processor time.
// Between looks it yields rather than sleeps: a sleep of twenty
// microseconds lasted fifty to a hundred (on a virtual machine), so the
// flush found the workers asleep; and spinning without yielding kept the
// drawing thread itself from running when other programs were busy.
constexpr auto kPatience = std::chrono::microseconds(300);

}  // namespace

// The drawing thread starts the first worker only, and that one starts
// the rest: starting a thread costs its starter a tenth of a millisecond
// or more, which the drawing thread, on its way to the first frame, need
// not pay for each worker. Until they are all up, fewer workers draw.
// A worker the system gives no thread for is not tried again (nor those
// after it): the drawing thread replays whatever no worker claims, so
// fewer workers, or none, draw the same frame.
KitBandWorkers::KitBandWorkers(int workers, bool (*drain)(int), const std::atomic<int>& active)
    : drain_(drain), active_(active), threads_(static_cast<size_t>(std::max(workers, 0))) {
  running_.store(static_cast<int>(threads_.size()), std::memory_order_relaxed);
  if (threads_.empty()) return;
  const bool first = kitTryStartThread("band worker", threads_[0], [this] {
    size_t started = 1;
    while (started < threads_.size() &&
           kitTryStartThread("band worker", threads_[started], [this, started] { work(static_cast<int>(started)); }))
      ++started;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      running_.store(static_cast<int>(started), std::memory_order_relaxed);
      started_ = true;
    }
    wake_.notify_all();
    work(0);
  });
  if (!first) {
    running_.store(0, std::memory_order_relaxed);
    started_ = true;
  }
}

KitBandWorkers::~KitBandWorkers() {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    // The first worker may still be starting the others.
    if (!threads_.empty()) wake_.wait(lock, [&] { return started_; });
    stop_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : threads_)
    if (t.joinable()) t.join();
}

void KitBandWorkers::wakeNow() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++wakes_;
  }
  wake_.notify_all();
}

void KitBandWorkers::work(int worker) {
#if defined(__linux__)
  // Short sleeps stay short: the default slack would stretch them to tens
  // of microseconds more.
  prctl(PR_SET_TIMERSLACK, 1000UL, 0UL, 0UL, 0UL);
#endif
  uint64_t seen = 0;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      waiting_.fetch_add(1, std::memory_order_relaxed);
      wake_.wait(lock, [&] { return stop_ || wakes_ != seen; });
      waiting_.fetch_sub(1, std::memory_order_relaxed);
      if (stop_) return;
      seen = wakes_;
    }
    auto lastFound = std::chrono::steady_clock::now();
    for (;;) {
      if (drain_(worker)) {
        lastFound = std::chrono::steady_clock::now();
        continue;
      }
      if (active_.load(std::memory_order_acquire) == 0) break;
      std::this_thread::yield();
      if (std::chrono::steady_clock::now() - lastFound > kPatience) break;
    }
  }
}
