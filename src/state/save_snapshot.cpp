#include "state/save_snapshot.h"

#include <algorithm>
#include <type_traits>
#include <utility>

#include "state/save_writes.h"

SaveManager saveManager;
uint8_t saveJustLoaded = 0;

SaveSnapshot::SaveSnapshot() {
  parts = makeEmptySavedParts();
  systemState.heldSaveData = 0;
  relink();
}

SaveSnapshot::SaveSnapshot(const SaveSnapshot& other)
    : systemState(other.systemState),
      variables(other.variables),
      parts(other.parts),
      database(other.database),
      replay(other.replay),
      fileBytes(other.fileBytes),
      fileHoldsIt(other.fileHoldsIt),
      writeUnderWay(other.writeUnderWay),
      diskRefused(other.diskRefused) {
  relink();
}

// A move that copied the system state's texts could run out of memory
// inside a noexcept function.
static_assert(std::is_nothrow_move_constructible_v<SystemState> && std::is_nothrow_move_assignable_v<SystemState>);

SaveSnapshot::SaveSnapshot(SaveSnapshot&& other) noexcept
    : systemState(std::move(other.systemState)),
      variables(std::move(other.variables)),
      parts(std::move(other.parts)),
      database(std::move(other.database)),
      replay(std::move(other.replay)),
      fileBytes(other.fileBytes),
      fileHoldsIt(other.fileHoldsIt),
      writeUnderWay(other.writeUnderWay),
      diskRefused(other.diskRefused) {
  relink();
}

SaveSnapshot& SaveSnapshot::operator=(const SaveSnapshot& other) {
  if (this == &other) return *this;
  systemState = other.systemState;
  // Copied apart and moved in: assigned text by text, the old texts'
  // larger buffers would stay, held beyond what the texts count.
  variables = VariableStore(other.variables);
  parts = other.parts;
  database = other.database;
  replay = other.replay;
  fileBytes = other.fileBytes;
  fileHoldsIt = other.fileHoldsIt;
  writeUnderWay = other.writeUnderWay;
  diskRefused = other.diskRefused;
  relink();
  return *this;
}

SaveSnapshot& SaveSnapshot::operator=(SaveSnapshot&& other) noexcept {
  if (this == &other) return *this;
  systemState = std::move(other.systemState);
  variables = std::move(other.variables);
  parts = std::move(other.parts);
  database = std::move(other.database);
  replay = std::move(other.replay);
  fileBytes = other.fileBytes;
  fileHoldsIt = other.fileHoldsIt;
  writeUnderWay = other.writeUnderWay;
  diskRefused = other.diskRefused;
  relink();
  return *this;
}

void clearSaveManager(SaveManager& manager) {
  manager.loadedPaths.clear();
  // A save the disk refused, or one still on its way there, lives only
  // here: it outlasts the load, and so does the tie of its write, which
  // tells it later whether the disk took it.
  for (auto at = manager.snapshots.begin(); at != manager.snapshots.end();) {
    if (at->second.diskRefused || at->second.writeUnderWay != 0) {
      manager.loadedPaths[at->first] = 1;
      ++at;
    } else {
      at = manager.snapshots.erase(at);
    }
  }
  // Other saves still being written would mark paths of the emptied cache.
  forgetSaveWritesOfDroppedSnapshots(manager);
  manager.missingPaths.clear();
  manager.unsupportedPaths.clear();
  noteCachedTextsChanged(manager);
}

void resetSaveManagerForNewGame(SaveManager& manager) {
  clearSaveManager(manager);
  manager.currentFileName.clear();
  manager.dirtyPaths.clear();
}

