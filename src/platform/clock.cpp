#include "platform/clock.h"

#include <atomic>
#include <chrono>
#include <thread>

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
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

SteadyClock& steadyClock() {
  static SteadyClock clock;
  return clock;
}

std::atomic<KitClockSource*> installed{nullptr};

KitClockSource& source() {
  KitClockSource* s = installed.load(std::memory_order_acquire);
  return s ? *s : steadyClock();
}

}  // namespace

void kitSetClockSource(KitClockSource* s) { installed.store(s, std::memory_order_release); }

int64_t kitGetUs() { return source().nowUs(); }

int32_t kitGetMs() {
  // The millisecond clock wraps like the original 32-bit tick count; callers
  // subtract two readings, which stays right across the wrap.
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(source().nowUs() / 1000)));
}

int kitWaitMs(int ms) {
  if (ms > 0) source().sleepUs(static_cast<int64_t>(ms) * 1000);
  return 0;
}

void kitSpinPause() { source().spinPause(); }
