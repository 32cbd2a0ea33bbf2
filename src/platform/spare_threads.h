#pragma once
// A few threads kept for work a caller hands aside while it goes on: the
// pieces of a large data file read beside its parse, the parts of a whole
// file unscrambled at once. Started when first asked for, they stay:
// starting a thread took 50 to 900 microseconds of the caller's time on a
// virtual machine, and the new thread could then wait milliseconds for a
// processor. After a task a
// thread looks for more, yielding, for a few milliseconds before it sleeps,
// so loads that follow one another find it awake (waking a thread whose
// processor had gone idle took up to five milliseconds there).
//
// A task may run late, or after the caller has stopped waiting for it:
// callers do the work themselves rather than wait for a thread, and a task
// holds what it needs (a shared record) for as long as it runs.

#include <cstddef>
#include <functional>

// Runs `task` once on each of `copies` spare threads, starting threads as
// needed (one for each task queued or running) up to kitMostSpareThreads;
// copies beyond the threads wait for one. Returns at once. When memory
// runs out on the way it throws std::bad_alloc having queued no copy. A
// task that throws ends alone, its exception dropped: a task that someone
// waits for says so itself however it ends.
void kitRunOnSpareThreads(const std::function<void()>& task, unsigned copies);

inline constexpr unsigned kitMostSpareThreads = 4;

// Runs work(0) .. work(parts - 1), each once, on the calling thread and on
// up to `helpers` spare threads, and returns when all are done. Parts are
// claimed one at a time, so the caller never waits for a thread that has
// not come: it does what is left itself, and all of it when no helper
// could be asked for (memory running out). `work` must not depend on which
// thread runs a part. A part that throws stops the parts not yet begun, and
// once the parts begun are over the first exception is thrown here.
void kitShareOut(size_t parts, unsigned helpers, const std::function<void(size_t part)>& work);
