#pragma once
// Pictures' images made good again after the graphics device was lost
// (mode 0) or after the window size or screen mode changed (mode 1). The
// compositor loses nothing, so both modes refill every file image in place:
// graphs and cells keep their handles, and every picture holding them stays
// valid. The two capture graphs are made again from their soft images;
// the keyword rows and every picture that showed a capture are pointed at
// the new graphs before the old ones go, so no picture keeps a released
// handle. Filtered pictures get fresh copies, movies have their state put
// back at the next update, and the mask screen is rebuilt last.

#include <cstdint>

// Modes other than 0 and 1 leave the file images alone and do the rest.
void reloadPictureGraphics(int32_t mode);
