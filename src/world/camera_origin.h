#pragma once
// Where the view goes when it centres on a half-tile cell: the transfer
// puts the camera there at once, the scroll back to the hero moves it
// there.

#include <cstdint>

// The display origin (quarter pixels) that puts the middle of half-tile
// column `cellX` (row `cellY`) at the middle of the view, moved by the
// camera correction of the system state. Held inside the map unless the
// map loops on that axis; a map smaller than the view gives 0.
int32_t cameraOriginX(int64_t cellX);
int32_t cameraOriginY(int64_t cellY);
