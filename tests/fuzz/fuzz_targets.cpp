#include "fuzz_targets.h"

const std::vector<FuzzTarget>& fuzzTargets() {
  static const std::vector<FuzzTarget> targets = {
      {"game_dat", fuzzGameDat}, {"database", fuzzDatabase}, {"common_events", fuzzCommonEvents},
      {"map", fuzzMap},          {"tile_sets", fuzzTileSets}, {"archive", fuzzArchive},
      {"key_file", fuzzKeyFile}, {"save", fuzzSave},          {"game_ini", fuzzGameIni},
      {"csv", fuzzCsv},          {"image", fuzzImage},        {"event_commands", fuzzEventCommands},
      {"save_apply", fuzzSaveApply}, {"archive_disk", fuzzArchiveDisk}, {"download_apply", fuzzDownloadApply},
  };
  return targets;
}
