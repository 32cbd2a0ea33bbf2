/*
 * Serves the input as Game.dat; true when loadGameBasicData returns 1.
 */
#include "data/game_basic_data.h"
#include "fuzz_game.h"
#include "fuzz_targets.h"

bool fuzzGameDat(const uint8_t* data, size_t size) {
  FuzzGame game;
  const std::string path = dataPath + "BasicData/Game.dat";
  game.serve(path, data, size);
  GameBasicData read;
  return loadGameBasicData(path, true, read) == 1;
}
