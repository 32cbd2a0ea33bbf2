/*
 * buildDrawRows works out the frame's geometry, sizes the buckets and drops every event, follower
 * and the hero into one of three lists by the sub-row of its sort y. nextDrawItem then walks lists
 * 0, 1 and 2 in turn as a resumable iterator; its cursors live in DrawRows. While walking list 1
 * it adds a tile-row item once per tile row. drawScrollY gives the scroll y that reading expects.
 * A build has to happen before a read, since the build rewinds the cursors.
 */
#include "world/draw_rows.h"

#include <algorithm>

#include "core/screen_geometry.h"
#include "data/game_basic_data.h"
#include "state/system_state.h"
#include "world/draw_sub_rows.h"
#include "world/tile_draw_range.h"
#include "world/game_player.h"
#include "world/map_state.h"

void clearDrawRows(DrawRows& rows, int32_t bucketCount) {
  // A negative total gives lists with no buckets.
  const int32_t size = std::max(0, bucketCount + rows.bucketOffset + 1);
  for (auto& list : rows.lists) {
    list.clear();
    list.resize(static_cast<size_t>(size));
  }
  rows.bucketCursor = rows.itemCursor = rows.listCursor = 0;
}

namespace {

struct BucketPlan {
  // Working numbers for one build; they are not kept.
  int32_t bucketCount = 1;
  int32_t visibleRows = 0;
  int32_t tileSizeSetting = 32;
};

// The party always lands on the screen; events and followers below the
// drawn area or above its top are left out.
void addCharacter(DrawRows& rows, const BucketPlan& plan, int32_t list, const Game_Character& c, int32_t item,
                  bool party, bool hero) {
  // Taking q modulo the bucket count wraps a sort y that lies past the map back into the lists.
  // Events with negative q can fall below bucket 0, and they are dropped.
  int32_t q = c.computeSortY() / rows.subRowHeight;
  if (party && q < 0) q = 0;
  const int32_t k = q % plan.bucketCount;
  const int32_t bucket = rows.bucketOffset + k;
  if (!hero) {
    if (bucket < 0) return;
    // The character's cell height in tiles plus the visible rows, counted in buckets. Example:
    // cell height 64, setting 32 and 17 visible rows give (2 + 17) * 8 = 152 buckets.
    const int64_t reach = (int64_t{c.cellHeight} / std::max(1, plan.tileSizeSetting) + plan.visibleRows) *
                          int64_t{rows.bucketsPerTile};
    if (k > reach) return;
  }
  // The hero skips the reach test but must still land inside the list.
  if (bucket < 0 || bucket >= static_cast<int32_t>(rows.lists[list].size())) return;
  rows.lists[list][static_cast<size_t>(bucket)].push_back(item);
}

// The whole-chip mode draws from rows above the screen and, zoomed out,
// far below it: the buckets begin at the range's first row, and the rows a
// character may stand in follow the zoom. A zoom centre far off the screen
// puts that first row far up; no more than kMostRowsAboveScreen rows of
// buckets are kept above the screen.
void placeWholeChipBuckets(DrawRows& rows, BucketPlan& plan, int32_t logicalHeight) {
  TileDrawRange range = loadTileDrawRange();
  // At least one row above the screen. The range is stored back so that later readers see the same
  // first row.
  range.firstRow = std::min(range.firstRow, -1);
  storeTileDrawRange(range);
  const int64_t above = std::min<int64_t>(-int64_t{range.firstRow}, kMostRowsAboveScreen);
  // Example: first row -3, tile 32 and sub-row 4 give an offset of 3 * 32 / 4 = 24 buckets.
  rows.bucketOffset = static_cast<int32_t>(above * rows.tileSize / rows.subRowHeight);
  const int64_t zoom = std::max(1, mapState.zoomPercent);
  // Example: a logical height of 480 at 50 % zoom gives 960 / 32 + 200 / 50 = 34 rows.
  const int64_t visible = (int64_t{logicalHeight} * 100 / zoom) / rows.tileSize + 200 / zoom;
  plan.visibleRows = static_cast<int32_t>(std::min<int64_t>(visible, INT32_MAX / 64));
  rows.visibleBuckets = (plan.visibleRows + 1) * rows.bucketsPerTile;
}

}  // namespace

