// Wildcard searches inside an archive (declared in archive_reader.h).

#include <ctime>

#include "data/archive_reader.h"
#include "data/open_archive.h"

namespace {

// Windows file times count 100 ns from 1601-01-01 UTC.
KitFileTime localTimeOf(uint64_t fileTime) {
  KitFileTime out;
  // A file time of zero means no time, and the result keeps its default fields.
  if (fileTime == 0) return out;
  // 11644473600 is the number of seconds from 1601 to 1970. A file time of 116444736000000000
  // therefore gives 0 seconds, which is 1970-01-01 UTC.
  const int64_t seconds = static_cast<int64_t>(fileTime / 10000000) - 11644473600LL;
  const auto t = static_cast<time_t>(seconds);
  std::tm local{};
  // If the conversion fails, the default fields are returned.
  if (!localtime_r(&t, &local)) return out;
  out.year = local.tm_year + 1900;
  out.month = local.tm_mon + 1;
  out.day = local.tm_mday;
  out.hour = local.tm_hour;
  out.minute = local.tm_min;
  out.second = local.tm_sec;
  return out;
}

}  // namespace

ArchiveSearch::~ArchiveSearch() {
  // Releases the slot reference taken in archiveFindFirst. A search whose slot was empty holds
  // nothing to release.
  if (archive_) dropArchiveReference(archiveIndex_, archive_.get());
}

bool ArchiveSearch::next(KitFindData& info) {
  const ArchiveDirectoryEntry folder = archive_->tables.directory(folder_);
  const int codePage = archive_->codePage;
  // `nextIndex_` persists between calls, so each call resumes after the entry returned last time.
  while (nextIndex_ < folder.entryCount) {
    const ArchiveFileEntry entry = archive_->tables.fileEntry(archive_->tables.entryOffset(folder, nextIndex_++));
    // Both the stored upper-case name and the pattern are upper-cased, so matching ignores case.
    if (!matchWildcard(archive_->tables.upperName(entry), pattern_, codePage)) continue;
    info = KitFindData{};
    info.name = archiveTextToUtf8(archive_->tables.storedName(entry), codePage);
    info.isFolder = entry.isFolder();
    // Folders report a size of 0.
    info.size = info.isFolder ? 0 : static_cast<int64_t>(entry.size);
    info.creationTime = localTimeOf(entry.creationTime);
    info.lastWriteTime = localTimeOf(entry.lastWriteTime);
    return true;
  }
  // Then the pseudo-entries, as a folder listing of the original platform
  // shows them.
  const uint64_t pseudoCount = folder_ == 0 ? 1 : 2;
  // Index entryCount stands for "." and entryCount + 1 for "..". The root folder (0) lists only
  // ".".
  while (nextIndex_ < folder.entryCount + pseudoCount) {
    const char* name = nextIndex_++ == folder.entryCount ? "." : "..";
    // The pattern is archive text, so the pseudo-name is converted to that text before matching.
    if (!matchWildcard(utf8ToArchiveText(name, codePage), pattern_, codePage)) continue;
    info = KitFindData{};
    info.name = name;
    info.isFolder = true;
    return true;
  }
  return false;
}

ArchiveFindResult archiveFindFirst(const std::string& pathPattern, std::unique_ptr<ArchiveSearch>& search,
                                   KitFindData& first) {
  int index = -1;
  std::string inner;
  // A nonzero result means the path lies in no archive.
  if (findArchiveForPath(pathPattern, index, inner) != 0) return ArchiveFindNoArchive;
  std::unique_ptr<ArchiveSearch> started(new ArchiveSearch());
  started->archive_ = archiveInSlot(index);
  started->archiveIndex_ = index;
  if (!started->archive_) return ArchiveFindNoMatch;
  const OpenArchive& archive = *started->archive_;

  // Split at the last separator into the folder and the name pattern.
  const std::string text = utf8ToArchiveText(inner, archive.codePage);
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  size_t split = std::string::npos;
  size_t separatorLength = 0;
  // The loop steps by whole characters, so a byte inside a multi-byte character is never taken for
  // a separator.
  for (size_t i = 0; i < text.size();) {
    const size_t length = archiveCharLength(bytes + i, text.size() - i, archive.codePage);
    const int64_t unit = archiveUnitValue(bytes + i, length, archive.codePage);
    // The last separator wins. "SAVE\\*.DAT" splits into the folder "SAVE" and the pattern
    // "*.DAT".
    if (unit == '/' || unit == '\\' || unit == ':') {
      split = i;
      separatorLength = length;
    }
    i += length;
  }
  std::string folderPart = split == std::string::npos ? "" : text.substr(0, split);
  started->pattern_ = split == std::string::npos ? text : text.substr(split + separatorLength);
  upperCaseArchiveName(folderPart, archive.codePage);
  upperCaseArchiveName(started->pattern_, archive.codePage);

  std::optional<uint64_t> folder = findArchiveFolder(archive, folderPart);
  if (!folder) return ArchiveFindNoMatch;  // the destructor drops the reference
  started->folder_ = *folder;
  // With no first match, `started` is destroyed on return, which drops the archive reference, and
  // `search` is left untouched.
  if (!started->next(first)) return ArchiveFindNoMatch;
  search = std::move(started);
  return ArchiveFindFound;
}
