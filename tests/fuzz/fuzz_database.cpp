/*
 * Feeds the fuzz bytes to the database readers one half at a time: first as the .dat beside a
 * valid project, then as the project beside a valid .dat, read at two versions. Success is any
 * load returning 1.
 */
#include "builder/database_writer.h"
#include "builder/fuzz_seeds.h"
#include "data/database_files.h"
#include "fuzz_game.h"
#include "fuzz_targets.h"

bool fuzzDatabase(const uint8_t* data, size_t size) {
  // The valid halves are made once: the loop stays on the readers.
  static const std::vector<uint8_t> validDat = buildDatabaseDat(makeFuzzDatabase());
  static const std::vector<uint8_t> validProject = buildDatabaseProject(makeFuzzDatabase());
  FuzzGame game;
  const std::string stem = kUserDatabaseStem;
  const std::string datPath = dataPath + stem + ".dat";
  const std::string projectPath = dataPath + stem + ".project";

  game.serve(datPath, data, size);
  game.serve(projectPath, validProject);
  Database fromDat;
  fromDat.kind = kUserDatabase;
  bool read = loadDatabase(fromDat, stem) == 1;

  game.serve(datPath, validDat);
  game.serve(projectPath, data, size);
  for (int32_t version : {int32_t{DatabaseFileOptions{}.version}, kDatabaseVersionShort}) {
    Database fromProject;
    fromProject.kind = kUserDatabase;
    // The load comes first in the ||, so it still runs once read is already true.
    read = (loadDatabaseProject(fromProject, stem, version, true) == 1) || read;
  }
  return read;
}
