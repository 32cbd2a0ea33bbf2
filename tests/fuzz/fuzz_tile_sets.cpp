/*
 * Loads the input as the tile-set data file and returns true only when loadTileSets gives 1;
 * tileSetFileVersion is put back so inputs stay independent.
 */
#include "data/tile_sets.h"
#include "fuzz_game.h"
#include "fuzz_targets.h"

bool fuzzTileSets(const uint8_t* data, size_t size) {
  FuzzGame game;
  game.serve(dataPath + "BasicData/TileSetData.dat", data, size);
  const int savedVersion = tileSetFileVersion;
  std::vector<TileSet> list;
  const bool read = loadTileSets(list) == 1;
  tileSetFileVersion = savedVersion;
  return read;
}
