/*
 * Helpers shared by the tile drawers, working on the global mapState. currentLayerPassView takes a
 * snapshot of the map size, loop flags and display position. mapColumnAt and mapRowAt use that
 * snapshot to turn screen cells into map cells, wrapping on looping axes, and cellScreenX and
 * cellScreenY give their pixel corners. passRows and the cache helpers limit which screen cells
 * are drawn. endForInvalidTile reports a bad tile and ends the program through the draw-links
 * hook, or through std::exit when the hook is unset.
 */
#include "world/map_layer_cells.h"

#include <cstdlib>

#include "core/error_report.h"
#include "core/screen_geometry.h"
#include "i18n/format_message.h"
#include "i18n/translate.h"
#include "platform/mask_screen.h"
#include "state/system_state.h"
#include "world/map_draw_links.h"
#include "world/map_renderer.h"
#include "world/map_state.h"

namespace {

// Needs m > 0. For example, v=-1 and m=20 give 19, and v=45 and m=20 give 5.
int64_t positiveModulo(int64_t v, int64_t m) {
  // Most cells lie on the map already: no division for them.
  if (v >= 0 && v < m) return v;
  const int64_t r = v % m;
  return r < 0 ? r + m : r;
}

bool wrapOrRefuse(int64_t cell, int32_t size, bool loops, int32_t& out) {
  // On a looping axis every cell wraps; on other axes an off-map cell is refused.
  if (!loops && (cell < 0 || cell >= size)) return false;
  out = static_cast<int32_t>(positiveModulo(cell, size));
  return true;
}

}  // namespace

bool currentLayerPassView(const MapRenderer& renderer, LayerPassView& view) {
  view.tileSize = tileSize;
  view.mapWidth = mapState.getMapWidth();
  view.mapHeight = mapState.getMapHeight();
  view.loopX = mapState.loopX != 0;
  view.loopY = mapState.loopY != 0;
  view.displayX = renderer.displayX;
  view.displayY = renderer.displayY;
  // A zero or negative tile size, width or height means there is nothing to draw.
  return view.tileSize > 0 && view.mapWidth > 0 && view.mapHeight > 0;
}

bool mapColumnAt(const LayerPassView& view, int32_t c, int32_t& column) {
  // The first visible column is displayX / tileSize; for example, displayX 100 and ts 32 give 3,
  // so c=2 reads column 5.
  return wrapOrRefuse(int64_t{view.displayX / view.tileSize} + c, view.mapWidth, view.loopX, column);
}

bool mapRowAt(const LayerPassView& view, int32_t r, int32_t& row) {
  return wrapOrRefuse(int64_t{view.displayY / view.tileSize} + r, view.mapHeight, view.loopY, row);
}

int32_t cellScreenX(const LayerPassView& view, int32_t c) {
  // For example, displayX 100 and ts 32 put c=0 at -4 and c=1 at 28, so the partly shown first
  // column starts left of the screen.
  return static_cast<int32_t>(int64_t{c} * view.tileSize - view.displayX % view.tileSize);
}

int32_t cellScreenY(const LayerPassView& view, int32_t r) {
  return static_cast<int32_t>(int64_t{r} * view.tileSize - view.displayY % view.tileSize);
}

bool tileAtCell(int32_t layer, int32_t column, int32_t row, TileId& tile) {
  const auto& layers = mapState.mapData.layers;
  if (layer < 0 || static_cast<size_t>(layer) >= layers.size()) return false;
  const auto& columns = layers[static_cast<size_t>(layer)];
  if (column < 0 || static_cast<size_t>(column) >= columns.size()) return false;
  const auto& cells = columns[static_cast<size_t>(column)];
  if (row < 0 || static_cast<size_t>(row) >= cells.size()) return false;
  tile = cells[static_cast<size_t>(row)];
  return true;
}

int64_t passOneRowBase(const LayerPassView& view) {
  // A shake that lifted the map above its top still draws the rows that
  // the scene's row order counts from the bottom of the map.
  int64_t a = view.displayY;
  // Example: displayY -40 with no shake, a height of 10 and ts 32 gives a = 280, so the base is
  // row 8.
  if (int64_t{view.displayY} + mapState.shakeOffsetY < 0 && view.displayY < 0)
    a += int64_t{view.mapHeight} * view.tileSize;
  return a / view.tileSize;
}

PassRows passRows(const LayerPassView& view, const TileDrawRange& range, int32_t pass, int32_t row) {
  if (pass != 1) return PassRows{range.firstRow, range.rowEnd};
  const int64_t r = int64_t{row} - passOneRowBase(view);
  // For example, row 12 with base 8 gives rows [4, 5). A row beyond rowEnd, or one far below zero,
  // gives an empty range.
  if (r > range.rowEnd || r < INT32_MIN / 2) return PassRows{0, 0};
  return PassRows{static_cast<int32_t>(r), static_cast<int32_t>(r) + 1};
}

bool cacheRowInside(const TileDrawRange& range, int32_t r) {
  const int64_t cacheRow = int64_t{r} + range.rowCacheOffset;
  return cacheRow >= 0 && cacheRow < kTileCacheSide;
}

int32_t cacheIndexOf(const TileDrawRange& range, int32_t c, int32_t r) {
  const int64_t cacheRow = int64_t{r} + range.rowCacheOffset;
  const int64_t cacheColumn = int64_t{c} + range.columnCacheOffset;
  if (cacheRow < 0 || cacheRow >= kTileCacheSide || cacheColumn < 0 || cacheColumn >= kTileCacheSide) return -1;
  // Row-major: cacheRow * kTileCacheSide + cacheColumn.
  return static_cast<int32_t>(cacheRow * kTileCacheSide + cacheColumn);
}

void applyMapMaskMode() {
  // Without the hook, or with the mask screen unused, the mask setting is left alone.
  if (!mapDrawLinks.maskScreenInUse || !mapDrawLinks.maskScreenInUse()) return;
  // The effect command's map mask mode.
  const int32_t mode = systemState.drawEffectOption;
  // Modes -1 and 0 disable the mask, mode 1 enables it, and other values keep the current setting.
  if (mode == -1 || mode == 0) {
    kitEnableMaskScreen(0);
  } else if (mode == 1) {
    kitEnableMaskScreen(1);
  }
}

void endForInvalidTile(TileId tile, int32_t layer, int32_t column, int32_t row) {
  reportError(true, translateUtf8(u"【エラー】"),
              translateUtf8(u"存在しないタイル番号でマップを表示しています、指定箇所を今使用中のチップで上書きしてください"),
              formatMessage(translateUtf8(u"\u3000=>\u3000タイルID %d \u3000座標(レイヤー%d X:%d Y:%d)"), tile, layer + 1,
                            column, row));
  // Without a hook, the program ends at once with std::exit(1).
  if (mapDrawLinks.endProgram) {
    mapDrawLinks.endProgram(1);
  } else {
    std::exit(1);
  }
}
