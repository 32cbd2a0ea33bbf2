#include <filesystem>

#include "builder/archive_writer.h"
#include "data/archive_names.h"
#include "data/archive_reader.h"
#include "data/open_archive.h"
#include "fuzz_game.h"
#include "fuzz_targets.h"
#include "platform/file_paths.h"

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

// The archive as the player meets it: a file below the game folder, opened
// by path and read through the path walk, streamed from the file and then
// preloaded into memory. The bytes are written out, as the disk reads are
// the point.
bool fuzzArchiveDisk(const uint8_t* data, size_t size) {
  FuzzGame game;
  static const std::string folder = [] {
    const std::string made = FuzzGame::scratchFolder() + "archive_disk/";
    std::error_code ignored;
    std::filesystem::create_directories(made, ignored);
    return made;
  }();
  const std::string path = folder + "Data.kova";
  closeArchiveLayer();
  if (!writeBytesToFile(path, std::span<const uint8_t>(data, size))) return false;
  kitForgetPathCache();
  setArchiveKeyString(nullptr);
  setArchiveExtension("kova");
  setArchiveGameFolder(folder);
  bool opened = false;
  for (bool preload : {false, true}) {
    closeArchiveLayer();
    const int index = openArchive(path, preload);
    if (index < 0) continue;
    opened = true;
    std::vector<std::string> paths;
    if (std::shared_ptr<OpenArchive> archive = archiveInSlot(index)) {
      collectMembers(*archive, 0, "", 0, paths);
      dropArchiveReference(index, archive.get());
    }
    for (const std::string& member : paths) {
      std::unique_ptr<ArchiveMemberStream> stream = openArchiveMember(folder + "Data/" + member);
      if (!stream) continue;
      char buffer[4096];
      while (stream->read(buffer, sizeof buffer) > 0) {
      }
      stream->seek(-5, 2);
      stream->read(buffer, 3);
      stream->seek(1, 0);
      stream->read(buffer, 7);
    }
    for (const std::string& pattern : {std::string("Data/*"), std::string("Data/*/*.mps")}) {
      std::unique_ptr<ArchiveSearch> search;
      KitFindData found;
      if (archiveFindFirst(folder + pattern, search, found) != ArchiveFindFound) continue;
      for (int n = 0; n < 512 && search->next(found); ++n) {
      }
    }
    dropArchiveReference(index);
  }
  closeArchiveLayer();
  setArchiveGameFolder("");
  setArchiveExtension("");
  kitForgetPathCache();
  return opened;
}
