#pragma once
// The windowing library shows a message box in a process it forks, and
// waits for that process without looking at signals. Left alone, SIGINT or
// SIGTERM while a box is up either waits for its OK or ends only us, and the
// box stays on screen. This ties the box's process to us instead.

#include <functional>

// Runs `show`, which forks the box's process (once) and waits for it, with
// that process tied to the calling thread: it dies when the thread or the
// program dies, and a SIGINT or SIGTERM that comes meanwhile kills it at
// once, so the wait ends. After `show` returns, such a signal is raised
// again under the handlers in place before, so it acts as it would have
// without a box (a close request, or the default end). A signal that the
// program ignores stays ignored. Returns what `show` returned. One box at
// a time: a second caller waits for the first.
int kitRunBoxInTiedChild(const std::function<int()>& show);
