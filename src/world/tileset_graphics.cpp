/*
 * Loads the running map's tileset graphics into the renderer, choosing the path by the system's
 * tile graphics mode. The standard path copies image names from the map state, loads the base
 * image in tile cells and each autotile image in half-tile cells, and records handles, frame
 * counts and loaded flags. Images of the wrong size are reported but still used. The whole-chip
 * path rebuilds the chip tables from the script-set image names and frame counts. Both paths grow
 * mapState.tileAttributes so each loaded chip has an attribute entry.
 */
#include "world/tileset_graphics.h"

#include <algorithm>

#include "core/error_report.h"
#include "core/screen_geometry.h"
#include "i18n/format_message.h"
#include "i18n/translate.h"
#include "platform/graph.h"
#include "state/system_state.h"
#include "state/whole_chip_tables.h"
#include "world/registry_graphics.h"
#include "world/map_renderer.h"
#include "world/map_state.h"

namespace {

// Reads the size of the graph held first in the registry entry. The result is 0 by 0 when the
// entry is missing or has no cells.
void graphSize(int32_t index, int& width, int& height) {
  width = height = 0;
  const std::vector<int32_t>* cells = registryCells(index);
  if (cells && !cells->empty()) kitGetGraphSize((*cells)[0], &width, &height);
}

void reportTileFileAdvice(const std::string& first) {
  reportError(true, first, translateUtf8(u"このままでは強制終了の可能性があります。"),
              translateUtf8(u"「タイルセット設定」で適切なタイル用ファイルを選択してください"));
}

void loadBaseImage(MapRenderer& renderer, int32_t ts) {
  renderer.baseGraphic = loadRegistryGraphic(ts, ts, 1, renderer.baseImageName);
  if (renderer.baseGraphic == -1) return;
  int width = 0, height = 0;
  graphSize(renderer.baseGraphic, width, height);
  // The base image must be exactly eight tiles wide. Any other width is only reported, and loading
  // goes on.
  if (width != kBaseImageColumns * ts) {
    reportTileFileAdvice(formatMessage(
        translateUtf8(u"基本タイルセットの横サイズが%dピクセルになっていません！ => 横%dピクセル"),
        kBaseImageColumns * ts, width));
  }
  // Every chip of the image gets an attribute, so chips past the tileset's
  // table still have a priority and a passability.
  const size_t needed = kChipAttributeOffset + static_cast<size_t>(kBaseImageColumns) * static_cast<size_t>(height / ts);
  // Example: at ts 16 and height 256 there are 16 rows, so 32 + 8 * 16 = 160 entries. The table
  // only grows and never shrinks.
  if (mapState.tileAttributes.size() < needed) mapState.tileAttributes.resize(needed, 0);
}

void loadAutotileImage(MapRenderer& renderer, size_t i, int32_t ts) {
  // The slot is reset first, so a failed load leaves it empty instead of holding the previous
  // image.
  renderer.autotileGraphics[i] = -1;
  renderer.autotileFrameCounts[i] = 0;
  renderer.autotileLoaded[i] = 0;
  const std::string& name = renderer.autotileImageNames[i];
  // Autotile images are cut into quarter cells, half a tile on each side.
  const int32_t graphic = loadRegistryGraphic(ts / 2, ts / 2, 1, name);
  if (graphic == -1) return;
  renderer.autotileLoaded[i] = 1;
  renderer.autotileGraphics[i] = graphic;
  int width = 0, height = 0;
  graphSize(renderer.autotileGraphics[i], width, height);
  // Each animation frame is one tile wide: a 96-pixel-wide image at ts 32 has 3 frames, and an
  // image narrower than ts has 0.
  renderer.autotileFrameCounts[i] = width / ts;
  // The image needs at least one frame and the five pattern rows. A smaller image stays loaded and
  // is only reported.
  if (width < ts || height < kAutotilePatternRows * ts) {
    reportTileFileAdvice(formatMessage(
        translateUtf8(u"オートタイル「%s」が既定値より小さいサイズです！ => 横%d x 縦%dピクセル(既定 %d x %d)"),
        name.c_str(), width, height, ts, kAutotilePatternRows * ts));
  }
}

void loadStandardTileset(MapRenderer& renderer) {
  renderer.baseImageName = mapState.baseImageName;
  for (size_t i = 0; i < renderer.autotileImageNames.size(); ++i)
    renderer.autotileImageNames[i] = mapState.autotileImageNames[i];
  // Without a tile size nothing can be cut into tiles.
  const int32_t ts = tileSize;
  // At ts 1, ts / 2 would make the autotile cells 0 pixels wide.
  if (ts <= 1) {
    renderer.baseGraphic = -1;
    renderer.autotileGraphics.fill(-1);
    renderer.autotileFrameCounts.fill(0);
    renderer.autotileLoaded.fill(0);
    return;
  }
  loadBaseImage(renderer, ts);
  for (size_t i = 0; i < renderer.autotileImageNames.size(); ++i) loadAutotileImage(renderer, i, ts);
}

// Chip images are set one by one by scripts; an entry without an image is
// 0, so a stale handle from an earlier set never draws.
void loadWholeChipImages(MapRenderer& renderer) {
  const std::vector<std::string>& names = wholeChipImageNames();
  const std::vector<int32_t>& counts = wholeChipFrameCounts();
  const size_t n = names.size();
  // Every chip table is rebuilt to the number of names, which drops entries from any earlier set.
  renderer.chipGraphics.assign(n, 0);
  renderer.chipCells.assign(n, {});
  std::vector<int32_t>& sizes = wholeChipFrameSizes();
  sizes.assign(n, 0);
  // Chip image i shows attribute index i - 1: every chip that has an image
  // gets an attribute, and so a draw priority.
  if (n > 1 && mapState.tileAttributes.size() < n - 1) mapState.tileAttributes.resize(n - 1, 0);
  for (size_t i = 0; i < n; ++i) {
    if (names[i].empty()) continue;
    // A missing frame count, or one below 1, is taken as 1.
    const int32_t frames = std::max(1, i < counts.size() ? counts[i] : 1);
    // The image is cut as one column of `frames` rows. Element 0 serves as the chip's graph, and
    // the remaining elements as its frame cells.
    const std::vector<int32_t>* cells = registryCells(loadRegistryGraphic(1, frames, 0, names[i]));
    if (!cells || cells->empty()) continue;
    renderer.chipGraphics[i] = (*cells)[0];
    renderer.chipCells[i].assign(cells->begin() + 1, cells->end());
    int width = 0, height = 0;
    kitGetGraphSize((*cells)[0], &width, &height);
    const int64_t frameHeight = height / frames;
    // Width and frame height are packed as width * 10000 + frame height, capped at INT32_MAX. For
    // example, 48 by 96 with 2 frames gives 480048.
    sizes[i] = static_cast<int32_t>(std::min<int64_t>(int64_t{width} * 10000 + frameHeight, INT32_MAX));
  }
}

}  // namespace

void loadTilesetGraphics(MapRenderer& renderer) {
  // Mode 1 loads whole-chip images; every other value loads the standard tileset.
  if (systemState.tileGraphicsMode == 1) {
    loadWholeChipImages(renderer);
  } else {
    loadStandardTileset(renderer);
  }
}