void buildDrawRows(DrawRows& rows) {
  BucketPlan plan;
  plan.tileSizeSetting = gameBasicData.tileSizeSetting();
  const int32_t ts = std::max(1, tileSize);
  rows.tileSize = ts;
  rows.subRowHeight = drawSubRowHeight(plan.tileSizeSetting, ts);
  rows.bucketsPerTile = std::max(1, ts / rows.subRowHeight);
  const int32_t logicalHeight = screenHeight / std::max(1, screenScale);
  rows.screenRows = logicalHeight / ts;
  rows.mapHeight = mapState.mapData.header.height;
  rows.loopY = mapState.loopY != 0;
  plan.visibleRows = rows.screenRows + 2;
  // Example: a map 15 rows tall on a 15-row screen with 8 buckets per tile gives 8 * 16 + 2 * 8 =
  // 144 buckets.
  plan.bucketCount = rows.bucketsPerTile * (std::max(0, rows.mapHeight) + 1);
  if (rows.mapHeight <= rows.screenRows) plan.bucketCount += 2 * (ts / rows.subRowHeight);
  plan.bucketCount = std::max(1, plan.bucketCount);
  rows.bucketOffset = 0;
  rows.visibleBuckets = 0;
  // This runs before clearDrawRows, because the bucket offset it sets also sizes the lists.
  if (systemState.tileGraphicsMode == 1) placeWholeChipBuckets(rows, plan, logicalHeight);
  clearDrawRows(rows, plan.bucketCount);

  const auto& events = mapState.events;
  // Within one bucket, items are read in the order they are added: pass-through events, ordinary
  // events, followers from the last to the first, the hero, then above-all events.
  for (size_t i = 0; i < events.size(); ++i)
    if (events[i].passThrough && !events[i].aboveAll) addCharacter(rows, plan, 0, events[i], int32_t(i), false, false);
  for (size_t i = 0; i < events.size(); ++i)
    if (!events[i].passThrough && !events[i].aboveAll) addCharacter(rows, plan, 1, events[i], int32_t(i), false, false);
  const int32_t heroList = player.aboveAll ? 2 : player.passThrough ? 0 : 1;
  // At most five followers, added from index 4 down to 0.
  for (int32_t f = std::min<int32_t>(4, static_cast<int32_t>(player.followers.size()) - 1); f >= 0; --f)
    addCharacter(rows, plan, heroList, player.followers[size_t(f)], kFirstFollowerDrawItem - f, true, false);
  addCharacter(rows, plan, heroList, player, kHeroDrawItem, true, true);
  for (size_t i = 0; i < events.size(); ++i)
    if (events[i].aboveAll) addCharacter(rows, plan, 2, events[i], int32_t(i), false, false);
}

// Example: a map 20 rows tall at tile 32 is 640 pixels. A displayY of 2800 gives 700, which wraps
// to 60. In whole-chip mode with a 480-pixel screen, the lowest y kept is (20 - 15) * 32 = 160, so
// a y of 200 becomes -440.
int32_t drawScrollY(int32_t displayY, int32_t mapHeight, int32_t tileSize, int32_t screenHeight, bool wholeChip) {
  const int64_t ts = std::max(1, tileSize);
  const int64_t mapPixels = int64_t{mapHeight} * ts;
  int64_t y = displayY / 4;
  if (mapPixels <= 0) return static_cast<int32_t>(y);
  y %= mapPixels;
  if (wholeChip) {
    const double lowest = (static_cast<double>(mapHeight) - static_cast<double>(screenHeight) / ts) * ts;
    while (static_cast<double>(y) > lowest) y -= mapPixels;
    return static_cast<int32_t>(y);
  }
  while (y > mapPixels) y -= mapPixels;
  while (y < 0) y += mapPixels;
  return static_cast<int32_t>(y);
}

namespace {

// Turns bucket b into a map tile row. The row is the bucket's tile index past the offset, plus the
// whole rows of the scroll y. On a looping map, negative rows fold back into the map; any row
// still below 0 becomes -2.
int32_t tileRowItem(const DrawRows& rows, int32_t b, int32_t y) {
  const int32_t S = std::max(1, rows.bucketsPerTile);
  const int32_t d = rows.subRowHeight;
  const int32_t ts = std::max(1, rows.tileSize);
  const int32_t k = (b - rows.bucketOffset) / S;
  int32_t row;
  if (y >= 0 && y < d) row = k - 1 + (y - d) / ts;
  else if (b < rows.bucketOffset) row = k - 1 + y / ts;
  else row = k + (y - d) / ts;
  if (rows.loopY && rows.mapHeight > 0)
    while (row < 0) row += rows.mapHeight;
  if (row <= -1) row = -2;
  // Example: row 5 gives item -1005, and row -2 gives -998.
  return kTileRowDrawItemBase - row;
}

}  // namespace

int32_t nextDrawItem(DrawRows& rows, int32_t scrollY) {
  const int32_t d = std::max(1, rows.subRowHeight);
  const int32_t S = std::max(1, rows.bucketsPerTile);
  // Reading stops at the larger of two limits: 30 rows past the screen, or the whole-chip visible
  // range. Example: (15 + 30) * 32 / 4 = 360 buckets.
  const int64_t limit = std::max(int64_t{rows.screenRows + 30} * rows.tileSize / d,
                                 int64_t{rows.bucketOffset} + rows.visibleBuckets);
  // The bucket index, modulo the buckets per tile, after which tile rows are emitted, so that they
  // line up with the scroll. Example: 8 per tile, sub-row 4 and scroll 12 give (8 - 3) % 8 = 5, so
  // rows follow buckets 5, 13, 21 and so on.
  const int32_t phase = (S - (scrollY / d) % S) % S;
  for (;;) {
    if (rows.listCursor < 0 || rows.listCursor > 2) return kEndOfDrawItems;
    const auto& list = rows.lists[size_t(rows.listCursor)];
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(int64_t(list.size()), limit));
    if (rows.bucketCursor >= n) {
      if (rows.listCursor == 2) return kEndOfDrawItems;
      ++rows.listCursor;
      rows.bucketCursor = rows.itemCursor = 0;
      continue;
    }
    const auto& bucket = list[size_t(rows.bucketCursor)];
    // Returns one item per call; the cursors let the next call resume here.
    if (rows.itemCursor >= 0 && rows.itemCursor < static_cast<int32_t>(bucket.size()))
      return bucket[size_t(rows.itemCursor++)];
    const int32_t b = rows.bucketCursor;
    rows.bucketCursor = b + 1;
    rows.itemCursor = 0;
    // A tile row comes out only in list 1, after all of the bucket's characters.
    if (rows.listCursor == 1 && b + 1 <= n && b % S == phase) return tileRowItem(rows, b, scrollY);
  }
}
