#pragma once
// The map's own copy of one of the game's tilesets: its image names, tags
// and attribute bits, with the second attribute copy that chip settings
// are undone from.

#include <cstdint>

struct MapState;
struct TileSet;

void applyTileSet(MapState& map, const TileSet& tileSet);

// False, changing nothing, when the number names no tileset.
bool useTileSet(MapState& map, int32_t number);
