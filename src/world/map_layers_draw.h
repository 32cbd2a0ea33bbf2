#pragma once
// Drawing the three tile layers of the running map in three passes a
// frame: pass 0 before the characters, pass 1 one map row at a time between
// them, pass 2 after them. A cell's layers are drawn bottom to top; a tile
// whose draw priority is above the pass holds the rest of its cell for a
// later pass, which resumes where the earlier one stopped.

#include <cstdint>

struct MapRenderer;

// `row` is the map row of pass 1; the other passes pass -1.
void drawMapLayers(MapRenderer& renderer, int32_t pass, int32_t row);
