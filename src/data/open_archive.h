#pragma once
// One open archive and the lookups inside it, shared by the reader's
// streams and its searches. An OpenArchive does not change after it opened,
// so streams on several threads may use it at once.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/archive_format.h"

struct OpenArchive {
  ArchiveHeader header;
  int codePage = 932;
  std::string path;            // as opened
  uint64_t archiveSize = 0;
  std::vector<uint8_t> image;  // the whole archive, unscrambled, when in memory
  bool inMemory = false;
  ArchiveTables tables;
  bool noKey = false;
  std::string keyString;       // the key string in force when it opened
  ArchiveKey baseKey;

  ArchiveKey fileKey(const ArchiveFileEntry& entry, uint64_t folder) const {
    return makeArchiveKey(tables.buildFileKeyString(keyString, entry, folder));
  }
};

// Opens an archive from its file (or from `image` when given); null with
// the reason in `error` when it cannot. A missing file leaves `error` empty.
std::shared_ptr<OpenArchive> loadOpenArchive(const std::string& path, bool preload,
                                             const std::vector<uint8_t>* image, const std::string& keyString,
                                             std::string& error);

struct ArchiveLookup {
  ArchiveFileEntry entry;
  uint64_t folder = 0;  // the folder record holding it
};

// The folder reached from the root through every component of `folderPath`
// (bytes in the archive's code page; empty components go to the root).
std::optional<uint64_t> findArchiveFolder(const OpenArchive& archive, const std::string& folderPath);
// The file (not folder) at `path` (bytes in the archive's code page).
std::optional<ArchiveLookup> findFileEntry(const OpenArchive& archive, const std::string& path);

// The archive in a slot, with its count raised / lowered (the shared
// pointer keeps it alive for a stream even when the slot is closed first).
std::shared_ptr<OpenArchive> archiveInSlot(int archiveIndex);
void dropArchiveReference(int archiveIndex, const OpenArchive* archive);
