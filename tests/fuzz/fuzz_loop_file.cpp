/*
 * Serves the input as a loop file; true when it gives start before end.
 */
#include "fuzz_game.h"
#include "fuzz_targets.h"
#include "media/sound_loop_file.h"

bool fuzzLoopFile(const uint8_t* data, size_t size) {
  FuzzGame game;
  const std::string path = dataPath + "BGM/fuzz_loop.txt";
  game.serve(path, data, size);
  int32_t start = -1, end = -1;
  return readLoopFile(path, start, end) == 0 && start < end;
}
