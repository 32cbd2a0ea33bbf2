/*
 * Every reading, sleep and spin goes through source(), which picks the installed KitClockSource or
 * else a process-wide steady clock whose zero is its first use. kitGetMs truncates the microsecond
 * reading to milliseconds and keeps 31 bits; kitMsBetween masks its unsigned difference the same
 * way, so a wrap between two readings cancels out. kitGetTickCount alone bypasses the source and
 * reads the boot-time clock directly. kitWaitMs pumps events only on the thread that last called
 * kitSetWaitPump, sleeping at most 2 ms between pumps.
 */
#include "platform/clock.h"

#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

#include "platform/wait_pump.h"

namespace {

class SteadyClock : public KitClockSource {
 public:
  int64_t nowUs() override {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now() - start_).count();
  }
  void sleepUs(int64_t us) override {
    if (us > 0) std::this_thread::sleep_for(std::chrono::microseconds(us));
  }
  void spinPause() override { std::this_thread::yield(); }

 private:
  // Set when steadyClock() first builds the object, so nowUs counts from that first use and never
  // from the machine's start.
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

SteadyClock& steadyClock() {
  static SteadyClock clock;
  return clock;
}

std::atomic<KitClockSource*> installedSource{nullptr};

// kitGetMs keeps 31 bits, as the tick readings the game's timers expect.
constexpr uint32_t kMsMask = 0x7FFFFFFFu;

std::atomic<KitWaitPump> waitPump{nullptr};
constexpr int64_t kPumpSliceUs = 2000;

std::atomic<std::thread::id> pumpThread{};

KitClockSource& source() {
  KitClockSource* s = installedSource.load(std::memory_order_acquire);
  return s ? *s : steadyClock();
}

}  // namespace

void kitSetClockSource(KitClockSource* s) { installedSource.store(s, std::memory_order_release); }

bool kitUsesRealClock() { return installedSource.load(std::memory_order_acquire) == nullptr; }

int64_t kitGetUs() { return source().nowUs(); }

int64_t KitClockSource::wallSeconds() { return static_cast<int64_t>(std::time(nullptr)); }

int64_t kitGetWallSeconds() { return source().wallSeconds(); }

int32_t kitGetMs() { return static_cast<int32_t>(static_cast<uint64_t>(source().nowUs() / 1000) & kMsMask); }

// Example: earlier 0x7FFFFFFE, later 5 gives 0x80000007 as uint32, masked to 7, which is 1 ms up
// to the wrap, 1 through 0 and 5 more.
int32_t kitMsBetween(int32_t later, int32_t earlier) {
  return static_cast<int32_t>((static_cast<uint32_t>(later) - static_cast<uint32_t>(earlier)) & kMsMask);
}

uint32_t kitGetTickCount() {
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  const uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1'000'000u;
  return static_cast<uint32_t>(ms);
}

void kitSetWaitPump(KitWaitPump pump) {
  // The thread is stored before the pump, so a waiter whose acquire load sees the new pump also
  // sees its thread.
  pumpThread.store(std::this_thread::get_id(), std::memory_order_release);
  waitPump.store(pump, std::memory_order_release);
}

int kitWaitMs(int ms) {
  if (ms <= 0) return 0;
  KitWaitPump pump = waitPump.load(std::memory_order_acquire);
  if (!pump || std::this_thread::get_id() != pumpThread.load(std::memory_order_acquire)) {
    source().sleepUs(static_cast<int64_t>(ms) * 1000);
    return 0;
  }
  // Short slices, each after a pump, so input and close requests are seen
  // while a long wait runs.
  const int64_t end = source().nowUs() + static_cast<int64_t>(ms) * 1000;
  for (int64_t now = source().nowUs(); now < end; now = source().nowUs()) {
    // A pump that returns false ends the wait early, before the remaining slices.
    if (!pump()) break;
    // The min keeps the last slice from sleeping past the end.
    source().sleepUs(std::min<int64_t>(end - now, kPumpSliceUs));
  }
  return 0;
}

void kitSleepUs(int64_t us) { source().sleepUs(us); }

void kitSpinPause() { source().spinPause(); }
