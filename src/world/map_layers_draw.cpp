#include "world/map_layers_draw.h"

#include <algorithm>
#include <array>
#include <vector>

#include "media/graphic_registry.h"
#include "platform/draw_state.h"
#include "state/system_state.h"
#include "world/registry_graphics.h"
#include "world/map_layer_cells.h"
#include "world/map_renderer.h"
#include "world/map_state.h"
#include "world/tile_placement.h"
#include "world/whole_chip_draw.h"
#include "world/world_units.h"

namespace {

struct AutotileSource {
  const std::vector<int32_t>* cells = nullptr;
  int32_t quarterColumns = 0;
  int32_t quarterRows = 0;
  int32_t frames = 1;
};

// The registry's cells of this frame's tileset, looked up once per pass.
struct TileSources {
  const std::vector<int32_t>* baseCells = nullptr;
  int64_t chipCount = 0;
  std::array<AutotileSource, kAutotileImageCount> autotiles{};
};

TileSources tileSourcesOf(const MapRenderer& renderer) {
  TileSources s;
  s.baseCells = registryCells(renderer.baseGraphic);
  if (s.baseCells && !s.baseCells->empty()) s.chipCount = static_cast<int64_t>(s.baseCells->size()) - 1;
  for (size_t i = 0; i < s.autotiles.size(); ++i) {
    if (!renderer.autotileLoaded[i]) continue;
    const int32_t index = renderer.autotileGraphics[i];
    AutotileSource& a = s.autotiles[i];
    a.cells = registryCells(index);
    if (!a.cells) continue;
    a.quarterColumns = graphicRegistry.columnCounts[static_cast<size_t>(index)];
    a.quarterRows = graphicRegistry.rowCounts[static_cast<size_t>(index)];
    a.frames = std::max(1, renderer.autotileFrameCounts[i]);
  }
  return s;
}

enum class CellEnd { done, held, programEnded };

void drawAutotile(const AutotileSource& a, TileId tile, int32_t animationFrame, const MapCellPlace& at, int32_t ts,
                  const TilePlacement& placement) {
  const int32_t frame = animationFrame % a.frames;
  const int32_t half = ts / 2;
  for (int32_t q = 0; q < 4; ++q) {
    const int32_t digit = patternDigit(autotilePattern(tile), q);
    // A pattern row past the image's rows has no quarter to show.
    if (2 * digit + (q >> 1) >= a.quarterRows || 2 * frame + (q & 1) >= a.quarterColumns) continue;
    const int32_t element = autotileQuarterElement(frame, a.quarterColumns, digit, q);
    if (static_cast<size_t>(element) >= a.cells->size()) continue;
    placeTileGraph(placement, (*a.cells)[static_cast<size_t>(element)], at.x + (q & 1) * half, at.y + (q >> 1) * half,
                   half, half);
  }
}

// A cell's layers read from the map ahead of its row's draws: each map
// column's cells lie in a store of their own, and a row read between
// draws waits on every read, where reads made in one go overlap.
struct CellTiles {
  TileId tile[3];
  bool present[3];
};

// One layer of a cell: done when drawn or when it has nothing to show.
// `read` holds the cell's layers when they were read ahead.
CellEnd drawCellLayer(MapRenderer& renderer, const TileSources& sources, const TilePlacement& placement,
                      int32_t pass, int32_t ts, const MapCellPlace& at, int32_t layer, const CellTiles* read) {
  TileId tile = 0;
  if (read) {
    if (!read->present[layer]) return CellEnd::done;
    tile = read->tile[layer];
  } else if (!tileAtCell(layer, at.column, at.row, tile)) {
    return CellEnd::done;
  }
  if (tile < 0) {
    endForInvalidTile(tile, layer, at.column, at.row);
    return CellEnd::programEnded;
  }
  uint8_t priority = 0;
  if (!isAutotile(tile)) {
    if (tile >= sources.chipCount || !drawPriorityAt(renderer, attributeIndexOf(tile), priority)) return CellEnd::done;
    if (pass < priority) return CellEnd::held;
    placeTileGraph(placement, (*sources.baseCells)[static_cast<size_t>(tile) + 1], at.x, at.y, ts, ts);
    return CellEnd::done;
  }
  if (!drawPriorityAt(renderer, attributeIndexOf(tile), priority)) return CellEnd::done;
  if (pass < priority) return CellEnd::held;
  const int32_t slot = autotileSlot(autotileNumber(tile));
  if (tile >= kTileIdDrawEnd || slot < 0 || !sources.autotiles[static_cast<size_t>(slot)].cells) return CellEnd::done;
  drawAutotile(sources.autotiles[static_cast<size_t>(slot)], tile, renderer.animationFrame, at, ts, placement);
  return CellEnd::done;
}

// A layer with nothing to show has nothing in any later pass of the frame
// either (the map, the tileset and the priorities stay put while a frame
// draws), so the cell's progress moves past it as past a drawn one: later
// passes look only at the layers still held.
CellEnd drawCellLayers(MapRenderer& renderer, const TileSources& sources, const TilePlacement& placement,
                       int32_t pass, int32_t ts, const MapCellPlace& at, int32_t& progress, const CellTiles* read) {
  for (int32_t layer = progress + 1; layer <= 2; ++layer) {
    const CellEnd end = drawCellLayer(renderer, sources, placement, pass, ts, at, layer, read);
    if (end != CellEnd::done) return end;
    progress = layer;
  }
  return CellEnd::done;
}

// Pass 0 wraps the display row into the map and shifts both by the shake;
// the later passes keep that position.
void placeDisplayForPass(MapRenderer& renderer, int32_t pass, int64_t mapPixelHeight) {
  int64_t y = renderer.displayY;
  if (pass == 0) {
    if (y < 0) y += mapPixelHeight;
    y %= mapPixelHeight;
    renderer.displayX = clampTo32(int64_t{renderer.displayX} - mapState.shakeOffsetX);
    y -= mapState.shakeOffsetY;
  } else {
    y %= mapPixelHeight;
  }
  renderer.displayY = clampTo32(y);
}

void drawStandardLayers(MapRenderer& renderer, int32_t pass, int32_t row) {
  if (mapState.baseImageName != renderer.baseImageName) refreshTileset(renderer);
  if (mapState.zoomPercent <= 0) return;
  LayerPassView view;
  if (!currentLayerPassView(renderer, view)) return;
  const int32_t ts = view.tileSize;
  placeDisplayForPass(renderer, pass, int64_t{view.mapHeight} * ts);
  kitSetBlendMode(0, 255);
  if (pass == 0) renderer.layerProgress.nextFrame();
  renderer.animationFrame = mapState.frameCounter / 20;
  view.displayX = renderer.displayX;
  view.displayY = renderer.displayY;

  const TileDrawRange range = tileDrawRangeOfFrame([ts] { return standardTileDrawRange(ts); });
  const TileSources sources = tileSourcesOf(renderer);
  const TilePlacement placement = currentTilePlacement(false);
  // The columns the pass draws, worked out once rather than per cell: each
  // one's place in the per-cell tables, its map column and screen x.
  struct ColumnPlace {
    int32_t cacheColumn, column, x;
  };
  std::array<ColumnPlace, kTileCacheSide> columns;
  size_t columnCount = 0;
  for (int32_t c = range.firstColumn; c < range.columnEnd; ++c) {
    const int64_t cacheColumn = int64_t{c} + range.columnCacheOffset;
    int32_t column = 0;
    if (cacheColumn < 0 || cacheColumn >= kTileCacheSide || !mapColumnAt(view, c, column)) continue;
    columns[columnCount++] = ColumnPlace{static_cast<int32_t>(cacheColumn), column, cellScreenX(view, c)};
  }
  // Pass 0 reads every layer of every cell; the later passes only those
  // of the few cells still held, which they read as they go.
  std::array<CellTiles, kTileCacheSide> rowTiles;
  forEachPassRow(view, range, pass, row, [&](int32_t r, MapCellPlace at) {
    // forEachPassRow hands over only rows inside the tables.
    const int32_t rowBase = (r + range.rowCacheOffset) * kTileCacheSide;
    if (pass == 0)
      for (size_t k = 0; k < columnCount; ++k)
        for (int32_t layer = 0; layer <= 2; ++layer)
          rowTiles[k].present[layer] = tileAtCell(layer, columns[k].column, at.row, rowTiles[k].tile[layer]);
    for (size_t k = 0; k < columnCount; ++k) {
      const ColumnPlace& place = columns[k];
      const int32_t cache = rowBase + place.cacheColumn;
      at.column = place.column;
      at.x = place.x;
      int32_t& progress = renderer.layerProgress.at(static_cast<size_t>(cache));
      if (drawCellLayers(renderer, sources, placement, pass, ts, at, progress, pass == 0 ? &rowTiles[k] : nullptr) ==
          CellEnd::programEnded)
        return false;
    }
    return true;
  });
}

}  // namespace

void drawMapLayers(MapRenderer& renderer, int32_t pass, int32_t row) {
  applyMapMaskMode();
  if (systemState.tileGraphicsMode == 1) {
    drawWholeChipLayers(renderer, pass, row);
    return;
  }
  drawStandardLayers(renderer, pass, row);
}
