#include "state/save_snapshot.h"

SaveManager saveManager;
uint8_t saveJustLoaded = 0;

SaveSnapshot::SaveSnapshot() {
  clearPictures(pictures, 0);
  systemState.heldSaveData = 0;
  relink();
}

SaveSnapshot::SaveSnapshot(const SaveSnapshot& other)
    : mapState(other.mapState),
      systemState(other.systemState),
      variables(other.variables),
      player(other.player),
      pictures(other.pictures),
      database(other.database),
      replay(other.replay) {
  relink();
}

SaveSnapshot::SaveSnapshot(SaveSnapshot&& other) noexcept
    : mapState(std::move(other.mapState)),
      systemState(other.systemState),
      variables(std::move(other.variables)),
      player(std::move(other.player)),
      pictures(std::move(other.pictures)),
      database(std::move(other.database)),
      replay(std::move(other.replay)) {
  relink();
}

SaveSnapshot& SaveSnapshot::operator=(const SaveSnapshot& other) {
  if (this == &other) return *this;
  mapState = other.mapState;
  systemState = other.systemState;
  variables = other.variables;
  player = other.player;
  pictures = other.pictures;
  database = other.database;
  replay = other.replay;
  relink();
  return *this;
}

SaveSnapshot& SaveSnapshot::operator=(SaveSnapshot&& other) noexcept {
  if (this == &other) return *this;
  mapState = std::move(other.mapState);
  systemState = other.systemState;
  variables = std::move(other.variables);
  player = std::move(other.player);
  pictures = std::move(other.pictures);
  database = std::move(other.database);
  replay = std::move(other.replay);
  relink();
  return *this;
}

void clearSaveManager(SaveManager& manager) {
  manager.snapshots.clear();
  manager.loadedPaths.clear();
  manager.missingPaths.clear();
}
