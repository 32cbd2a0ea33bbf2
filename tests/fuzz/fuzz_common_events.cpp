#include "data/common_events.h"
#include "fuzz_game.h"
#include "fuzz_targets.h"

bool fuzzCommonEvents(const uint8_t* data, size_t size) {
  FuzzGame game;
  game.serve(dataPath + "BasicData/CommonEvent.dat", data, size);
  game.serve(exeFolder + "fuzz.common", data, size);
  std::vector<CommonEvent> fromFile;
  bool read = loadCommonEvents("BasicData/CommonEvent.dat", fromFile) == 1;
  // Imports land after what the list holds, as in a running game.
  std::vector<CommonEvent> imported(2);
  read = importCommonEventFile("fuzz.common", 1, imported) >= 0 || read;
  return read;
}
