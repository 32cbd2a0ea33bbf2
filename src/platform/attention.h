#pragma once
// A flag that long work on the main thread looks at between its steps, so
// that it can stop in time: a termination signal raises it at once, and
// while ticks are on a ticker thread raises it a few times a second. Looking
// costs one load; the work makes its real checks (the clock, the window)
// only when the flag is up, and clears it then.

#include <atomic>
#include <cstdint>
#include <functional>

inline std::atomic<bool> kitAttention{false};
static_assert(std::atomic<bool>::is_always_lock_free, "raised from a signal handler");

inline bool kitAttentionRaised() { return kitAttention.load(std::memory_order_relaxed); }
// An exchange, not a store: what the raiser wrote before raising (a close
// request) is seen by the checks that follow, and a raise that comes
// meanwhile is never wiped out by a clear that lands after it.
inline void kitClearAttention() { kitAttention.exchange(false, std::memory_order_acq_rel); }
// Safe in a signal handler and on any thread.
inline void kitRaiseAttention() { kitAttention.store(true, std::memory_order_release); }

// How often the ticker raises the flag while ticks are on.
inline constexpr int kAttentionTickMs = 100;

// On: the ticker (a thread started at the first call in this process,
// which lives as long as the process) raises the flag every
// kAttentionTickMs; off: it stops raising it. Without a thread the flag
// comes from signals alone.
void kitSetAttentionTicks(bool on);
// Starts the ticker, its ticks off, unless it runs already; false when the
// system gave no thread for it. The program starts it before the threads
// it can do without, so that a limit on threads leaves it one.
bool kitStartAttentionTicker();
// True when the ticker runs in this process.
bool kitHasAttentionTicker();

// Time that is not the program's own: the main thread waiting on the user
// in a modal box, or the whole process not running (stopped by SIGSTOP or
// Ctrl+Z, a debugger, a frozen container). What bounds the game's own time
// leaves it out. Spans are on the kit's microsecond clock (kitGetUs).

// Runs `wait`, which shows the user something and waits for their answer,
// and returns what it returned: true when it really waited (a box shown and
// answered), false when nothing was shown (no display, a box that failed to
// open). Only a real wait's time is away; the rest was the program's own.
bool kitWaitOnUser(const std::function<bool()>& wait);
// Notes the span from `beginUs` to `endUs` as away. Spans that overlap
// count once.
void kitNoteTimeAway(int64_t beginUs, int64_t endUs);
// The process did not run for `stoppedUs`, ending now. The ticker calls it
// on waking that much later than it asked; safe on any thread.
void kitNoteStopped(int64_t stoppedUs);
// Forgets every span and stop noted so far: what is asked about later
// starts after now.
void kitForgetTimeAway();
// How much of the time from `sinceUs` to now was away: of a span that began
// before `sinceUs` only the part after it. Main thread. What is asked about
// is a frame's time, and frames only move on: a span that ended before the
// latest `sinceUs` asked about may be forgotten.
int64_t kitTimeAwaySince(int64_t sinceUs);
// A ticker this much later than asked was not run: the process was stopped.
inline constexpr int64_t kStoppedAfterLateUs = 1'000'000;