namespace {

int64_t cachedSaveLimit = kMaxCachedSaveBytes;

// Whether the file holds the snapshot of `path`, so that it can be read
// again from there. A change waiting for its write, a save whose write is
// still queued and one whose write failed are kept.
bool diskHolds(const SaveManager& manager, const std::string& path, const SaveSnapshot& snapshot) {
  const auto dirty = manager.dirtyPaths.find(path);
  return snapshot.fileHoldsIt && (dirty == manager.dirtyPaths.end() || dirty->second != 1);
}

std::map<std::string, SaveSnapshot>::iterator dropSnapshot(SaveManager& manager,
                                                           std::map<std::string, SaveSnapshot>::iterator at) {
  // Not loaded any more: the next probe reads the file, after the writes
  // queued for it have landed.
  manager.loadedPaths.erase(at->first);
  noteCachedTextsChanged(manager);
  return manager.snapshots.erase(at);
}

// Drops the snapshots holding texts that their files hold, other than the
// one of `store`; `writing` tells whether any kept one waits for its write.
bool dropSnapshotsTheDiskHolds(SaveManager& manager, const VariableStore& store, bool& writing) {
  bool dropped = false;
  writing = false;
  for (auto at = manager.snapshots.begin(); at != manager.snapshots.end();) {
    const SaveSnapshot& snapshot = at->second;
    if (&snapshot.variables == &store || snapshot.variables.heldTextBytes == 0) {
      ++at;
      continue;
    }
    if (!diskHolds(manager, at->first, snapshot)) {
      writing = writing || snapshot.writeUnderWay != 0;
      ++at;
      continue;
    }
    at = dropSnapshot(manager, at);
    dropped = true;
  }
  return dropped;
}

int64_t countCachedTexts(SaveManager& manager) {
  if (manager.cachedTextBytes < 0) {
    int64_t bytes = 0;
    for (const auto& [path, snapshot] : manager.snapshots) bytes += snapshot.variables.heldTextBytes;
    manager.cachedTextBytes = bytes;
  }
  return manager.cachedTextBytes;
}

int64_t textsBeside(SaveManager& manager, const VariableStore& store) {
  if (&store == &variableStore) return countCachedTexts(manager);
  int64_t bytes = variableStore.heldTextBytes;
  for (const auto& [path, snapshot] : manager.snapshots)
    if (&snapshot.variables != &store) bytes += snapshot.variables.heldTextBytes;
  return bytes;
}

}  // namespace

bool keepRefusedSaveOrGiveItUp(SaveManager& manager, const std::string& path) {
  const auto refused = manager.snapshots.find(path);
  if (refused == manager.snapshots.end()) return false;
  // A game can make the disk refuse save after save (a folder in the way
  // of each new slot): what only memory holds of them is bounded.
  int64_t kept = cachedSnapshotBytes(refused->second);
  for (auto at = manager.snapshots.begin(); at != manager.snapshots.end(); ++at)
    if (at != refused && at->second.diskRefused) kept += cachedSnapshotBytes(at->second);
  if (kept > cachedSaveLimit) {
    manager.loadedPaths.erase(path);
    manager.missingPaths.erase(path);
    // A change waiting to be written would make a new save of nothing.
    manager.dirtyPaths.erase(path);
    manager.snapshots.erase(refused);
    noteCachedTextsChanged(manager);
    return false;
  }
  refused->second.diskRefused = true;
  refused->second.writeUnderWay = 0;
  // The game reads its slot from the cache from now on: the file holds an
  // older save or none, and the player saved this one.
  manager.loadedPaths[path] = 1;
  manager.missingPaths[path] = 0;
  return true;
}

void setCachedSaveByteLimit(int64_t bytes) { cachedSaveLimit = bytes > 0 ? bytes : kMaxCachedSaveBytes; }

int64_t cachedSnapshotBytes(const SaveSnapshot& snapshot) {
  // The texts are in the file too: the larger of the two is what it holds.
  return std::max(snapshot.fileBytes, snapshot.variables.heldTextBytes + savedPartsHeldBytes(snapshot.parts));
}

void trimSaveCache(SaveManager& manager, const std::string& keepPath) {
  // Saves whose writes have landed meanwhile may go now.
  takeFinishedSaveWrites(false);
  int64_t held = 0;
  for (const auto& [path, snapshot] : manager.snapshots) held += cachedSnapshotBytes(snapshot);
  for (auto at = manager.snapshots.begin(); held > cachedSaveLimit && at != manager.snapshots.end();) {
    if (at->first == keepPath || !diskHolds(manager, at->first, at->second)) {
      ++at;
      continue;
    }
    held -= cachedSnapshotBytes(at->second);
    at = dropSnapshot(manager, at);
  }
}

int64_t textBytesBesideStore(const VariableStore& store, int64_t needed) {
  SaveManager& manager = saveManager;
  int64_t beside = textsBeside(manager, store);
  if (store.heldTextBytes + needed + beside <= heldTextByteLimit()) return beside;
  // Texts the disk keeps do not take the room of texts only memory keeps.
  takeFinishedSaveWrites(false);
  bool writing = false;
  const bool dropped = dropSnapshotsTheDiskHolds(manager, store, writing);
  beside = dropped ? textsBeside(manager, store) : beside;
  if (!writing || store.heldTextBytes + needed + beside <= heldTextByteLimit()) return beside;
  // Saves still on their way to the disk hold the room: the script waits
  // for them, as it would for a save command's write, rather than be
  // refused for texts the disk is about to take.
  takeFinishedSaveWrites(true);
  dropSnapshotsTheDiskHolds(manager, store, writing);
  return textsBeside(manager, store);
}
