#include <algorithm>

#include "world/map_state.h"
#include "world/world_settings.h"
#include "world/world_units.h"

namespace {

constexpr int32_t kTopLayer = 2;

// Bit of the blocked side for a direction (2, 4, 6, 8; the diagonals share
// the bit of their vertical or horizontal part; 0 and 1 none).
int32_t directionBit(int32_t direction) {
  const int32_t shift = direction / 2 - 1;
  if (shift < 0 || shift > 3) return 0;
  return (1 << shift) & kTileImpassable;
}

// A quarter tile blocks the half-tile cell whose quarter bit is set; a
// negative coordinate names no quarter.
bool quarterBlocked(int32_t bits, int64_t x, int64_t y) {
  const int32_t px = parityOf(x);
  const int32_t py = parityOf(y);
  if (px == 0) return (py == 1 && (bits & kTileBlockLeft)) || (py == 0 && (bits & kTileBlockUp));
  if (px == 1) return (py == 0 && (bits & kTileBlockRight)) || (py == 1 && (bits & kTileBlockDown));
  return false;
}

}  // namespace

namespace {

// The tile index held at tile column c, row r of a layer; -1 outside it.
// Inlined: the step test reads it for every layer of every tile it tests.
inline __attribute__((always_inline)) int32_t storedTileIndex(const MapData& map, int32_t layer, size_t column,
                                                              size_t row) {
  if (layer < 0 || static_cast<size_t>(layer) >= map.layers.size()) return -1;
  const auto& cells = map.layers[static_cast<size_t>(layer)];
  if (column >= cells.size() || row >= cells[column].size()) return -1;
  const int32_t tile = cells[column][row];
  return tile >= 100000 ? tile / 100000 - 1 : wrap32(int64_t{tile} + 32);
}

}  // namespace

int32_t MapState::tileIndexAtWide(int64_t x, int64_t y, int32_t layer) const {
  const int64_t halfW = 2 * int64_t{mapData.header.width};
  const int64_t halfH = 2 * int64_t{mapData.header.height};
  if (halfW <= 0 || halfH <= 0) return -1;
  return storedTileIndex(mapData, layer, static_cast<size_t>(wrapInto(x, halfW) / 2),
                         static_cast<size_t>(wrapInto(y, halfH) / 2));
}

int32_t MapState::getTileIndexAt(int32_t x, int32_t y, int32_t layer) const { return tileIndexAtWide(x, y, layer); }

bool MapState::attributesOf(int32_t tileIndex, int32_t& bits) const {
  if (tileIndex < 0 || static_cast<size_t>(tileIndex) >= tileAttributes.size()) return false;
  bits = tileAttributes[static_cast<size_t>(tileIndex)];
  return true;
}

namespace {

// What the layers of one tile show the step test, top down: each layer's
// tile (an empty one hands the cell to the layer below), up to the first
// that is not transparent. After the last word the test passes, or, where
// a layer has no cell there or its index lies past the attribute table,
// fails. Both columns of a tile read the same words, so a step test walks
// the layers once a tile rather than once a column; and a tile whose words
// block no side (a quarter blocks by those bits too) lets every step
// through, as most tiles of a map do, so its words need no test at all.
struct TileLayers {
  int32_t words[kTopLayer + 1];
  int32_t count = 0;
  bool blockedAfter = false;
  bool open = false;
};

inline __attribute__((always_inline)) TileLayers tileLayersAt(const MapState& state, size_t tileColumn,
                                                              size_t tileRow) {
  TileLayers t;
  int32_t seen = 0;
  for (int32_t layer = kTopLayer; layer >= 0; --layer) {
    int32_t index = storedTileIndex(state.mapData, layer, tileColumn, tileRow);
    while (index == 0 && layer > 0) index = storedTileIndex(state.mapData, --layer, tileColumn, tileRow);
    int32_t a = 0;
    if (!state.attributesOf(index, a)) {
      t.blockedAfter = true;
      return t;
    }
    t.words[t.count++] = a;
    seen |= a;
    if (!(a & kTileTransparent)) break;
  }
  t.open = !(seen & kTileImpassable);
  return t;
}

// Does one tile's attribute word let a step toward direction through the
// half-tile column (x the left column of the character)?
bool columnAllows(int32_t a, int64_t column, int64_t footY, int64_t y, int64_t x, int32_t direction, int32_t unit) {
  if (a & kTileQuarter) {
    if (unit == 2 && (a & kTileImpassable)) return false;
    if (unit == 1 && quarterBlocked(a, column, footY)) return false;
    return true;
  }
  const int32_t xParity = parityOf(x);
  const bool leftColumn = column == x;
  if (direction == 6 && leftColumn && (a & kTileBlockRight) && xParity == 1) return false;
  if (direction == 4 && !leftColumn && (a & kTileBlockLeft) && xParity == 1) return false;
  if (unit == 1 && (a & directionBit(direction))) {
    if (direction == 6 && leftColumn && (a & kTileBlockRight) && xParity == 0) return false;
    if (direction == 4 && leftColumn && (a & kTileBlockLeft) && xParity == 0) return false;
    if (direction == 2 && parityOf(y) == 0) return false;
    if (direction == 8 && parityOf(y) == 1) return false;
  }
  if (unit == 2) {
    if ((direction == 2 && (a & kTileBlockDown)) || (direction == 8 && (a & kTileBlockUp)) ||
        (direction == 4 && (a & kTileBlockLeft)) || (direction == 6 && (a & kTileBlockRight)))
      return false;
  }
  return (a & kTileImpassable) != kTileImpassable;
}

bool columnPassable(const TileLayers& t, int64_t column, int64_t footY, int64_t y, int64_t x, int32_t direction,
                    int32_t unit) {
  if (t.open) return true;
  for (int32_t i = 0; i < t.count; ++i)
    if (!columnAllows(t.words[i], column, footY, y, x, direction, unit)) return false;
  return !t.blockedAfter;
}

}  // namespace

