#pragma once
// The whole-chip drawer: maps whose every chip and autotile has an image
// of its own (from the chip image table), drawn at the image's own size
// and offset with its own animation. Zoomed out, the visible range reaches
// 150 x 150 cells, so each screen row keeps a table of its runs of empty
// cells and drawing jumps over them.

#include <cstdint>

struct MapRenderer;
struct TileDrawRange;
struct LayerPassView;

void drawWholeChipLayers(MapRenderer& renderer, int32_t pass, int32_t row);

// Rebuilds the empty-run table of every row of the range: per row, the
// entry at offset 0 and the entry of each cell with content hold the offset
// of the next cell with content, the column count after the last one.
void buildEmptyRuns(MapRenderer& renderer, const LayerPassView& view, const TileDrawRange& range);
