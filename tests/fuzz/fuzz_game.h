#pragma once
// A quiet game for one fuzz input: the game folder and the data folder
// point into a scratch folder of the process, files are served from memory
// through the file layer's archive seam (no disk in the fuzzing loop),
// messages, error reports and fatal stops are swallowed, and every global
// a reader changes is put back when the FuzzGame ends, so the targets also
// run inside the test program.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/globals.h"
#include "data/database_files.h"
#include "data/game_basic_data.h"

class FuzzGame {
 public:
  FuzzGame();
  ~FuzzGame();
  FuzzGame(const FuzzGame&) = delete;
  FuzzGame& operator=(const FuzzGame&) = delete;

  // Serves the bytes at `path` (exactly as the reader asks for it) until
  // the FuzzGame ends.
  void serve(const std::string& path, std::vector<uint8_t> bytes);
  void serve(const std::string& path, const uint8_t* data, size_t size) {
    serve(path, std::vector<uint8_t>(data, data + size));
  }

  // The scratch folder of the process (made once, removed at exit), with a
  // trailing "/"; the game folder while a FuzzGame lives.
  static const std::string& scratchFolder();

 private:
  std::string exeFolder_, dataPath_;
  int32_t codePageIndex_;
  int language_;
  GameBasicData basicData_;
  DatabaseFileFormat changeableFormat_;
};

// The running game's state (values, screen, system state, databases, common
// events, the main interpreter, the save cache) kept while a target runs
// scripts or loads saves into it, and put back when it ends; the map, hero
// and pictures a load brought are cleared.
class KeptRunningGame {
 public:
  KeptRunningGame();
  ~KeptRunningGame();
  KeptRunningGame(const KeptRunningGame&) = delete;
  KeptRunningGame& operator=(const KeptRunningGame&) = delete;

 private:
  struct Kept;
  std::unique_ptr<Kept> kept_;
};
