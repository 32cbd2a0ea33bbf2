#pragma once
// The kit's clocks. Frame pacing reads them every frame; tests replace them
// with a manual clock so timing can be checked without waiting.

#include <cstdint>

// Milliseconds since an arbitrary start, wrapping as a 32-bit value does.
int32_t kitGetMs();
// Microseconds since an arbitrary start, 64-bit.
int64_t kitGetUs();
// Waits about `ms` milliseconds (0 or less returns at once).
int kitWaitMs(int ms);
// One step of a busy wait on the microsecond clock: gives the processor
// away briefly, so a spin that waits for a deadline stays cheap.
void kitSpinPause();

// A replacement for the clocks.
class KitClockSource {
 public:
  virtual ~KitClockSource() = default;
  virtual int64_t nowUs() = 0;
  virtual void sleepUs(int64_t us) = 0;
  virtual void spinPause() = 0;
};

// Installs a clock source; nullptr restores the real clock. The caller keeps
// ownership and must keep it alive while installed.
void kitSetClockSource(KitClockSource* source);

// A clock that moves only when told to: waiting advances it at once.
class KitManualClock : public KitClockSource {
 public:
  explicit KitManualClock(int64_t startUs = 0) : now_(startUs) {}
  int64_t nowUs() override { return now_; }
  void sleepUs(int64_t us) override {
    if (us > 0) now_ += us;
  }
  // A spin step moves the clock a little, so spins in tests end.
  void spinPause() override { now_ += 10; }
  void advanceUs(int64_t us) { now_ += us; }
  void advanceMs(int64_t ms) { now_ += ms * 1000; }

 private:
  int64_t now_;
};

// RAII: installs a clock source for a scope.
class KitScopedClock {
 public:
  explicit KitScopedClock(KitClockSource& source) { kitSetClockSource(&source); }
  ~KitScopedClock() { kitSetClockSource(nullptr); }
  KitScopedClock(const KitScopedClock&) = delete;
  KitScopedClock& operator=(const KitScopedClock&) = delete;
};
