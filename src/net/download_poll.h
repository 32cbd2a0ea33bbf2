#pragma once
// The main thread's side of a running transfer: once per frame the figures
// are published and a finished worker's outcome is acted on; an abort ends
// a transfer at once.

#include <cstdint>

// Copies the figures into `downloadProgress` (and the latest HTTP status
// into system value 51) and, when the worker has ended, reports a failure
// or stores the text, and releases the waiting interpreter.
void pollDownload();

// Ends a transfer, running or finished and not yet polled, silently: the
// waiting interpreter released, the temp file gone, the status -1. A new
// transfer may start when it returns.
void abortDownload();

// System value 43 + `index` (index 0 to 5).
int32_t downloadValue(int32_t index);
