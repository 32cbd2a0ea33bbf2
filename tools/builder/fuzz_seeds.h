#pragma once
// The seed corpus of the fuzz targets: small, valid files of every reader,
// made by code. The replay test feeds them to the targets so a reader that
// stops accepting its own writer's files fails, and the fuzz script writes
// them out as libFuzzer's starting corpus.

#include <cstdint>
#include <string>
#include <vector>

#include "data/database_model.h"

struct FuzzSeed {
  std::string name;
  std::vector<uint8_t> bytes;
};

// The targets, one per reader, in the order the fuzz script runs them.
const std::vector<std::string>& fuzzTargetNames();

// The seeds of one target (empty for an unknown name). The save seeds need
// the subsystem links installed (the saved parts are written by their
// owners).
std::vector<FuzzSeed> buildFuzzSeeds(const std::string& target);

// The folder-tree records of the download target: each an operation byte
// (its value modulo 8), a name (a length byte, then the bytes) and, for a
// file, its bytes (two length bytes, little-endian, then the bytes).
enum class FuzzTreeOp : uint8_t {
  file,          // a file in the current folder
  folder,        // a folder in the current folder, which it becomes
  up,            // back to the parent (never above the tree's top)
  link,          // a link to a file outside the game folder
  downloadTree,  // from here on, the downloaded tree (the first tree)
  gameTree,      // from here on, the game's own data folder
};

// The title the save seeds carry; the save target reads saves as this game.
inline constexpr char kFuzzGameTitle[] = "Fuzz Quest";

// The database the database, CSV and save seeds are made from: a number
// and a text field, a type without entries, names and defaults.
Database makeFuzzDatabase();
