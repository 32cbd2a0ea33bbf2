#pragma once
// A flag that long work on the main thread looks at between its steps, so
// that it can stop in time: a termination signal raises it at once, and
// while ticks are on a ticker thread raises it a few times a second. Looking
// costs one load; the work makes its real checks (the clock, the window)
// only when the flag is up, and clears it then.

#include <atomic>

inline std::atomic<bool> kitAttention{false};
static_assert(std::atomic<bool>::is_always_lock_free, "raised from a signal handler");

inline bool kitAttentionRaised() { return kitAttention.load(std::memory_order_relaxed); }
inline void kitClearAttention() { kitAttention.store(false, std::memory_order_relaxed); }
// Safe in a signal handler and on any thread.
inline void kitRaiseAttention() { kitAttention.store(true, std::memory_order_relaxed); }

// How often the ticker raises the flag while ticks are on.
inline constexpr int kAttentionTickMs = 100;

// On: the ticker (a thread started at the first call, which lives as long
// as the process) raises the flag every kAttentionTickMs; off: it stops
// raising it. Without a thread the flag comes from signals alone.
void kitSetAttentionTicks(bool on);
