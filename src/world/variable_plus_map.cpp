// Map-position values of the variable operation plus: tags, events,
// passability, tile indexes and attribute bits of a cell.

#include <algorithm>
#include <cstdint>

#include "data/game_basic_data.h"
#include "world/autotile_info.h"
#include "world/character_steps.h"
#include "world/map_renderer.h"
#include "world/map_state.h"
#include "world/variable_plus.h"
#include "world/world_settings.h"
#include "world/world_units.h"

namespace {

// From this version on, and only with a UTF-8 game file, chip indexes are returned unchanged.
constexpr int32_t kCurrentIndexVersion = 230;
constexpr int32_t kLayerTagVersion = 202;

// Older games number their chips without the second row of autotiles.
int32_t mapIndexForOldData(int32_t index) {
  if (worldDataVersion() >= kCurrentIndexVersion && gameBasicData.fileIsUtf8 == 1) return index;
  // In the older numbering, indexes 16-31 have no counterpart and give -1. Indexes from 32 on move
  // down by 16, so 40 becomes 24.
  if (index >= 16 && index <= 31) return -1;
  return index >= 32 ? index - 16 : index;
}

int32_t tagOfIndex(int32_t index) {
  // An index outside the tag table has tag 0.
  if (index < 0 || static_cast<size_t>(index) >= mapState.tileTags.size()) return 0;
  return mapState.tileTags[static_cast<size_t>(index)];
}

int32_t tileAt(int64_t hx, int64_t hy, int32_t layer) { return mapState.tileIndexAtWide(hx, hy, layer); }

int32_t firstEventAt(int64_t x, int64_t y, bool halfTiles) {
  for (const Game_Event& event : mapState.events) {
    // Events whose erase duration is not -1 are skipped.
    if (event.eraseDuration != -1) continue;
    // For whole-tile operands, the event's half-tile position is halved before it is compared with
    // x and y.
    const int64_t ex = halfTiles ? int64_t{event.x} : event.x / 2;
    const int64_t ey = halfTiles ? int64_t{event.y} : event.y / 2;
    if (ex == x && ey == y) return event.id;
  }
  return -1;
}

bool blocked(int64_t hx, int64_t hy, bool halfTiles) {
  const auto cx = static_cast<int32_t>(hx);
  const auto cy = static_cast<int32_t>(hy);
  if (halfTiles) return !mapState.isPositionPassable(cx, cy);
  // Whole-tile passability follows the two-row setting. Setting 0 checks the cell, and setting 1
  // also checks the position one step up. Any other value counts as blocked.
  switch (gameBasicData.byteAt(gameSetting::twoRowSetting)) {
    case 0: return !mapState.isTilePassableToward(cx, cy, 0, 0);
    case 1: return !mapState.isTilePassableToward(cx, cy, 0, 0) || !mapState.isTilePassableToward(cx, cy - 1, 0, 0);
    default: return true;
  }
}

int32_t rearrangedAttributes(int32_t index) {
  int32_t bits = 0;
  if (!mapState.attributesOf(index, bits)) return -1;
  // Packs five attribute bits into 0..31: 0x10 to 1, 0x100 to 2, 0x200 to 4, 0x40 to 8 and 0x80 to
  // 16. For example, bits 0x110 give 3.
  return ((bits & 0x10) ? 1 : 0) | ((bits & 0x100) ? 2 : 0) | ((bits & 0x200) ? 4 : 0) | ((bits & 0x40) ? 8 : 0) |
         ((bits & 0x80) ? 16 : 0);
}

bool isAutotileIndex(int32_t index) { return index >= 1 && index <= 31; }

// The autotile on the top layer that holds one (layer 0 when none above).
int32_t autotileInformation(int32_t kind, int64_t hx, int64_t hy, bool halfTiles) {
  int32_t layer = 0;
  // Layers 2 and then 1 are searched, stopping at the first that holds an autotile index.
  // Otherwise layer 0 is read.
  for (int32_t upper = 2; upper >= 1 && layer == 0; --upper)
    if (isAutotileIndex(tileAt(hx, hy, upper))) layer = upper;
  const int32_t index = tileAt(hx, hy, layer);
  // The result is -1 when the chosen layer holds no autotile or no source is set. The index is
  // passed as the fallback for kind 5.
  if (!isAutotileIndex(index) || !variablePlusSources.autotileInfo) return -1;
  return variablePlusSources.autotileInfo(kind, index, static_cast<int32_t>(hx), static_cast<int32_t>(hy), layer,
                                          halfTiles);
}

}  // namespace

