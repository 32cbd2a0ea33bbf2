#pragma once
// What the information command may ask about the autotile drawn at a
// position: its quarter patterns, the frame shown, the frame count, the
// registry element of a quarter and the length of one animation cycle.

#include <cstdint>

struct MapRenderer;

// x and y in half tiles. Kind 0 pattern digits + 1 (all four, or with
// `quarterFlag` the one of the quarter at x, y), 1 the frame shown counted
// from 1, 2 the frame count, 3 the registry element of the quarter (-1
// without `quarterFlag`), 4 the cycle length in map frames; kind 5 gives
// `fallback`, any other kind itself. A layer outside 0-2, a position off
// the map or a cell without an autotile gives `fallback`; so do kinds 1-4
// on the empty autotile, which has no image.
int32_t queryAutotileInfo(const MapRenderer& renderer, int32_t kind, int32_t fallback, int32_t x, int32_t y,
                          int32_t layer, int32_t quarterFlag);
