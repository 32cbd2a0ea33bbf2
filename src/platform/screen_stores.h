#pragma once
// Screen-sized pixel stores made ready on a spare thread once the window
// is open: the back buffer and the first screen capture each need one
// before the first frame, and fresh memory is paid for page by page (a
// page fault per 4 KiB, tens of microseconds each on some virtual
// machines), which a spare thread can pay while the frame thread loads the
// game.

#include <cstdint>
#include <vector>

#include "platform/pixel_vector.h"

// Starts making two black (0xFF000000) stores of width x height pixels
// aside, in place of any made before. Small screens are not worth it.
void kitPrepareScreenStores(int width, int height);
// A black store of width x height pixels made aside, or an empty one when
// none is ready for that size (the caller then makes its own). A store
// still being filled is waited for; one not yet begun is left to the
// caller, who would do the same work.
KitPixelVector kitTakeScreenStore(int width, int height);
