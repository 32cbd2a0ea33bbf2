/*
 * Keeps one process-wide table of open archives behind a single mutex, maps file paths to the
 * first archive along them, and opens streams over archive members. findArchiveForPath makes the
 * path absolute and checks that it lies below the walk root. It then either reuses the last hit or
 * tries each folder of the path with the archive extension through openArchiveLocked.
 * openArchiveLocked shares a slot between paths that differ only in letter case, keeps the slot
 * limit, checks the file, and calls loadOpenArchive, which reads and validates the header and
 * tables. openArchiveStream finds the member, and the stream holds the slot's reference until it
 * is destroyed. Refusals are queued under the lock and reported by flushReports after the lock is
 * released.
 */
#include "data/archive_reader.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <set>

#include "core/error_report.h"
#include "core/text_encoding.h"
#include "data/open_archive.h"
#include "i18n/format_message.h"
#include "i18n/translate.h"
#include "platform/file_paths.h"
#include "platform/files.h"

namespace {

// A platform file handle closed when it goes out of scope.
class PlatformFile {
 public:
  // -1 means no file; reset() closes only non-negative handles, so a default-built or released
  // wrapper closes nothing.
  explicit PlatformFile(int32_t handle = -1) : handle_(handle) {}
  ~PlatformFile() { reset(); }
  PlatformFile(const PlatformFile&) = delete;
  PlatformFile& operator=(const PlatformFile&) = delete;
  PlatformFile(PlatformFile&& other) noexcept : handle_(other.release()) {}
  // The self check matters: without it reset() would close the handle before release() could take
  // it back.
  PlatformFile& operator=(PlatformFile&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = other.release();
    }
    return *this;
  }
  int32_t get() const { return handle_; }
  int32_t release() { return std::exchange(handle_, -1); }
  void reset() {
    if (handle_ >= 0) kitPlatformFileClose(handle_);
    handle_ = -1;
  }

 private:
  int32_t handle_;
};

// True only when all `count` bytes arrive; a file that ends before offset + count gives false.
bool readAt(int32_t file, uint64_t offset, uint8_t* out, uint64_t count) {
  if (kitPlatformFileSeek(file, static_cast<int64_t>(offset), KitSeekStart) != 0) return false;
  return kitPlatformFileRead(out, 1, count, file) == static_cast<int64_t>(count);
}

// Only 'a' to 'z' change and bytes of multi-byte characters stay as they are, e.g.
// "/g/data/Map.kova" becomes "/G/DATA/MAP.KOVA".
std::string asciiUpper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return text;
}

