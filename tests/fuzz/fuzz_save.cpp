#include "builder/database_writer.h"
#include "builder/fuzz_seeds.h"
#include "data/database_files.h"
#include "fuzz_game.h"
#include "fuzz_targets.h"
#include "state/save_file.h"
#include "state/save_file_names.h"

bool fuzzSave(const uint8_t* data, size_t size) {
  static const std::vector<uint8_t> project = buildDatabaseProject(makeFuzzDatabase());
  FuzzGame game;
  // The save's database section is read with the game's own ".project".
  changeableFileFormat = DatabaseFileFormat{true, DatabaseFileOptions{}.version, DatabaseFileOptions{}.utf8};
  game.serve(dataPath + kChangeableDatabaseStem + ".project", project);
  std::string path;
  if (!saveFilePath(kDefaultSavePrefix, 1, path)) return false;
  game.serve(path, data, size);
  SaveManager manager;
  return loadSaveFile(manager, 1, false, false, kDefaultSavePrefix);
}
