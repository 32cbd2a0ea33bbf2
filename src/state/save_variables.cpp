#include "state/save_variables.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "core/error_report.h"
#include "core/globals.h"
#include "core/path_helpers.h"
#include "core/processing_location.h"
#include "i18n/translate.h"
#include "platform/file_paths.h"
#include "state/save_file.h"
#include "state/save_file_names.h"
#include "state/save_writes.h"

namespace {

bool isRelativeMapSelf(int32_t code) { return code >= 1100000 && code <= 1199999; }
bool isRelativeCommonSelf(int32_t code) { return code >= 1600000 && code <= 1699999; }

// Creates the save's file empty so that it shows at once; an existing file
// (one that could not be read) is kept as it is rather than emptied.
// `error` is the system's cause of a failure.
bool createEmptySaveFile(const std::string& path, int& error) {
  const std::string real = kitResolvePath(path);
  const int fd = ::open(real.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  error = fd < 0 ? errno : 0;
  if (fd < 0) return error == EEXIST;
  ::close(fd);
  kitForgetPathCache();
  return true;
}

// The snapshot that a write goes into: the cached one when the file was
// read, else a new save started under the path. None for a save that this
// player cannot read yet: writing a new one over it would lose the game
// kept there (the probe has reported it).
SaveSnapshot* snapshotForWrite(SaveManager& manager, int32_t slot, const std::string& prefix) {
  if (slot < 0) return nullptr;
  std::string path;
  if (!saveFilePath(prefix, slot, path)) return nullptr;
  loadSaveFile(manager, slot, false, false, prefix);
  if (manager.unsupportedPaths[path] == 1) return nullptr;
  SaveSnapshot& snapshot = manager.snapshots[path];
  if (manager.loadedPaths[path] != 1) {
    snapshot = SaveSnapshot();
    noteCachedTextsChanged(manager);
    createPathFolders(exeFolder, saveFileName(prefix, slot));
    int error = 0;
    if (!createEmptySaveFile(path, error)) reportError(false, saveFailureText(error), path, formatProcessingLocation());
  }
  manager.dirtyPaths[path] = 1;
  snapshot.fileHoldsIt = false;
  snapshot.writeUnderWay = 0;
  manager.missingPaths[path] = 0;
  manager.loadedPaths[path] = 1;
  return &snapshot;
}

SaveSnapshot* snapshotForRead(SaveManager& manager, int32_t slot, const std::string& prefix) {
  std::string path;
  if (!loadSaveFile(manager, slot, false, false, prefix) || !saveFilePath(prefix, slot, path)) return nullptr;
  auto found = manager.snapshots.find(path);
  return found == manager.snapshots.end() ? nullptr : &found->second;
}

}  // namespace

int32_t readSaveVariable(SaveManager& manager, int32_t slot, int32_t code, const std::string& prefix) {
  if (slot < 0 || isRelativeMapSelf(code) || isRelativeCommonSelf(code)) return 0;
  SaveSnapshot* snapshot = snapshotForRead(manager, slot, prefix);
  if (snapshot == nullptr) return 0;
  snapshot->relink();
  return snapshot->variables.readLocationInt(code, &snapshot->database);
}

std::string readSaveString(SaveManager& manager, int32_t slot, int32_t code, const std::string& prefix) {
  if (slot < 0) return translateUtf8(u"ERROR -1番目以下のデータを読みに行っています");
  if (isRelativeCommonSelf(code)) return {};
  SaveSnapshot* snapshot = snapshotForRead(manager, slot, prefix);
  if (snapshot == nullptr) return {};
  snapshot->relink();
  return snapshot->variables.readLocationString(code, &snapshot->database);
}

void writeSaveVariable(SaveManager& manager, int32_t slot, int32_t code, int32_t value, const std::string& prefix) {
  if (isRelativeMapSelf(code) || isRelativeCommonSelf(code)) return;
  SaveSnapshot* snapshot = snapshotForWrite(manager, slot, prefix);
  if (snapshot == nullptr) return;
  snapshot->relink();
  snapshot->variables.writeLocationInt(code, value, &snapshot->database);
}

void writeSaveString(SaveManager& manager, int32_t slot, int32_t code, const std::string& text,
                     const std::string& prefix) {
  if (isRelativeCommonSelf(code)) return;
  SaveSnapshot* snapshot = snapshotForWrite(manager, slot, prefix);
  if (snapshot == nullptr) return;
  snapshot->relink();
  snapshot->variables.writeLocationString(code, &snapshot->database, text);
}

bool flushDirtySaves() {
  if (saveFileBusy()) return true;
  // A report raised by one write may flush again: work on a copy of the
  // list and clear it first, so no save is written twice.
  const std::map<std::string, int32_t> dirty = std::move(saveManager.dirtyPaths);
  saveManager.dirtyPaths.clear();
  for (const auto& [path, flag] : dirty) {
    if (flag == 1) writeSaveFile(saveManager, false, path);
  }
  std::erase_if(saveManager.dirtyPaths, [](const auto& entry) { return entry.second != 1; });
  return true;
}