// Absolute, "/" separators, no "." or ".." segments, no trailing "/".
std::string absolutePath(const std::string& path) {
  // A relative path gets the current directory in front; the split below then drops "." and empty
  // segments and lets ".." remove the previous one, e.g. "/g/Data/./Map/../A.mps" becomes
  // "/g/Data/A.mps". A ".." at the root is dropped.
  std::string normal = kitNormalisePath(path);
  if (normal.empty() || normal.front() != '/') normal = kitGetCurrentDirectory() + normal;
  std::vector<std::string> parts;
  size_t start = 0;
  // `<=` lets the segment after the last '/' be taken; a trailing '/' yields an empty last part,
  // which is skipped.
  while (start <= normal.size()) {
    size_t end = normal.find('/', start);
    if (end == std::string::npos) end = normal.size();
    const std::string part = normal.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string out;
  for (const std::string& part : parts) out += "/" + part;
  return out.empty() ? "/" : out;
}

std::string asFolderPrefix(std::string folder) {
  // The trailing '/' keeps prefix tests from matching "/gameX/..." against the folder "/game"; an
  // empty folder becomes "/".
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// A slot is free exactly when `archive` is null; `references` counts the streams, searches and
// preloads holding it.
struct ArchiveSlot {
  int32_t references = 0;
  std::shared_ptr<OpenArchive> archive;
  std::string key;  // the path it opened under, upper-cased
};

// All shared state of the reader; every field is read and written only with `lock` held.
struct ArchiveLayer {
  std::mutex lock;
  // Made whole at the first archive opened: a start that opens none (a
  // folder game, or no game at all) need not build them.
  std::vector<ArchiveSlot> slots;
  // Number of slots holding an archive, raised by openArchiveLocked and lowered by
  // closeSlotLocked.
  int used = 0;

  std::string extension;
  // Tells a set key string, even an empty one, from no setting, which falls back to the format's
  // default string.
  bool hasKeyString = false;
  std::string keyString;
  std::string gameFolder;

  // The last archive a path walk found.
  bool cached = false;
  // E.g. "/GAME/DATA" after /game/Data.kova was found.
  std::string cachedPrefix;  // upper-cased, without the trailing "/"
  std::string cachedArchivePath;
  // Passed back as the hint; openArchiveLocked checks the slot's key first, so a stale index only
  // costs a scan.
  int cachedIndex = -1;

  // Upper-cased keys already reported; each path is reported once until closeArchiveLayer clears
  // the set.
  std::set<std::string> reportedPaths;
  std::vector<std::pair<std::string, std::string>> pendingReports;
  // Replaced by each new refusal and not cleared otherwise.
  std::string lastRefusal;
};

// 0 until the first archive opens, because the slots are built lazily.
int slotCount(const ArchiveLayer& l) { return static_cast<int>(l.slots.size()); }

ArchiveLayer& layer() {
  // A function-local static, built on first use; its initialisation is thread-safe under the
  // language rules.
  static ArchiveLayer instance;
  return instance;
}

// Reports collected under the lock go out after it is released: the error
// report may itself read files.
void flushReports() {
  std::vector<std::pair<std::string, std::string>> reports;
  {
    std::lock_guard guard(layer().lock);
    // The swap empties the queue under the lock; reports queued by other threads after this point
    // go out with their own flush.
    reports.swap(layer().pendingReports);
  }
  for (const auto& [path, reason] : reports)
    reportError(true, formatMessage(translateUtf8(u"アーカイブ「%s」を読み込めません：%s"), path, reason));
}

void closeSlotLocked(ArchiveLayer& l, ArchiveSlot& slot) {
  // Dropping the slot's shared_ptr does not free an archive that a stream or search still holds.
  // Callers pass only occupied slots, so `used` stays equal to the occupied count.
  slot = ArchiveSlot{};
  --l.used;
}

// Returns the occupied slots seen, kept or not: three open with counts 0, 1 and 2 and no force
// closes one and returns 3.
int closeUnusedLocked(ArchiveLayer& l, bool force) {
  int looked = 0;
  for (ArchiveSlot& slot : l.slots) {
    if (!slot.archive) continue;
    ++looked;
    if (force || slot.references <= 0) closeSlotLocked(l, slot);
  }
  return looked;
}

// Where path walks start: the game folder, else the kit's current one.
std::string walkRoot(const ArchiveLayer& l) {
  return l.gameFolder.empty() ? asFolderPrefix(absolutePath(kitGetCurrentDirectory())) : l.gameFolder;
}

// Whether an archive file is at `path`: most paths of a walk have none, and
// one look settles it without trying to open it. The look resolves the
// letter case itself, so the path is resolved again only for a hit: every
// file the game opens walks its folders, and resolving each miss twice
// cost a start over a hundred needless file look-ups.
bool archiveFileExists(const std::string& path, std::string& full) {
  if (!kitPathExists(path)) return false;
  full = kitResolvePath(path);
  return true;
}

// An archive file below the game folder must lie inside it when links are
// followed: a game cannot plant a link that makes us read another file as
// its archive.
bool archiveFileStaysInside(const ArchiveLayer& l, const std::string& full) {
  // Both sides are resolved with links followed; only a path that starts with the resolved root is
  // checked further, by kitIsInsideFolder on the part after the root.
  const std::string root = asFolderPrefix(kitResolvePath(walkRoot(l)));
  if (full.size() <= root.size() || full.compare(0, root.size(), root) != 0) return true;
  return kitIsInsideFolder(root, full.substr(root.size()));
}

// Needs the lock held. Returns a slot index with its count raised, or -1. The upper-cased key
// makes "/g/data.kova" and "/G/DATA.KOVA" share one slot.
int openArchiveLocked(ArchiveLayer& l, const std::string& path, bool preload, int hint,
                      const std::vector<uint8_t>* image = nullptr) {
  const std::string key = asciiUpper(path);
  // Fast path for the cached walk: the hinted slot still holds this very key.
  if (hint >= 0 && hint < slotCount(l) && l.slots[static_cast<size_t>(hint)].archive &&
      l.slots[static_cast<size_t>(hint)].key == key) {
    ++l.slots[static_cast<size_t>(hint)].references;
    return hint;
  }
  int freeSlot = -1;
  // The scan remembers a free slot and returns early, count raised, when the key is already open.
  for (int i = 0; i < slotCount(l); ++i) {
    ArchiveSlot& slot = l.slots[static_cast<size_t>(i)];
    if (!slot.archive) {
      freeSlot = i;
    } else if (slot.key == key) {
      ++slot.references;
      return i;
    }
  }
  // At the limit, zero-count archives close first; when every slot is still referenced, nothing is
  // loaded.
  if (l.used >= archive::kMaxOpenArchives) {
    closeUnusedLocked(l, false);
    if (l.used >= archive::kMaxOpenArchives) return -1;
  }
  // The unforced close may have freed slots after the scan found none, so look again.
  if (freeSlot < 0 || l.slots[static_cast<size_t>(freeSlot)].archive) {
    freeSlot = -1;
    for (int i = 0; i < slotCount(l) && freeSlot < 0; ++i)
      if (!l.slots[static_cast<size_t>(i)].archive) freeSlot = i;
  }
  // Images in memory skip the file checks; the file is looked up only after the capacity check.
  if (!image) {
    std::string full;
    if (!archiveFileExists(path, full) || !archiveFileStaysInside(l, full)) return -1;
  }
  std::string error;
  const std::string keyString =
      l.hasKeyString ? l.keyString : std::string(archive::kDefaultKeyString, archive::kDefaultKeyStringBytes);
  std::shared_ptr<OpenArchive> opened = loadOpenArchive(path, preload, image, keyString, error);
  // Null with an empty error means there is no file at the path, which is neither recorded nor
  // reported.
  if (!opened) {
    if (!error.empty()) {
      l.lastRefusal = error;
      // insert().second is true only the first time, so a path refused again and again is queued
      // once.
      if (l.reportedPaths.insert(key).second) l.pendingReports.emplace_back(path, error);
    }
    return -1;
  }
  // The table is built on the first successful open. If kMaxOpenArchives is 4096, as the header's
  // 0 to 4095 indexes say, that first archive gets slot 4095.
  if (l.slots.empty()) {
    // The first archive takes the last slot, as when the slots were made
    // at start.
    l.slots.resize(archive::kMaxOpenArchives);
    freeSlot = archive::kMaxOpenArchives - 1;
  }
  ArchiveSlot& slot = l.slots[static_cast<size_t>(freeSlot)];
  slot.references = 1;
  slot.archive = std::move(opened);
  slot.key = key;
  ++l.used;
  return freeSlot;
}

// Marks every member of an image unscrambled, folder by folder from the
// root (validate() guarantees each folder is reached once).
void unscrambleImage(OpenArchive& archive) {
  // Depth-first from folder offset 0, the root, with a stack of folder offsets.
  std::vector<uint64_t> pending{0};
  while (!pending.empty()) {
    const uint64_t folderOffset = pending.back();
    pending.pop_back();
    const ArchiveDirectoryEntry folder = archive.tables.directory(folderOffset);
    for (uint64_t i = 0; i < folder.entryCount; ++i) {
      const ArchiveFileEntry entry = archive.tables.fileEntry(archive.tables.entryOffset(folder, i));
      if (entry.isFolder()) {
        pending.push_back(archive.tables.folderOf(entry));
        continue;
      }
      ArchiveMemberLayout layout;
      std::string ignored;
      // A member whose data lies outside the image is refused when it opens.
      if (entry.size == 0 || !describeArchiveMember(archive.header, entry, archive.archiveSize, layout, ignored))
        continue;
      // The XOR is done in place, so reads from the image need no key later. Starting the key at
      // entry.size matches read(), which uses entry_.size + position_ with position 0 at the
      // member's start.
      xorWithArchiveKey(archive.image.data() + layout.storedOffset, layout.storedLength, entry.size,
                        archive.fileKey(entry, folderOffset));
    }
  }
}

}  // namespace

// ---- Opening

std::shared_ptr<OpenArchive> loadOpenArchive(const std::string& path, bool preload,
                                             const std::vector<uint8_t>* image, const std::string& keyString,
                                             std::string& error) {
  // Returns the opened archive, or null with `error` set to the reason; null with an empty error
  // means the file does not exist.
  error.clear();
  auto archive = std::make_shared<OpenArchive>();
  archive->path = path;
  // The handle closes on every return. An archive that is not preloaded keeps only its path, and
  // each stream opens its own handle.
  PlatformFile file;
  try {
    if (image) {
      // The caller's image is copied, so the caller may free it afterwards.
      archive->image = *image;
      archive->inMemory = true;
    } else {
      file = PlatformFile(kitPlatformFileOpen(path));
      if (file.get() < 0) return nullptr;  // no archive here: not an error
      if (preload) {
        const int64_t size = kitPlatformFileSize(file.get());
        // The whole file is read into memory; after that the handle closes early.
        archive->image.resize(static_cast<size_t>(size));
        if (!readAt(file.get(), 0, archive->image.data(), archive->image.size())) {
          error = translateUtf8(u"アーカイブファイルを読み込めません");
          return nullptr;
        }
        archive->inMemory = true;
        file.reset();
      }
    }
    archive->keyString = keyString.substr(0, archive::kMaxKeyStringBytes);
    archive->baseKey = makeArchiveKey(archive->keyString);
    // In-memory archives use the image length, others the size of the open file.
    archive->archiveSize = archive->inMemory ? archive->image.size()
                                             : static_cast<uint64_t>(kitPlatformFileSize(file.get()));

    uint8_t headerBytes[archive::kHeaderBytes] = {};
    // Checked before the header is read, so a short file is refused and never read past its end.
    if (archive->archiveSize < archive::kHeaderBytes) {
      error = translateUtf8(u"アーカイブとしては短すぎるファイルです");
      return nullptr;
    }
    if (archive->inMemory)
      std::memcpy(headerBytes, archive->image.data(), sizeof headerBytes);
    else if (!readAt(file.get(), 0, headerBytes, sizeof headerBytes)) {
      error = translateUtf8(u"アーカイブファイルを読み込めません");
      return nullptr;
    }
    if (!parseArchiveHeader(headerBytes, archive->header)) {
      error = translateUtf8(u"バージョン8のアーカイブではありません");
      return nullptr;
    }
    // Images from memory always read names as code page 932, whatever their header says.
    archive->codePage = image ? 932 : archiveCodePage(archive->header.codePage);
    archive->noKey = archive->header.noKey();

    const int64_t storedBytes = storedTableBytes(archive->header, archive->archiveSize);
    // Bounds the table read: at most kMaxTableBytes decoded and twice that plus 1024 stored. A
    // negative count from storedTableBytes also refuses the archive.
    if (storedBytes < 0 || archive->header.tableSize > archive::kMaxTableBytes ||
        static_cast<uint64_t>(storedBytes) > archive::kMaxTableBytes * 2 + 1024) {
      error = translateUtf8(u"テーブルブロックがアーカイブの外にあります");
      return nullptr;
    }
    std::vector<uint8_t> stored(static_cast<size_t>(storedBytes));
    if (archive->inMemory)
      std::copy_n(archive->image.begin() + static_cast<ptrdiff_t>(archive->header.tableOffset), stored.size(),
                  stored.begin());
    else if (!readAt(file.get(), archive->header.tableOffset, stored.data(), stored.size())) {
      error = translateUtf8(u"アーカイブファイルを読み込めません");
      return nullptr;
    }
    std::vector<uint8_t> block;
    // The stored bytes move into the decoder, which fills `block` or sets `error`.
    if (!decodeTableBlock(archive->header, std::move(stored), archive->baseKey, block, error)) return nullptr;
    archive->tables = ArchiveTables(std::move(block), archive->header.fileTableOffset,
                                    archive->header.directoryTableOffset, archiveUnitBytes(archive->codePage));
    // Validation runs before unscrambleImage, whose walk depends on each folder being reached
    // once.
    if (!archive->tables.validate(error)) return nullptr;
    // Archives with noKey were never scrambled, so only keyed images are unscrambled.
    if (archive->inMemory && !archive->noKey) unscrambleImage(*archive);
  } catch (const std::bad_alloc&) {
    error = translateUtf8(u"開くためのメモリが足りません");
    return nullptr;
  }
  return archive;
}

// ---- Lookups

namespace {

// Scans the folder's entries in table order and enters the first folder whose name matches; a file
// with the same name is skipped.
std::optional<uint64_t> enterSubfolder(const OpenArchive& archive, uint64_t folderOffset,
                                       const ArchiveSearchName& key) {
  const ArchiveDirectoryEntry folder = archive.tables.directory(folderOffset);
  for (uint64_t i = 0; i < folder.entryCount; ++i) {
    const ArchiveFileEntry entry = archive.tables.fileEntry(archive.tables.entryOffset(folder, i));
    if (entry.isFolder() && archive.tables.nameMatches(entry, key)) return archive.tables.folderOf(entry);
  }
  return std::nullopt;
}

// Walks `path` from the root. Every component but the last is entered as a
// folder; the last one's search name is returned in `last` (and its folder
// in `folder`) for the caller to look up. Empty components go to the root.
bool walkToLastComponent(const OpenArchive& archive, const std::string& path, uint64_t& folder,
                         ArchiveSearchName& last) {
  // For "Data/Map/A.mps", "Data" and then "Map" are entered as folders, and the walk returns with
  // `last` set to "A.mps" and `folder` set to Map's offset. archiveCharLength skips the separator
  // in the archive's code page. For "Data/", the last component is empty.
  const auto* bytes = reinterpret_cast<const uint8_t*>(path.data());
  size_t position = 0;
  folder = 0;
  while (true) {
    const int64_t consumed = makeSearchName(bytes + position, path.size() - position, archive.codePage, last);
    if (consumed < 0) return false;
    const size_t end = position + static_cast<size_t>(consumed);
    if (end == path.size()) return true;
    // A zero-length component comes from a leading or doubled separator and resets the walk to the
    // root.
    if (consumed == 0) {
      folder = 0;
    } else {
      std::optional<uint64_t> next = enterSubfolder(archive, folder, last);
      if (!next) return false;
      folder = *next;
    }
    position = end + archiveCharLength(bytes + end, path.size() - end, archive.codePage);
  }
}

}  // namespace

std::optional<uint64_t> findArchiveFolder(const OpenArchive& archive, const std::string& folderPath) {
  uint64_t folder = 0;
  ArchiveSearchName last;
  if (!walkToLastComponent(archive, folderPath, folder, last)) return std::nullopt;
  // The offset found is that of the last folder entered.
  if (last.length == 0) return folder;  // empty path or a trailing separator
  return enterSubfolder(archive, folder, last);
}

std::optional<ArchiveLookup> findFileEntry(const OpenArchive& archive, const std::string& path) {
  uint64_t folderOffset = 0;
  ArchiveSearchName key;
  // A trailing separator leaves an empty last component, which names no file.
  if (!walkToLastComponent(archive, path, folderOffset, key) || key.length == 0) return std::nullopt;
  const ArchiveDirectoryEntry folder = archive.tables.directory(folderOffset);
  for (uint64_t i = 0; i < folder.entryCount; ++i) {
    const ArchiveFileEntry entry = archive.tables.fileEntry(archive.tables.entryOffset(folder, i));
    // The folder offset is returned with the entry because the member's key is derived from both.
    if (!entry.isFolder() && archive.tables.nameMatches(entry, key)) return ArchiveLookup{entry, folderOffset};
  }
  return std::nullopt;
}

// ---- Settings

void setArchiveExtension(const std::string& extension) {
  // The length is counted in UTF-16 units, not bytes: "kova" has 4 and is kept, while an empty or
  // over-long extension leaves "" so the default applies.
  const size_t characters = std::u16string(utf8ToWide(extension.c_str())).size();
  std::lock_guard guard(layer().lock);
  layer().extension = (characters >= 1 && characters <= archive::kDefaultExtensionMaxChars) ? extension : "";
  // The cached walk was found with the old extension, so it is dropped.
  layer().cached = false;
}

std::string currentArchiveExtension() {
  std::lock_guard guard(layer().lock);
  return layer().extension.empty() ? archive::kDefaultExtension : layer().extension;
}

void setArchiveKeyString(const char* keyString) {
  std::lock_guard guard(layer().lock);
  layer().hasKeyString = keyString != nullptr;
  // The key string is cut to kMaxKeyStringBytes bytes. Only archives opened afterwards use it,
  // since open ones keep their own copy.
  layer().keyString = keyString ? std::string(keyString).substr(0, archive::kMaxKeyStringBytes) : "";
}

void setArchiveGameFolder(const std::string& folder) {
  std::lock_guard guard(layer().lock);
  // Stored absolute with a trailing '/'. The cache is dropped because the walk root changed.
  layer().gameFolder = folder.empty() ? "" : asFolderPrefix(absolutePath(folder));
  layer().cached = false;
}

// ---- The table

int findArchiveForPath(const std::string& path, int& archiveIndex, std::string& innerPath) {
  // Prefixes compare upper-cased, while innerPath and the archive path keep the caller's letter
  // case.
  int result = -1;
  {
    ArchiveLayer& l = layer();
    std::lock_guard guard(l.lock);
    const std::string full = absolutePath(path);
    const std::string upper = asciiUpper(full);
    const std::string root = asciiUpper(walkRoot(l));
    // The path must be strictly longer than the root, so the root itself never maps to an archive.
    if (upper.size() > root.size() && upper.compare(0, root.size(), root) == 0) {
      // Cache hit: with cachedPrefix "/GAME/DATA", "/game/data/map/a.mps" reopens the cached
      // archive and yields "map/a.mps". If that archive no longer opens, this call returns -1
      // without walking.
      if (l.cached && upper.size() > l.cachedPrefix.size() + 1 &&
          upper.compare(0, l.cachedPrefix.size(), l.cachedPrefix) == 0 && upper[l.cachedPrefix.size()] == '/') {
        const int index = openArchiveLocked(l, l.cachedArchivePath, false, l.cachedIndex);
        if (index >= 0) {
          archiveIndex = index;
          innerPath = full.substr(l.cachedPrefix.size() + 1);
          result = 0;
        }
      } else {
        const std::string extension = l.extension.empty() ? archive::kDefaultExtension : l.extension;
        // Each complete folder of the path below the game folder, in order;
        // the last component (the file name) is never tried.
        for (size_t end = full.find('/', root.size()); end != std::string::npos; end = full.find('/', end + 1)) {
          const std::string archivePath = full.substr(0, end) + "." + extension;
          const int index = openArchiveLocked(l, archivePath, false, -1);
          // A missing file and a refused archive both count as a miss, and the walk goes on
          // deeper.
          if (index < 0) continue;
          l.cached = true;
          l.cachedPrefix = upper.substr(0, end);
          l.cachedArchivePath = archivePath;
          l.cachedIndex = index;
          archiveIndex = index;
          innerPath = full.substr(end + 1);
          result = 0;
          break;
        }
      }
    }
  }
  // Runs after the guard's scope ends, so the lock is not held while reporting.
  flushReports();
  return result;
}

// Collects the folder each candidate archive would sit in. With root "/game/" and
// "/game/Data/Map/A.mps", it gives "/game/" and "/game/Data/", each resolved.
std::vector<std::string> archiveFoldersAlongPath(const std::string& path) {
  std::string root;
  {
    std::lock_guard guard(layer().lock);
    root = walkRoot(layer());
  }
  const std::string full = absolutePath(path);
  std::vector<std::string> folders;
  if (asciiUpper(full).compare(0, root.size(), asciiUpper(root)) != 0 || full.size() <= root.size()) return folders;
  for (size_t end = full.find('/', root.size()); end != std::string::npos; end = full.find('/', end + 1))
    folders.push_back(kitResolvePath(full.substr(0, full.rfind('/', end - 1) + 1)));
  return folders;
}

int openArchive(const std::string& archivePath, bool preload, int indexHint) {
  int index;
  {
    std::lock_guard guard(layer().lock);
    // The path is made absolute so its key matches the keys that path walks produce.
    index = openArchiveLocked(layer(), absolutePath(archivePath), preload, indexHint);
  }
  flushReports();
  return index;
}

int openArchiveFromMemory(const std::string& name, const std::vector<uint8_t>& image) {
  int index;
  {
    std::lock_guard guard(layer().lock);
    // The name is used as the key as given, without being made absolute.
    index = openArchiveLocked(layer(), name, true, -1, &image);
  }
  flushReports();
  return index;
}

// With no pointer, any occupied slot at this index loses a reference.
void dropArchiveReference(int archiveIndex) { dropArchiveReference(archiveIndex, nullptr); }

void dropArchiveReference(int archiveIndex, const OpenArchive* archive) {
  if (archiveIndex < 0) return;
  std::lock_guard guard(layer().lock);
  if (archiveIndex >= slotCount(layer())) return;
  ArchiveSlot& slot = layer().slots[static_cast<size_t>(archiveIndex)];
  // A slot closed by force and reused since belongs to another archive.
  if (!slot.archive || (archive && slot.archive.get() != archive)) return;
  // Counts never go below 0.
  if (slot.references > 0) --slot.references;
}

std::shared_ptr<OpenArchive> archiveInSlot(int archiveIndex) {
  if (archiveIndex < 0) return nullptr;
  std::lock_guard guard(layer().lock);
  if (archiveIndex >= slotCount(layer())) return nullptr;
  // Returns a shared copy, so the caller keeps the archive alive even if the slot closes.
  return layer().slots[static_cast<size_t>(archiveIndex)].archive;
}

int closeUnusedArchives(bool force) {
  std::lock_guard guard(layer().lock);
  return closeUnusedLocked(layer(), force);
}

int findOpenArchive(const std::string& archivePath) {
  // Exact match on the upper-cased absolute path, so letter case does not matter.
  const std::string key = asciiUpper(absolutePath(archivePath));
  std::lock_guard guard(layer().lock);
  for (int i = 0; i < slotCount(layer()); ++i) {
    const ArchiveSlot& slot = layer().slots[static_cast<size_t>(i)];
    if (slot.archive && slot.key == key) return i;
  }
  return -1;
}

int countOpenArchives() {
  std::lock_guard guard(layer().lock);
  return layer().used;
}

int archiveReferenceCount(int archiveIndex) {
  if (archiveIndex < 0) return -1;
  std::lock_guard guard(layer().lock);
  if (archiveIndex >= slotCount(layer())) return -1;
  const ArchiveSlot& slot = layer().slots[static_cast<size_t>(archiveIndex)];
  // -1 for a free slot, kept apart from a count of 0.
  return slot.archive ? slot.references : -1;
}

bool isArchiveInMemory(int archiveIndex) {
  std::shared_ptr<OpenArchive> archive = archiveInSlot(archiveIndex);
  return archive && archive->inMemory;
}

void closeArchiveLayer() {
  std::lock_guard guard(layer().lock);
  // Streams still holding an archive keep it alive. Their later drops pass their pointer, so they
  // leave a reused slot alone.
  closeUnusedLocked(layer(), true);
  layer().cached = false;
  // Clearing the set lets refusals be reported again after a restart.
  layer().reportedPaths.clear();
}

std::string lastArchiveRefusal() {
  std::lock_guard guard(layer().lock);
  return layer().lastRefusal;
}

// ---- Preloading

int preloadArchive(const std::string& path) {
  int index;
  {
    std::lock_guard guard(layer().lock);
    // If the archive is already open, its slot is reused as it is, in memory or not, and only the
    // count rises.
    index = openArchiveLocked(layer(), absolutePath(path), true, -1);
  }
  flushReports();
  return index >= 0 ? 0 : -1;
}

// Lowers the count and then runs an unforced close over the whole table, so any other archive at 0
// also closes.
int releaseArchive(const std::string& path) {
  const int index = findOpenArchive(path);
  if (index < 0) return 0;
  std::lock_guard guard(layer().lock);
  ArchiveSlot& slot = layer().slots[static_cast<size_t>(index)];
  if (slot.references > 0) --slot.references;
  closeUnusedLocked(layer(), false);
  return 0;
}

uint64_t archivePreloadBudget(uint64_t availablePhysicalBytes) {
  // Dividing first avoids overflow for large inputs. At 60 percent, 1,000,000,050 bytes give
  // 600,000,000 + 30 = 600,000,030, which is then capped.
  const uint64_t budget = availablePhysicalBytes / 100 * archive::kPreloadBudgetPercent +
                          availablePhysicalBytes % 100 * archive::kPreloadBudgetPercent / 100;
  return std::min(budget, archive::kPreloadBudgetCap);
}

bool archiveFitsPreload(int64_t size, uint64_t budget) {
  // Both bounds are strict; a size of 0, or a negative size from a failed query, is never
  // preloaded.
  return size > 0 && static_cast<uint64_t>(size) < archive::kPreloadMaxArchiveBytes &&
         static_cast<uint64_t>(size) < budget;
}

// ---- Member streams

std::unique_ptr<ArchiveMemberStream> openArchiveStream(int archiveIndex, const std::string& innerPath) {
  // No reference is raised here: on success the stream takes the one the caller holds.
  std::shared_ptr<OpenArchive> archive = archiveInSlot(archiveIndex);
  if (!archive) return nullptr;
  std::optional<ArchiveLookup> found = findFileEntry(*archive, utf8ToArchiveText(innerPath, archive->codePage));
  if (!found) return nullptr;

  std::unique_ptr<ArchiveMemberStream> stream(new ArchiveMemberStream());
  stream->entry_ = found->entry;
  std::string error;
  uint64_t archiveSize = archive->archiveSize;
  PlatformFile file;
  if (!archive->inMemory) {
    // Each stream has its own handle, so streams never share a file position.
    file = PlatformFile(kitPlatformFileOpen(archive->path));
    if (file.get() < 0) return nullptr;
    // The file may have changed since the archive opened: trust its size now.
    archiveSize = static_cast<uint64_t>(kitPlatformFileSize(file.get()));
  }
  // A refusal here is recorded for lastArchiveRefusal but not reported.
  if (!describeArchiveMember(archive->header, found->entry, archiveSize, stream->layout_, error)) {
    std::lock_guard guard(layer().lock);
    layer().lastRefusal = error;
    return nullptr;
  }
  if (!archive->noKey) stream->key_ = archive->fileKey(found->entry, found->folder);
  // In-memory images were unscrambled at open, so only keyed archives read from file need the XOR
  // while reading.
  stream->scrambled_ = !archive->noKey && !archive->inMemory;

  // Coded members are decoded whole now, and read() then copies from decoded_. An empty member
  // skips decoding.
  if (stream->layout_.coded() && found->entry.size > 0) {
    try {
      std::vector<uint8_t> storedCopy;
      std::span<const uint8_t> stored;
      if (archive->inMemory) {
        stored = std::span<const uint8_t>(archive->image).subspan(static_cast<size_t>(stream->layout_.storedOffset),
                                                                 static_cast<size_t>(stream->layout_.storedLength));
      } else {
        storedCopy.resize(static_cast<size_t>(stream->layout_.storedLength));
        if (!readAt(file.get(), stream->layout_.storedOffset, storedCopy.data(), storedCopy.size())) return nullptr;
        // The XOR comes before decoding, with the same key start as read() uses.
        if (stream->scrambled_) xorWithArchiveKey(storedCopy.data(), storedCopy.size(), found->entry.size, stream->key_);
        stored = storedCopy;
      }
      if (!decodeArchiveMember(stored, stream->layout_, found->entry, archive->header.partialHuffmanKiB,
                               stream->decoded_, error)) {
        std::lock_guard guard(layer().lock);
        layer().lastRefusal = error;
        return nullptr;
      }
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
    file.reset();  // everything is in memory now
  }
  // Only uncoded members of file-backed archives keep the handle; every other stream gets -1.
  stream->file_ = file.release();
  stream->archive_ = std::move(archive);
  stream->archiveIndex_ = archiveIndex;
  return stream;
}

std::unique_ptr<ArchiveMemberStream> openArchiveMember(const std::string& path) {
  int index = -1;
  std::string inner;
  if (findArchiveForPath(path, index, inner) != 0) return nullptr;
  std::unique_ptr<ArchiveMemberStream> stream = openArchiveStream(index, inner);
  // On failure the reference raised by the path mapping is dropped here; on success the stream
  // owns it.
  if (!stream) dropArchiveReference(index);
  return stream;
}

ArchiveMemberStream::~ArchiveMemberStream() {
  if (file_ >= 0) kitPlatformFileClose(file_);
  // The pointer check keeps a slot that was force-closed and reused from losing a count that is
  // not this stream's.
  if (archive_) dropArchiveReference(archiveIndex_, archive_.get());
}

// With size 10, position 8 and byteCount 5, two bytes are read; the next call returns 0 and sets
// atEnd_.
int64_t ArchiveMemberStream::read(void* buffer, int64_t byteCount) {
  if (atEnd_) return 0;
  if (position_ >= entry_.size) {
    atEnd_ = true;
    return 0;
  }
  if (byteCount <= 0 || !buffer) return 0;
  const uint64_t count = std::min<uint64_t>(static_cast<uint64_t>(byteCount), entry_.size - position_);
  auto* out = static_cast<uint8_t*>(buffer);
  uint64_t got = count;
  if (layout_.coded()) {
    std::memcpy(out, decoded_.data() + position_, count);
  } else if (archive_->inMemory) {
    std::memcpy(out, archive_->image.data() + layout_.storedOffset + position_, count);
  } else {
    const uint64_t offset = layout_.storedOffset + position_;
    // filePosition_ starts at all ones, so the first read always seeks, and later reads seek only
    // after a seek().
    if (filePosition_ != offset) kitPlatformFileSeek(file_, static_cast<int64_t>(offset), KitSeekStart);
    const int64_t read = kitPlatformFileRead(out, 1, count, file_);
    // A file that shrank since it opened gives what is left.
    got = read > 0 ? static_cast<uint64_t>(read) : 0;
    filePosition_ = offset + got;
    // The key position entry_.size + position_ lines up with unscrambleImage's start at
    // entry.size, so any slice gets the same bytes.
    if (scrambled_) xorWithArchiveKey(out, got, entry_.size + position_, key_);
  }
  position_ += got;
  atEnd_ = false;
  return static_cast<int64_t>(got);
}

int ArchiveMemberStream::seek(int64_t offset, int origin) {
  // 128-bit sums cannot overflow: with size 100 and origin 2, offset -150 clamps to 0 and offset
  // 20 clamps to 100.
  __int128 base;
  if (origin == 0) base = 0;
  else if (origin == 1) base = position_;
  else if (origin == 2) base = entry_.size;
  else return -1;
  __int128 target = base + offset;
  if (target < 0) target = 0;
  if (target > static_cast<__int128>(entry_.size)) target = entry_.size;
  position_ = static_cast<uint64_t>(target);
  atEnd_ = false;
  return 0;
}
