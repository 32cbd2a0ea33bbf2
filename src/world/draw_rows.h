#pragma once
// The order in which the map scene draws its characters and middle tile
// rows: characters are dropped into buckets by screen sub-row, with no
// comparison sort, and the tile rows are interleaved as the buckets of
// the ordinary list are read.

#include <array>
#include <cstdint>
#include <vector>

// Draw items: n >= 0 event sprite n; kHeroDrawItem the hero; -11 to -15
// followers 0 to 4; -1000 - r middle tile row r; kEndOfDrawItems the end.
inline constexpr int32_t kHeroDrawItem = -10;
inline constexpr int32_t kFirstFollowerDrawItem = -11;
inline constexpr int32_t kEndOfDrawItems = -1;
inline constexpr int32_t kTileRowDrawItemBase = -1000;

struct DrawRows {
  // 0: characters passed through; 1: ordinary characters with the tile
  // rows; 2: characters above all.
  std::array<std::vector<std::vector<int32_t>>, 3> lists;
  int32_t bucketCursor = 0;
  int32_t itemCursor = 0;
  int32_t listCursor = 0;
  int32_t subRowHeight = 4;
  int32_t bucketOffset = 0;
  // The frame's geometry, as the last build saw it.
  int32_t tileSize = 32;
  int32_t bucketsPerTile = 8;
  int32_t screenRows = 15;  // whole tiles on the logical screen
  int32_t mapHeight = 15;
  bool loopY = false;
  // Buckets from the bucket offset down that hold what the screen shows;
  // zoomed out in the whole-chip mode that reaches past the usual limit.
  int32_t visibleBuckets = 0;
};

// Most tile rows above the screen whose buckets the whole-chip mode keeps.
inline constexpr int32_t kMostRowsAboveScreen = 200;

// Empties the lists to `bucketCount` + bucket offset + 1 empty buckets each
// and rewinds the cursors.
void clearDrawRows(DrawRows& rows, int32_t bucketCount);
// Fills the rows from the running map's events, followers and hero. In the
// whole-chip mode the buckets start at the first row of the frame's tile
// draw range (at least one row above the screen, written back), so chips and
// characters above the top of the screen keep their order.
void buildDrawRows(DrawRows& rows);
// The scroll y (pixels) the rows are read at: the display origin (quarter
// pixels) held within the map's height of `mapHeight` tiles. The whole-chip
// mode keeps it above the map's last screenful, where it may go below 0.
int32_t drawScrollY(int32_t displayY, int32_t mapHeight, int32_t tileSize, int32_t screenHeight, bool wholeChip);
// The next item to draw at scroll y (pixels), or kEndOfDrawItems.
int32_t nextDrawItem(DrawRows& rows, int32_t scrollY);
