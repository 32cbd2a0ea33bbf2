#pragma once
// The archive reader: the table of open ".kova" archives shared by every
// file access, the mapping of a path to the first archive along it, member
// streams, wildcard searches inside an archive, and preloading whole
// archives into memory.
//
// Paths are UTF-8, absolute or relative to the kit's current directory, in
// any letter case and with "/" or "\". A path maps to an archive only below
// the game folder: for <game>/Data/Map/A.mps the walk tries <game>/Data.kova,
// then <game>/Data/Map.kova (the file name itself is never tried), so an
// archive lying above the game can never take over its reads. Nor can an
// archive file below the game folder that is a link out of it: such a file
// is never opened. Member names
// compare upper-cased ("a" to "z" only) in the archive's code page.
//
// Archives stay open after their last stream closes; a reference count per
// archive (one per live stream or search, one per preload) decides which
// ones closeUnusedArchives may drop. All functions may be called from any
// thread; a stream itself belongs to one thread at a time.
//
// Damaged archives are refused: the archive does not open (the file layer
// then falls back to plain files) and the refusal is reported once per
// archive path through reportError. Key strings are never reported.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/archive_format.h"
#include "platform/file_search.h"

struct OpenArchive;

// ---- Settings, made at start-up before the first archive opens.
// The extension, without its dot, of the archives the walk looks for: kept
// when it has 1 to 63 characters, else the default "DXA" applies.
void setArchiveExtension(const std::string& extension);
std::string currentArchiveExtension();
// Key string of every archive opened afterwards, cut to 63 bytes; null
// means none (the format's default string applies).
void setArchiveKeyString(const char* keyString);
// Where path walks start (absolute). Empty: the kit's current directory.
void setArchiveGameFolder(const std::string& folder);

// ---- The table of open archives. Indexes are slot numbers (0 to 4095).
// 0 and the archive's index (its count raised by 1) when an archive lies
// along the path; `innerPath` is the rest of the path below it (UTF-8, "/"
// separators). -1 when none does.
int findArchiveForPath(const std::string& path, int& archiveIndex, std::string& innerPath);
// The folders an archive serving `path` would lie in, resolved, from the
// game folder down (each folder of the path but the file's own); empty
// when the path is not below the game folder. A new archive there changes
// the folder's times.
std::vector<std::string> archiveFoldersAlongPath(const std::string& path);
// Opens (or finds open) the archive file at `archivePath` and raises its
// count. With `preload` the whole file is read into memory and unscrambled
// once. The index, or -1.
int openArchive(const std::string& archivePath, bool preload = false, int indexHint = -1);
// Opens an archive image held in memory (copied); its names are read as code
// page 932 whatever its header says. `name` stands for its path.
int openArchiveFromMemory(const std::string& name, const std::vector<uint8_t>& image);
// Lowers an archive's count by 1 (never below 0).
void dropArchiveReference(int archiveIndex);
// Closes archives whose count is 0 (every archive when forced); returns
// the number of used entries looked at.
int closeUnusedArchives(bool force);
// The index of the archive opened under exactly this path, or -1.
int findOpenArchive(const std::string& archivePath);
int countOpenArchives();
int archiveReferenceCount(int archiveIndex);
bool isArchiveInMemory(int archiveIndex);
// Closes every archive and forgets the last path walk (the platform's end).
void closeArchiveLayer();
// The reason the last archive was refused (empty when none was).
std::string lastArchiveRefusal();

// ---- Preloading at start-up.
// Reads a whole archive into memory; it stays open (count 1) until
// releaseArchive. 0, or -1 when it cannot be opened.
int preloadArchive(const std::string& path);
// Drops the preload's reference and closes every unused archive. Paths that
// were never preloaded change nothing. Always 0.
int releaseArchive(const std::string& path);
// 60 % of the available physical memory, at most 3,145,728,000 bytes.
uint64_t archivePreloadBudget(uint64_t availablePhysicalBytes);
// An archive is preloaded when 0 < size < 134,217,728 and size < budget.
bool archiveFitsPreload(int64_t size, uint64_t budget);

// ---- Member streams.
class ArchiveMemberStream {
 public:
  ~ArchiveMemberStream();
  ArchiveMemberStream(const ArchiveMemberStream&) = delete;
  ArchiveMemberStream& operator=(const ArchiveMemberStream&) = delete;

  // Reads up to `byteCount` bytes; 0 at the end, which sets the end flag.
  int64_t read(void* buffer, int64_t byteCount);
  // origin 0 start, 1 current, 2 end; clamped to [0, size]; clears the end
  // flag. 0, or -1 for an unknown origin.
  int seek(int64_t offset, int origin);
  int64_t tell() const { return static_cast<int64_t>(position_); }
  int64_t size() const { return static_cast<int64_t>(entry_.size); }
  bool atEnd() const { return atEnd_; }
  int archiveIndex() const { return archiveIndex_; }

 private:
  friend std::unique_ptr<ArchiveMemberStream> openArchiveStream(int, const std::string&);
  ArchiveMemberStream() = default;

  std::shared_ptr<OpenArchive> archive_;
  int archiveIndex_ = -1;
  ArchiveFileEntry entry_;
  ArchiveMemberLayout layout_;
  std::vector<uint8_t> decoded_;  // coded members, decoded whole at open
  int32_t file_ = -1;             // own handle on the archive file
  uint64_t filePosition_ = ~uint64_t{0};
  ArchiveKey key_;
  bool scrambled_ = false;  // stored bytes still need the XOR
  uint64_t position_ = 0;
  bool atEnd_ = false;
};

// Opens the member at `innerPath` (UTF-8) of an open archive. On success the
// stream takes over one reference of the archive (the one the path mapping
// raised) and gives it back when destroyed; on failure the caller still
// holds it. Null when the member is missing, names a folder, or is damaged.
std::unique_ptr<ArchiveMemberStream> openArchiveStream(int archiveIndex, const std::string& innerPath);

// findArchiveForPath then openArchiveStream, dropping the reference again
// when the member does not open. Null when no archive serves the path.
std::unique_ptr<ArchiveMemberStream> openArchiveMember(const std::string& path);

// ---- Searches inside an archive.
enum ArchiveFindResult {
  ArchiveFindNoArchive,  // no archive lies along the pattern: search plain files
  ArchiveFindNoMatch,    // an archive does, and nothing in it matches
  ArchiveFindFound,      // `search` holds the search, `first` its first match
};

class ArchiveSearch {
 public:
  ~ArchiveSearch();
  ArchiveSearch(const ArchiveSearch&) = delete;
  ArchiveSearch& operator=(const ArchiveSearch&) = delete;
  // The next match: the folder's entries in table order, then "." and (below
  // the root) "..". False at the end.
  bool next(KitFindData& info);

 private:
  friend ArchiveFindResult archiveFindFirst(const std::string&, std::unique_ptr<ArchiveSearch>&, KitFindData&);
  ArchiveSearch() = default;

  std::shared_ptr<OpenArchive> archive_;
  int archiveIndex_ = -1;
  std::string pattern_;  // upper-cased, in the archive's code page
  uint64_t folder_ = 0;
  uint64_t nextIndex_ = 0;
};

// Searches the archive that the pattern's path maps to, e.g.
// "<game>/Data/Picture/*.png". Times are reported in local time.
ArchiveFindResult archiveFindFirst(const std::string& pathPattern, std::unique_ptr<ArchiveSearch>& search,
                                   KitFindData& first);
