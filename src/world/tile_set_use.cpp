/*
 * Copies one tileset into the map state: its tags, its attributes (a second copy is kept as
 * loaded), and its image names. Name 0 becomes the base image, and names 1 onward fill the
 * autotile slots.
 */
#include "world/tile_set_use.h"

#include <string>

#include "world/map_state.h"

void applyTileSet(MapState& map, const TileSet& tileSet) {
  map.tileSet = tileSet;
  map.tileTags = map.tileSet.tileTags;
  map.tileAttributes = map.tileSet.tileAttributes;
  map.loadedTileAttributes = map.tileAttributes;
  const auto& names = map.tileSet.imageNames;
  map.baseImageName = names.empty() ? std::string() : names[0];
  // Image names 1 .. 31 are the autotiles; the last slot is not the tileset's.
  for (size_t slot = 0; slot + 1 < map.autotileImageNames.size(); ++slot)
    map.autotileImageNames[slot] = slot + 1 < names.size() ? names[slot + 1] : std::string();
}

bool useTileSet(MapState& map, int32_t number) {
  // Negative numbers and numbers past the list are rejected before anything is copied.
  if (number < 0 || static_cast<size_t>(number) >= map.tileSets.size()) return false;
  applyTileSet(map, map.tileSets[static_cast<size_t>(number)]);
  return true;
}
