#pragma once
// What a game file held, kept from one read to the next while the file on
// disk stays as it was: a load of a save reads the databases anew, and
// their files rarely change while a game runs.
//
// A file counts as unchanged when one stat finds the same file (device and
// inode) with the same size and times, and this program has written no file
// since (kitFileChanges). Only plain files are kept, and only while no
// archive lies along the path: then the plain file may not be what a read
// would get. A file changed so
// recently that a second change could leave its times as they are is not
// kept.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/files.h"

struct KeptFileStamp {
  std::string path;        // as asked for
  std::string gameFolder;  // the game folder the path was checked against
  std::string resolved;    // as found on disk
  KitFileStamp stamp;
  uint64_t changes = 0;    // kitFileChanges() before the read
  // With the game's archives on: the folders an archive serving the path
  // would lie in, as they were when none did.
  bool archivesOn = false;
  std::vector<std::pair<std::string, KitFileStamp>> archiveFolders;
};

// Taken just before a read of `path`. False when what the read gives must
// not be kept.
bool stampBeforeRead(const std::string& path, KeptFileStamp& stamp);
// Whether `path` is still the file the stamp describes.
bool stillAsStamped(const KeptFileStamp& stamp, const std::string& path);
