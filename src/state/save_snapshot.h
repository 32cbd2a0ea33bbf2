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
  // The size of the file last written or read for it: with the texts its
  // variables and its saved parts hold, what the cache counts of it.
  int64_t fileBytes = 0;
  // The file holds this state (read from it, or written), so the cache may
  // drop it and read the file again. A write only queued does not count:
  // the disk may still refuse it, and then the cache is all that holds it.
  bool fileHoldsIt = false;
  // The ticket of the queued write that will make the file hold this state
  // (0: none); any change made to the state since clears it.
  uint64_t writeUnderWay = 0;
  // The disk refused the last write of this state: the file holds an older
  // save or none, so reads and loads of the slot take this one, and neither
  // a trim nor a load empties it from the cache.
  bool diskRefused = false;

  // No map, default system state, a new game's variables, no pictures and
  // an empty database.
  SaveSnapshot();
  SaveSnapshot(const SaveSnapshot& other);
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
  // The texts the cached snapshots' variables hold together; -1 when they
  // changed and are to be counted again.
  int64_t cachedTextBytes = -1;
};

extern SaveManager saveManager;

// Forgets every cached snapshot and the loaded, missing and unsupported
// marks; currentFileName and dirtyPaths stay. A save whose file does not
// hold it yet (its write still queued, or refused by the disk) is the one
// thing left: its slot reads and loads it as before.
void clearSaveManager(SaveManager& manager);
// The same for a new game from the title: nothing of the game before stays
// but the saves that only the cache holds.
void resetSaveManagerForNewGame(SaveManager& manager);

// The disk refused the write of the snapshot cached under `path`: it stays
// as the slot's save, counted against the cache's bound, and true. False
// when the saves kept so would pass that bound: the snapshot is erased from
// the cache then (given up), and the slot reads what its file holds again.
bool keepRefusedSaveOrGiveItUp(SaveManager& manager, const std::string& path);

// The cache keeps a snapshot of every save touched, each a whole game
// state, so it is bounded in bytes: past this, snapshots whose file holds
// them are dropped and read again from the file when next asked for. A
// snapshot changed by a script or saved and not yet written (still queued,
// or refused by the disk) stays; the refused ones together stay within the
// bound (keepRefusedSaveOrGiveItUp).
inline constexpr int64_t kMaxCachedSaveBytes = int64_t{256} << 20;
// For tests; 0 or less restores kMaxCachedSaveBytes.
void setCachedSaveByteLimit(int64_t bytes);
// What the cache counts of a snapshot.
int64_t cachedSnapshotBytes(const SaveSnapshot& snapshot);
// Drops snapshots that their files hold, other than the one of `keepPath`,
// while the cache holds more than its bound.
void trimSaveCache(SaveManager& manager, const std::string& keepPath);
// The cached snapshots' texts are to be counted again.
inline void noteCachedTextsChanged(SaveManager& manager) { manager.cachedTextBytes = -1; }

// The texts held by the stores that share `store`'s bound on texts, other
// than `store` itself: the live variables and those of every snapshot in
// the global saveManager's cache. When `store` growing by `needed` would
// pass the bound, snapshots that the disk holds are dropped first.
int64_t textBytesBesideStore(const VariableStore& store, int64_t needed);

// Set by the save command when it loaded a save; the frame then ends early
// and the title/reset pass clears it.
extern uint8_t saveJustLoaded;
