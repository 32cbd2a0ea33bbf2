#include "data/archive_names.h"
#include "data/archive_reader.h"
#include "data/open_archive.h"
#include "fuzz_game.h"
#include "fuzz_targets.h"

namespace {

// The inner paths (UTF-8) of every file below a folder record. The tables
// passed their check when the archive opened, so the walk ends; the depth
// bound only keeps a long chain from costing much.
void collectMembers(const OpenArchive& archive, uint64_t folderOffset, const std::string& prefix, int depth,
                    std::vector<std::string>& paths) {
  if (depth > 16 || paths.size() > 256) return;
  const ArchiveDirectoryEntry folder = archive.tables.directory(folderOffset);
  for (uint64_t i = 0; i < folder.entryCount && paths.size() <= 256; ++i) {
    const ArchiveFileEntry entry = archive.tables.fileEntry(archive.tables.entryOffset(folder, i));
    const std::string name = prefix + archiveTextToUtf8(archive.tables.storedName(entry), archive.codePage);
    if (entry.isFolder()) {
      collectMembers(archive, archive.tables.folderOf(entry), name + "/", depth + 1, paths);
    } else {
      paths.push_back(name);
    }
  }
}

}  // namespace

bool fuzzArchive(const uint8_t* data, size_t size) {
  FuzzGame game;
  setArchiveKeyString(nullptr);
  const int index = openArchiveFromMemory("fuzz.kova", std::vector<uint8_t>(data, data + size));
  if (index < 0) {
    closeArchiveLayer();
    return false;
  }
  std::vector<std::string> paths;
  if (std::shared_ptr<OpenArchive> archive = archiveInSlot(index)) collectMembers(*archive, 0, "", 0, paths);
  for (const std::string& path : paths) {
    std::unique_ptr<ArchiveMemberStream> stream = openArchiveStream(index, path);
    if (!stream) continue;
    char buffer[4096];
    while (stream->read(buffer, sizeof buffer) > 0) {
    }
    stream->seek(-3, 2);
    stream->read(buffer, 2);
  }
  dropArchiveReference(index);
  closeArchiveLayer();
  return true;
}
