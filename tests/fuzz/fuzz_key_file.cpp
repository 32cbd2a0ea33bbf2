#include <filesystem>

#include "builder/archive_writer.h"
#include "data/game_data_location.h"
#include "fuzz_game.h"
#include "fuzz_targets.h"
#include "platform/file_paths.h"

// The key file and the archive probe read the disk themselves, before the
// file layer starts; their bytes are few, so the input is written out.
bool fuzzKeyFile(const uint8_t* data, size_t size) {
  FuzzGame game;
  static const std::string folder = [] {
    const std::string made = FuzzGame::scratchFolder() + "key/";
    std::error_code ignored;
    std::filesystem::create_directories(made, ignored);
    return made;
  }();
  const std::string path = folder + "Game.kova";
  if (!writeBytesToFile(path, std::span<const uint8_t>(data, size))) return false;
  kitForgetPathCache();
  std::string extension = ".kova";
  const bool keyRead = !locateGameData(folder, extension).empty();
  const int probe = probeGameArchive(path);
  return keyRead || probe >= 9;
}