int32_t readMapPositionPlus(int32_t code, int32_t x, int32_t y, bool halfTiles) {
  // Whole-tile operands are doubled to half tiles, so tile (3, 4) becomes (6, 8).
  const int64_t hx = halfTiles ? int64_t{x} : 2 * int64_t{x};
  const int64_t hy = halfTiles ? int64_t{y} : 2 * int64_t{y};
  switch (code) {
    case 0:
      // With half-tile operands on data of version 202 or older, the tag of the topmost layer
      // whose tile has a nonzero tag is used.
      if (halfTiles && worldDataVersion() <= kLayerTagVersion) {
        for (int32_t layer = 2; layer >= 0; --layer)
          if (const int32_t tag = tagOfIndex(tileAt(hx, hy, layer))) return tag;
        return 0;
      }
      return mapState.getTileTagAt(static_cast<int32_t>(hx), static_cast<int32_t>(hy));
    // With whole-tile operands, the event search compares the original x and y rather than the
    // doubled ones.
    case 1: return firstEventAt(halfTiles ? hx : x, halfTiles ? hy : y, halfTiles);
    case 2: return blocked(hx, hy, halfTiles) ? 1 : 0;
    case 3:
      // Code 3 also counts a cell that holds events as blocked.
      return blocked(hx, hy, halfTiles) || !isFreeOfEvents(static_cast<int32_t>(hx), static_cast<int32_t>(hy)) ? 1 : 0;
    case 4:
      // Takes the topmost nonzero index from layer 2 down. Layer 0 is returned even when it is 0.
      for (int32_t layer = 2; layer >= 1; --layer)
        if (const int32_t index = tileAt(hx, hy, layer); index != 0) return mapIndexForOldData(index);
      return mapIndexForOldData(tileAt(hx, hy, 0));
    case 5:
    case 6:
    case 7: return mapIndexForOldData(tileAt(hx, hy, code - 5));
    case 8:
    case 9:
    case 10:
      if (halfTiles) return tagOfIndex(tileAt(hx, hy, code - 8));
      // For whole-tile operands, the tag is the larger of the tags of the tile's two lower half
      // cells.
      return std::max(tagOfIndex(tileAt(hx, hy + 1, code - 8)), tagOfIndex(tileAt(hx + 1, hy + 1, code - 8)));
    case 17:
    case 18:
    case 19: return rearrangedAttributes(tileAt(hx, hy, code - 17));
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: return autotileInformation(code - 11, hx, hy, halfTiles);
    // This is kind 5 with the autotile index as fallback, converted by the older numbering.
    case 16: return mapIndexForOldData(autotileInformation(code - 11, hx, hy, halfTiles));
    default: return 0;
  }
}

int32_t askLiveMapRenderer(int32_t kind, int32_t fallback, int32_t x, int32_t y, int32_t layer, bool quarter) {
  if (!liveMapRenderer) return -1;
  // x and y are wrapped into the map's half-tile size before the renderer is asked.
  return queryAutotileInfo(*liveMapRenderer, kind, fallback, static_cast<int32_t>(wrapInto(x, mapHalfWidth())),
                           static_cast<int32_t>(wrapInto(y, mapHalfHeight())), layer, quarter ? 1 : 0);
}
