#pragma once
// The height of one bucket of the scene's draw order: characters and tile
// rows are ordered by screen sub-rows of this many pixels.

#include <cstdint>

// tileSizeSetting / 8 for 16, 32 and 40 (2, 4, 5), 4 for 48; any other
// setting (start-up then draws with another tile size) takes tileSize / 8,
// so a tile stays 8 buckets tall. Never below 1.
int32_t drawSubRowHeight(int32_t tileSizeSetting, int32_t tileSize);
