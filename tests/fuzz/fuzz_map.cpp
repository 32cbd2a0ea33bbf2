/*
 * Serves the input as a map file; true when loadMap succeeds.
 */
#include "data/map_data.h"
#include "fuzz_game.h"
#include "fuzz_targets.h"

bool fuzzMap(const uint8_t* data, size_t size) {
  FuzzGame game;
  game.serve(dataPath + "MapData/Fuzz.mps", data, size);
  MapData map;
  return loadMap(map, "MapData/Fuzz.mps");
}