bool MapState::isTilePassableToward(int32_t x, int32_t y, int32_t direction, int32_t unit) const {
  const int64_t footY = int64_t{y} + 1;
  const int64_t halfW = 2 * int64_t{std::max(0, mapData.header.width)};
  const int64_t halfH = 2 * int64_t{std::max(0, mapData.header.height)};
  if (!loopX && (x < 0 || x >= halfW - 1)) return false;
  if (!loopY && (footY < 0 || footY >= halfH)) return false;
  if (halfW <= 0 || halfH <= 0) return false;
  const auto tileRow = static_cast<size_t>(wrapInto(footY, halfH) / 2);
  const auto left = static_cast<size_t>(wrapInto(x, halfW) / 2);
  const auto right = static_cast<size_t>(wrapInto(int64_t{x} + 1, halfW) / 2);
  const TileLayers under = tileLayersAt(*this, left, tileRow);
  if (!columnPassable(under, x, footY, y, x, direction, unit)) return false;
  if (right == left) return columnPassable(under, int64_t{x} + 1, footY, y, x, direction, unit);
  return columnPassable(tileLayersAt(*this, right, tileRow), int64_t{x} + 1, footY, y, x, direction, unit);
}

bool MapState::isPositionPassable(int32_t x, int32_t y) const {
  if (!loopX && (x < 0 || x >= mapHalfWidth())) return false;
  if (!loopY && (y < 0 || y >= mapHalfHeight())) return false;
  for (int32_t layer = kTopLayer; layer >= 0; --layer) {
    int32_t index = tileIndexAtWide(x, y, layer);
    while (index == 0 && layer > 0) index = tileIndexAtWide(x, y, --layer);
    int32_t a = 0;
    if (index == -1) return false;
    if (!attributesOf(index, a)) return false;
    if ((a & kTileImpassable) == kTileImpassable) return false;
    if (a & kTileTransparent) continue;
    if (a & kTileQuarter) return !quarterBlocked(a, x, y);
    if (!(a & kTileLayerBelowDecides)) return true;
  }
  return true;
}

bool MapState::isCounterAt(int32_t x, int32_t y) const {
  if (mapId == -1) return false;
  auto counterBit = [&](int64_t cx, int64_t cy, int32_t layer, bool& anyCell) {
    const int32_t index = tileIndexAtWide(cx, cy, layer);
    if (index == -1) {
      anyCell = false;
      return false;
    }
    int32_t a = 0;
    return attributesOf(index, a) && (a & kTileCounter) != 0;
  };
  for (int32_t layer = kTopLayer; layer >= 0; --layer) {
    bool allCells = true;
    bool counter = false;
    if (halfStepSetting() == 0) {
      for (int64_t dx = -1; dx <= 1; ++dx)
        for (int64_t dy = 0; dy <= 1; ++dy) counter = counterBit(int64_t{x} + dx, int64_t{y} + dy, layer, allCells) || counter;
    } else {
      counter = counterBit(x, y, layer, allCells);
    }
    if (allCells && counter) return true;
  }
  return false;
}

uint8_t MapState::getTileTagAt(int32_t x, int32_t y) const {
  if (mapId == -1) return 0;
  auto tagAt = [&](int64_t cx, int64_t cy, int32_t layer) -> uint8_t {
    const int32_t index = tileIndexAtWide(cx, cy, layer);
    if (index < 0 || static_cast<size_t>(index) >= tileTags.size()) return 0;
    return tileTags[static_cast<size_t>(index)];
  };
  for (int32_t layer = kTopLayer; layer >= 0; --layer) {
    const uint8_t left = tagAt(x, int64_t{y} + 1, layer);
    const uint8_t right = tagAt(int64_t{x} + 1, int64_t{y} + 1, layer);
    if (left != 0 || right != 0) return std::max(left, right);
  }
  return 0;
}
