#include "platform/attention.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <limits>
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

// Recent spans away, oldest first, none overlapping another. A frame's
// scripts ask only about the frame's own time, and frames only move on, so
// a few suffice: when full, the spans that ended before the latest start
// asked about go first, and if none did, the two oldest merge into one that
// keeps their summed length without saying where in it that length lay.
struct AwaySpan {
  int64_t begin = 0;
  int64_t end = 0;
  int64_t length = 0;  // the end less the begin, or less for a merged span
};
constexpr size_t kAwaySpans = 32;
struct AwaySpans {
  std::mutex lock;
  std::array<AwaySpan, kAwaySpans> spans{};
  size_t count = 0;
  int64_t latestAsked = std::numeric_limits<int64_t>::min();
};
AwaySpans& awaySpans() {
  static AwaySpans spans;
  return spans;
}

// The least time away that `s` may hold between `from` and `to`: all of an
// exact span's part there, and of a merged span what its length leaves
// there once as much as can lie outside does. Never more than was away.
int64_t awayWithin(const AwaySpan& s, int64_t from, int64_t to) {
  const int64_t begin = std::max(s.begin, from);
  const int64_t end = std::min(s.end, to);
  if (end <= begin) return 0;
  return std::max<int64_t>(0, s.length - (begin - s.begin) - (s.end - end));
}

// Makes room for one more span in full `a`.
void makeRoom(AwaySpans& a) {
  size_t kept = 0;
  for (size_t i = 0; i < a.count; ++i) {
    AwaySpan s = a.spans[i];
    if (s.end <= a.latestAsked) continue;
    if (s.begin < a.latestAsked) s = {a.latestAsked, s.end, awayWithin(s, a.latestAsked, s.end)};
    a.spans[kept++] = s;
  }
  a.count = kept;
  if (a.count < kAwaySpans) return;
  a.spans[1] = {a.spans[0].begin, a.spans[1].end, a.spans[0].length + a.spans[1].length};
  std::move(a.spans.begin() + 1, a.spans.begin() + a.count, a.spans.begin());
  --a.count;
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

bool kitWaitOnUser(const std::function<bool()>& wait) {
  const int64_t begin = kitGetUs();
  const bool waited = wait();
  if (waited) kitNoteTimeAway(begin, kitGetUs());
  return waited;
}

void kitNoteTimeAway(int64_t beginUs, int64_t endUs) {
  if (endUs <= beginUs) return;
  AwaySpans& a = awaySpans();
  const std::lock_guard<std::mutex> hold(a.lock);
  // Time away once is away once: a stop while a box was up joins the box's
  // span, as does any span that overlaps or touches the new one.
  AwaySpan joined{beginUs, endUs, endUs - beginUs};
  size_t kept = 0;
  for (size_t i = 0; i < a.count; ++i) {
    const AwaySpan s = a.spans[i];
    if (s.end < beginUs || s.begin > endUs) {
      a.spans[kept++] = s;
      continue;
    }
    // What `s` held outside the new span: at least its length less the
    // part of it that the new span covers.
    const int64_t covered = std::min(s.end, endUs) - std::max(s.begin, beginUs);
    joined.length += std::max<int64_t>(0, s.length - covered);
    joined.begin = std::min(joined.begin, s.begin);
    joined.end = std::max(joined.end, s.end);
  }
  a.count = kept;
  if (a.count == kAwaySpans) makeRoom(a);
  size_t at = 0;
  while (at < a.count && a.spans[at].end < joined.begin) ++at;
  std::move_backward(a.spans.begin() + at, a.spans.begin() + a.count, a.spans.begin() + a.count + 1);
  a.spans[at] = joined;
  ++a.count;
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
  a.latestAsked = std::max(a.latestAsked, sinceUs);
  int64_t away = 0;
  for (size_t i = 0; i < a.count; ++i) away += awayWithin(a.spans[i], sinceUs, now);
  return away;
}

void kitForgetTimeAway() {
  stoppedUnclaimedUs.store(0);
  AwaySpans& a = awaySpans();
  const std::lock_guard<std::mutex> hold(a.lock);
  a.count = 0;
  a.latestAsked = std::numeric_limits<int64_t>::min();
}
