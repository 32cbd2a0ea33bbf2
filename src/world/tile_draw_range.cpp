#include "world/tile_draw_range.h"

#include <algorithm>

#include "core/screen_geometry.h"
#include "state/screen_state.h"

namespace {

int32_t clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2)); }

// Whole tiles covering `extent` pixels, one more for a part tile, one for
// the scroll offset, and one more when the margin left is below 32 pixels.
int32_t standardEnd(int64_t extent, int64_t ts) {
  int64_t end = extent / ts + (extent % ts > 0 ? 1 : 0) + 1;
  if (extent - end * ts + 32 > 0) ++end;
  return clamp32(end);
}

struct Span {
  int64_t first, end;
};

// One axis of the whole-chip range; `view` the logical extent, `screen`
// the drawing extent; `firstShift` moves the first cell further back.
Span wholeChipSpan(int64_t ts, int64_t zoom, int64_t centre, int64_t view, int64_t screen, int64_t firstShift) {
  const int64_t z = std::min<int64_t>(zoom, 100);
  const int64_t a = 100 / z;
  Span s;
  s.first = ((zoom - 100) * centre / ts) / zoom - a + firstShift;
  s.end = ((view - centre) * 100 / zoom + centre) / ts + 300 / z;
  if (screen - ts * zoom * s.end / 100 + 32 > 0) s.end += 1 + a;
  if (s.end - s.first > 149) {
    const int64_t m = (s.first + s.end) / 2;
    s.first = m - 75;
    s.end = m + 75;
  }
  return s;
}

}  // namespace

TileDrawRange loadTileDrawRange() {
  const auto& c = screenState.mapDrawCache;
  return TileDrawRange{c[0], c[1], c[2], c[3], c[4], c[5]};
}

void storeTileDrawRange(const TileDrawRange& r) {
  screenState.mapDrawCache = {r.firstColumn, r.firstRow, r.columnEnd, r.rowEnd, r.columnCacheOffset, r.rowCacheOffset};
}

void invalidateTileDrawRange() { screenState.mapDrawCache[0] = kDrawRangeNotComputed; }

TileDrawRange standardTileDrawRange(int32_t tileSize) {
  const int64_t scale = std::max(1, screenScale);
  const int64_t ts = std::max(1, tileSize);
  TileDrawRange r;
  r.rowEnd = standardEnd(screenHeight / scale, ts);
  r.columnEnd = standardEnd(screenWidth / scale, ts);
  r.firstRow = -1;
  r.firstColumn = -1;
  r.columnCacheOffset = 1;
  r.rowCacheOffset = 2;
  return r;
}

TileDrawRange wholeChipTileDrawRange(int32_t tileSize, int32_t zoom, int32_t centreX, int32_t centreY) {
  const int64_t scale = std::max(1, screenScale);
  const int64_t ts = std::max(1, tileSize);
  const int64_t z = std::max(1, zoom);
  const Span columns = wholeChipSpan(ts, z, centreX, screenWidth / scale, screenWidth, 0);
  // Chips taller than a tile reach down onto the screen from rows above it.
  const Span rows = wholeChipSpan(ts, z, centreY, screenHeight / scale, screenHeight, -10);
  TileDrawRange r;
  r.firstColumn = clamp32(columns.first);
  r.firstRow = clamp32(rows.first);
  r.columnCacheOffset = clamp32(std::max<int64_t>(1, -columns.first));
  r.rowCacheOffset = clamp32(std::max<int64_t>(2, -rows.first));
  r.columnEnd = clamp32(std::min(columns.end, columns.first + 149));
  r.rowEnd = clamp32(std::min(rows.end, rows.first + 149));
  return r;
}
