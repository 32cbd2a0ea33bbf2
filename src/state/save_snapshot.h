#pragma once
// A save snapshot is one whole savable game state, the in-memory form of a
// save file. The save manager caches snapshots by the full path of their
// file, so scripts can read and change values of a save without loading it,
// and so that writing a file always writes a snapshot.

#include <cstdint>
#include <map>
#include <string>

#include "data/database_model.h"
#include "state/replay_recorder.h"
#include "state/saved_parts.h"
#include "state/system_state.h"
#include "state/variable_store.h"

struct SaveSnapshot {
  SystemState systemState;
  // Always linked to this snapshot's own systemState, never to another's.
  VariableStore variables;
  // The map, the hero and the pictures, as their owners keep them.
  SavedPartRecords parts;
  Database database;  // a copy of the Changeable Database
  ReplayRecorder replay;

  // No map, default system state, a new game's variables, no pictures and
  // an empty database.
  SaveSnapshot();
  SaveSnapshot(const SaveSnapshot& other);
  // The system state has no move of its own: moving copies it.
  SaveSnapshot(SaveSnapshot&& other) noexcept;
  SaveSnapshot& operator=(const SaveSnapshot& other);
  SaveSnapshot& operator=(SaveSnapshot&& other) noexcept;
  ~SaveSnapshot() = default;

  void relink() { variables.linkedSystemState = &systemState; }
};

// A save manager's tie to the saves still being written for it: replacing
// or destroying the manager unties them, so a save finishing later cannot
// mark a cache that is gone. A copy starts untied.
struct SaveWriteTie {
  SaveWriteTie() = default;
  SaveWriteTie(const SaveWriteTie&) {}
  SaveWriteTie& operator=(const SaveWriteTie&) {
    untie();
    return *this;
  }
  ~SaveWriteTie() { untie(); }
  void untie() const;
};

struct SaveManager {
  // Keyed by the full path (game folder first). Map nodes stay in place, so
  // a snapshot's link to its own system state survives inserts.
  std::map<std::string, SaveSnapshot> snapshots;
  // 1: the cached snapshot holds that file's data.
  std::map<std::string, uint8_t> loadedPaths;
  // 1: opening the file failed; a probe answers false without retrying.
  std::map<std::string, uint8_t> missingPaths;
  // 1: a save of this game holding a part this player cannot read yet. A
  // probe answers false without reading it again, and values written into
  // it are dropped: a new save in its place would lose the player's game.
  std::map<std::string, uint8_t> unsupportedPaths;
  // The path loadSaveFile handled last.
  std::string currentFileName;
  // 1: changed by a write-to-save command, waiting for flushDirtySaves.
  std::map<std::string, int32_t> dirtyPaths;
  SaveWriteTie writes;
};

extern SaveManager saveManager;

// Forgets every cached snapshot and the loaded, missing and unsupported
// marks; currentFileName and dirtyPaths stay.
void clearSaveManager(SaveManager& manager);

// Set by the save command when it loaded a save; the frame then ends early
// and the title/reset pass clears it.
extern uint8_t saveJustLoaded;
