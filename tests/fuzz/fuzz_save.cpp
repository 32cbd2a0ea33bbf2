#include <filesystem>

#include "builder/database_writer.h"
#include "builder/fuzz_seeds.h"
#include "data/database_files.h"
#include "fuzz_game.h"
#include "fuzz_targets.h"
#include "state/save_file.h"
#include "state/save_file_names.h"
#include "state/save_snapshot.h"
#include "state/save_variables.h"

namespace {

// Serves the input as the save in slot 1, at `path`, beside the game's own
// ".project" that the save's database section is read with.
bool serveFuzzSaveInSlotOne(FuzzGame& game, const uint8_t* data, size_t size, std::string& path) {
  static const std::vector<uint8_t> project = buildDatabaseProject(makeFuzzDatabase());
  changeableFileFormat = DatabaseFileFormat{true, DatabaseFileOptions{}.version, DatabaseFileOptions{}.utf8};
  game.serve(dataPath + kChangeableDatabaseStem + ".project", project);
  if (!saveFilePath(kDefaultSavePrefix, 1, path)) return false;
  game.serve(path, data, size);
  return true;
}

}  // namespace

bool fuzzSave(const uint8_t* data, size_t size) {
  FuzzGame game;
  std::string path;
  if (!serveFuzzSaveInSlotOne(game, data, size, path)) return false;
  SaveManager manager;
  return loadSaveFile(manager, 1, false, false, kDefaultSavePrefix);
}

namespace {

// Codes of every store a save holds, at their first and last cells and
// past them: the save-value commands read and write them in a hostile save.
constexpr int32_t kSaveValueCodes[] = {
    0,          -5,         1'000'123,  1'499'999,     2'000'005,     2'999'999,     2'100'010,
    3'000'002,  3'009'999,  9'000'010,  9'099'999,     9'900'005,     9'999'999,     15'000'105,
    15'999'999, 1'100'000'001, 1'100'100'002, 1'199'999'999, 1'000'000'001, 1'300'000'001,
};

}  // namespace

bool fuzzSaveApply(const uint8_t* data, size_t size) {
  FuzzGame game;
  KeptRunningGame keptGame;
  std::string path;
  if (!serveFuzzSaveInSlotOne(game, data, size, path)) return false;

  SaveManager loading;
  const bool applied = loadSaveFile(loading, 1, true, false, kDefaultSavePrefix);
  SaveManager replaying;
  const bool replayed = loadSaveFile(replaying, 1, false, true, kDefaultSavePrefix);

  // The value commands go through the game's own save cache; what they
  // write lands in the scratch game folder and is removed again.
  saveManager = SaveManager();
  uint32_t sum = 0;  // only keeps the reads from being dropped
  for (int32_t code : kSaveValueCodes) {
    sum += readSaveVariable(saveManager, 1, code, kDefaultSavePrefix);
    sum += static_cast<uint32_t>(readSaveString(saveManager, 1, code, kDefaultSavePrefix).size());
    writeSaveVariable(saveManager, 1, code, code ^ 0x5A5A, kDefaultSavePrefix);
    writeSaveString(saveManager, 1, code, "written", kDefaultSavePrefix);
  }
  for (int32_t code : kSaveValueCodes) sum += readSaveVariable(saveManager, 1, code, kDefaultSavePrefix);
  flushDirtySaves();
  (void)sum;
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
  std::filesystem::remove(path + ".broken", ignored);
  std::filesystem::remove(path + ".anotherGame", ignored);
  return applied && replayed;
}
