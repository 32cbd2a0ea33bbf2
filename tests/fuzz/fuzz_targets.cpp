/*
 * Lists every fuzz target under the name its seed corpus and findings folder use.
 */
#include "fuzz_targets.h"

const std::vector<FuzzTarget>& fuzzTargets() {
  // Built once on the first call; the replay test checks its size against the seed builder's
  // names.
  static const std::vector<FuzzTarget> targets = {
      {"game_dat", fuzzGameDat}, {"database", fuzzDatabase}, {"common_events", fuzzCommonEvents},
      {"map", fuzzMap},          {"tile_sets", fuzzTileSets}, {"archive", fuzzArchive},
      {"key_file", fuzzKeyFile}, {"save", fuzzSave},          {"game_ini", fuzzGameIni},
      {"csv", fuzzCsv},          {"image", fuzzImage},        {"sound", fuzzSound},
      {"loop_file", fuzzLoopFile}, {"midi", fuzzMidi},         {"movie", fuzzMovie},
      {"text_codes", fuzzTextCodes},
      {"event_commands", fuzzEventCommands}, {"save_apply", fuzzSaveApply}, {"archive_disk", fuzzArchiveDisk},
      {"download_apply", fuzzDownloadApply},
  };
  return targets;
}
