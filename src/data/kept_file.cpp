#include "data/kept_file.h"

#include "core/globals.h"
#include "core/path_helpers.h"
#include "data/file_layer.h"
#include "platform/file_paths.h"
#include "platform/queued_writes.h"

namespace {

// A queued write may be about to replace the file.
bool plainFilesAreWhatAReadGets() { return !archivesMayServe() && kitQueuedWriteCount() == 0; }

}  // namespace

bool stampBeforeRead(const std::string& path, KeptFileStamp& stamp) {
  if (!plainFilesAreWhatAReadGets()) return false;
  stamp.changes = kitFileChanges();
  stamp.path = path;
  stamp.gameFolder = exeFolder;
  if (!staysInsideGameFolder(path, &stamp.resolved)) return false;
  return kitFileStampOf(stamp.resolved, stamp.stamp) && kitFileStampSettled(stamp.stamp);
}

bool stillAsStamped(const KeptFileStamp& stamp, const std::string& path) {
  if (!plainFilesAreWhatAReadGets() || stamp.changes != kitFileChanges() || stamp.path != path ||
      stamp.gameFolder != exeFolder)
    return false;
  KitFileStamp now;
  return kitFileStampOf(stamp.resolved, now) && now == stamp.stamp;
}
