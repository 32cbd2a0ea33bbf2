#include "data/kept_file.h"

#include "core/globals.h"
#include "core/path_helpers.h"
#include "data/archive_reader.h"
#include "data/file_layer.h"
#include "platform/file_paths.h"
#include "platform/queued_writes.h"

namespace {

// With the game's archives on (every start switches them on), the plain
// file is what a read gets while no archive lies along its path. The
// folders such an archive would lie in are stamped before the look, so an
// archive that comes later shows in their times.
bool stampArchiveFolders(const std::string& path, KeptFileStamp& stamp) {
  stamp.archiveFolders.clear();
  stamp.archivesOn = archivesMayServe();
  if (!stamp.archivesOn) return true;
  if (!onlyGameArchivesMayServe()) return false;
  for (const std::string& folder : archiveFoldersAlongPath(path)) {
    KitFileStamp folderStamp;
    if (!kitFileStampOf(folder, folderStamp) || !kitFileStampSettled(folderStamp)) return false;
    stamp.archiveFolders.emplace_back(folder, folderStamp);
  }
  return !archiveMayServePath(path);
}

bool archiveFoldersAsStamped(const KeptFileStamp& stamp) {
  if (!archivesMayServe()) return true;
  if (!stamp.archivesOn || !onlyGameArchivesMayServe()) return false;
  for (const auto& [folder, folderStamp] : stamp.archiveFolders) {
    KitFileStamp now;
    if (!kitFileStampOf(folder, now) || !(now == folderStamp)) return false;
  }
  return true;
}

}  // namespace

bool stampBeforeRead(const std::string& path, KeptFileStamp& stamp) {
  // A queued write may be about to replace the file.
  if (kitQueuedWriteCount() != 0) return false;
  stamp.changes = kitFileChanges();
  stamp.path = path;
  stamp.gameFolder = exeFolder;
  if (!stampArchiveFolders(path, stamp)) return false;
  if (!staysInsideGameFolder(path, &stamp.resolved)) return false;
  return kitFileStampOf(stamp.resolved, stamp.stamp) && kitFileStampSettled(stamp.stamp);
}

bool stillAsStamped(const KeptFileStamp& stamp, const std::string& path) {
  if (kitQueuedWriteCount() != 0 || stamp.changes != kitFileChanges() || stamp.path != path ||
      stamp.gameFolder != exeFolder || !archiveFoldersAsStamped(stamp))
    return false;
  KitFileStamp now;
  return kitFileStampOf(stamp.resolved, now) && now == stamp.stamp;
}
