#include "state/save_snapshot.h"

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
      replay(other.replay) {
  relink();
}

SaveSnapshot::SaveSnapshot(SaveSnapshot&& other) noexcept
    : systemState(other.systemState),
      variables(std::move(other.variables)),
      parts(std::move(other.parts)),
      database(std::move(other.database)),
      replay(std::move(other.replay)) {
  relink();
}

SaveSnapshot& SaveSnapshot::operator=(const SaveSnapshot& other) {
  if (this == &other) return *this;
  systemState = other.systemState;
  variables = other.variables;
  parts = other.parts;
  database = other.database;
  replay = other.replay;
  relink();
  return *this;
}

SaveSnapshot& SaveSnapshot::operator=(SaveSnapshot&& other) noexcept {
  if (this == &other) return *this;
  systemState = other.systemState;
  variables = std::move(other.variables);
  parts = std::move(other.parts);
  database = std::move(other.database);
  replay = std::move(other.replay);
  relink();
  return *this;
}

void clearSaveManager(SaveManager& manager) {
  // Saves still being written would mark paths of the emptied cache as
  // loaded, with no snapshot behind them.
  manager.writes.untie();
  manager.snapshots.clear();
  manager.loadedPaths.clear();
  manager.missingPaths.clear();
  manager.unsupportedPaths.clear();
}
