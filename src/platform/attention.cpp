#include "platform/attention.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <mutex>
#include <thread>

#include "platform/clock.h"
#include "platform/thread_start.h"

namespace {

std::atomic<bool> ticksOn{false};
std::atomic<pid_t> tickerProcess{0};

// The steady clock that the kit's real clock reads, in microseconds.
int64_t steadyUs() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// When the ticker last ran, and the stops it noticed that the main thread
// has not yet taken: their sum and the end of the last one, on the steady
// clock.
std::atomic<int64_t> lastBeatUs{0};
std::atomic<int64_t> stoppedUnclaimedUs{0};
std::atomic<int64_t> lastStopEndUs{0};

// A thread of ours runs at `now`: when the ticker ran last long before, the
// whole process was stopped in between. The ticker and the main thread both
// look, as either may run first after a stop; the exchange gives the gap to
// one of them.
void beat(int64_t now) {
  int64_t last = lastBeatUs.load();
  do {
    if (now <= last) return;
  } while (!lastBeatUs.compare_exchange_weak(last, now));
  if (last == 0) return;
  const int64_t late = now - last - int64_t{kAttentionTickMs} * 1000;
  // A replaced clock does not see the stop, so it is not away on it.
  if (late >= kStoppedAfterLateUs && kitUsesRealClock()) kitNoteStopped(late);
}

// Touches nothing but atomics of static storage (and the clock), so the
// process may end at any moment, by any road, while it sleeps.
void tickForever() {
  for (;;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(kAttentionTickMs));
    beat(steadyUs());
    if (ticksOn.load(std::memory_order_relaxed)) kitRaiseAttention();
  }
}

// Recent spans away, oldest first. A frame's scripts ask only about the
// frame's own time, so a few suffice; when full, the two oldest merge into
// one that keeps their summed length.
struct AwaySpan {
  int64_t begin = 0;
  int64_t end = 0;
  int64_t length = 0;
};
constexpr size_t kAwaySpans = 32;
struct AwaySpans {
  std::mutex lock;
  std::array<AwaySpan, kAwaySpans> spans{};
  size_t count = 0;
};
AwaySpans& awaySpans() {
  static AwaySpans spans;
  return spans;
}

}  // namespace

bool kitStartAttentionTicker() {
  // A forked copy of the program has no ticker of its own until it asks.
  static std::mutex starting;
  const std::lock_guard<std::mutex> hold(starting);
  if (kitHasAttentionTicker()) return true;
  lastBeatUs.store(0);
  // Without a thread, signals still raise the flag.
  if (!kitTryStartDetachedThread("ticker", tickForever)) return false;
  tickerProcess.store(getpid());
  return true;
}

bool kitHasAttentionTicker() { return tickerProcess.load() == getpid(); }

void kitSetAttentionTicks(bool on) {
  ticksOn.store(on, std::memory_order_relaxed);
  if (on) kitStartAttentionTicker();
}

int kitWaitOnUser(const std::function<int()>& wait) {
  const int64_t begin = kitGetUs();
  const int result = wait();
  kitNoteTimeAway(begin, kitGetUs());
  return result;
}

void kitNoteTimeAway(int64_t beginUs, int64_t endUs) {
  if (endUs <= beginUs) return;
  AwaySpans& a = awaySpans();
  const std::lock_guard<std::mutex> hold(a.lock);
  if (a.count == kAwaySpans) {
    a.spans[1] = {a.spans[0].begin, a.spans[1].end, a.spans[0].length + a.spans[1].length};
    std::move(a.spans.begin() + 1, a.spans.end(), a.spans.begin());
    --a.count;
  }
  a.spans[a.count++] = {beginUs, endUs, endUs - beginUs};
}

void kitNoteStopped(int64_t stoppedUs) {
  if (stoppedUs <= 0) return;
  lastStopEndUs.store(steadyUs());
  stoppedUnclaimedUs.fetch_add(stoppedUs);
}

int64_t kitTimeAwaySince(int64_t sinceUs) {
  if (tickerProcess.load() == getpid()) beat(steadyUs());
  const int64_t now = kitGetUs();
  if (const int64_t stopped = stoppedUnclaimedUs.exchange(0); stopped > 0) {
    const int64_t end = now - std::max<int64_t>(0, steadyUs() - lastStopEndUs.load());
    kitNoteTimeAway(end - stopped, end);
  }
  AwaySpans& a = awaySpans();
  const std::lock_guard<std::mutex> hold(a.lock);
  int64_t away = 0;
  for (size_t i = 0; i < a.count; ++i) {
    const AwaySpan& s = a.spans[i];
    const int64_t end = std::min(s.end, now);
    if (end <= sinceUs) continue;
    away += sinceUs <= s.begin ? std::min(s.length, end - s.begin) : std::min(s.length, end - sinceUs);
  }
  return away;
}

void kitForgetTimeAway() {
  stoppedUnclaimedUs.store(0);
  AwaySpans& a = awaySpans();
  const std::lock_guard<std::mutex> hold(a.lock);
  a.count = 0;
}
