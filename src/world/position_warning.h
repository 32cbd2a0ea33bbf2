#pragma once
// The test-play warning about a map position outside the map, given once
// per run and never when the game folder holds "Game_PosErrorStop.txt".

#include <cstdint>

// x, y and the limits in the coordinates the script used.
void warnPositionOutsideMap(int64_t x, int64_t y, int64_t limitX, int64_t limitY);
// Arms the warning again, as at process start (tests).
void resetPositionWarning();
