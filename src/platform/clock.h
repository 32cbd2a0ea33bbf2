#pragma once
// The kit's clocks. Frame pacing reads them every frame; tests replace them
// with a manual clock so timing can be checked without waiting.

#include <cstdint>

// Milliseconds since an arbitrary start, in 31 bits: the reading wraps to 0
// after 2^31 - 1, so it is never negative. Take differences of two readings
// with kitMsBetween, which stays right across the wrap.
int32_t kitGetMs();
// Milliseconds from `earlier` to `later`, two kitGetMs readings taken less
// than 2^31 ms apart.
int32_t kitMsBetween(int32_t later, int32_t earlier);
// The system's own millisecond tick count (time since the machine started,
// 32 bits, wrapping). Unlike kitGetMs it does not start with the program and
// no installed clock source replaces it, so two launches read different
// values.
uint32_t kitGetTickCount();
// Microseconds since an arbitrary start, 64-bit.
int64_t kitGetUs();
// Seconds of the calendar clock (since 1970, UTC). An installed clock
// source answers instead, so what depends on the date can be repeated.
int64_t kitGetWallSeconds();
// Waits about `ms` milliseconds (0 or less returns at once). On the thread
// that started the kit the window's events are pumped while waiting, so the
// window stays responsive; the wait ends early once the window has closed.
int kitWaitMs(int ms);
// Sleeps about `us` microseconds on the installed clock, pumping nothing
// (0 or less returns at once).
void kitSleepUs(int64_t us);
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
  // The calendar clock; the real one unless a source has its own.
  virtual int64_t wallSeconds();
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
  // A fixed day, moving with the manual time.
  int64_t wallSeconds() override { return kManualWallStart + now_ / 1'000'000; }
  void advanceUs(int64_t us) { now_ += us; }
  void advanceMs(int64_t ms) { now_ += ms * 1000; }

 private:
  static constexpr int64_t kManualWallStart = 1'700'000'000;
  int64_t now_;
};

// False while a clock source is installed. Safe on any thread.
bool kitUsesRealClock();

// RAII: installs a clock source for a scope.
class KitScopedClock {
 public:
  explicit KitScopedClock(KitClockSource& source) { kitSetClockSource(&source); }
  ~KitScopedClock() { kitSetClockSource(nullptr); }
  KitScopedClock(const KitScopedClock&) = delete;
  KitScopedClock& operator=(const KitScopedClock&) = delete;
};
