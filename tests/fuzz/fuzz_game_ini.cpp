#include "app/game_ini.h"
#include "fuzz_targets.h"

bool fuzzGameIni(const uint8_t* data, size_t size) {
  int start = 0;
  const GameIniSettings settings = parseGameIni(std::string(reinterpret_cast<const char*>(data), size), &start);
  // Written back as the player would at shutdown.
  return !formatGameIni(settings, start, settings.frameSkip, gameIniFormat).empty();
}
