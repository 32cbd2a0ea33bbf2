#pragma once
// How close the process stands to a limit on threads. The system refuses a
// thread with the same error (EAGAIN) when a limit on threads is reached
// and when the thread's stack or records do not fit in memory; the two end
// a run differently, so a refused start looks at the limits themselves.
//
// The limits looked at: the user's tasks under RLIMIT_NPROC (unless the
// user is the system's root, which it does not bind), the system's under
// its most threads and process ids, and the control group's under its
// most tasks. Read without allocating: memory may have run out already.

#include <climits>

// No limit binds, or none could be read.
inline constexpr long kNoThreadLimit = LONG_MAX;

// The fewest threads any binding limit still lets start (0 or less: one is
// reached), or kNoThreadLimit.
long kitThreadsLeftUnderLimits() noexcept;
