/*
 * Implements the file layer: opens pick an archive member stream or a plain file stream in archive
 * priority order, wrap it in a handle object, and the handle functions look the stream up by
 * handle type on each call. An atomic count of live file handle objects caps them at
 * kMaxOpenFiles, and a thread-local record of the last open lets fileSize ask the open stream.
 * Folder searches get their own handle type and run either in an archive or in the plain folder.
 */
#include "data/file_layer.h"

#include <atomic>
#include <new>

#include "core/path_helpers.h"
#include "data/archive_reader.h"
#include "i18n/translate.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/log.h"

namespace {

// A plain file over the platform's read-only file handle.
class PlainFileStream final : public FileStream {
 public:
  explicit PlainFileStream(int32_t file) : file_(file) {}
  ~PlainFileStream() override { kitPlatformFileClose(file_); }
  PlainFileStream(const PlainFileStream&) = delete;
  PlainFileStream& operator=(const PlainFileStream&) = delete;

  int64_t read(void* buffer, int64_t byteCount) override {
    // A count of 0 or less still reaches the platform as a zero-byte read, but 0 is always
    // reported.
    if (byteCount <= 0) {
      kitPlatformFileRead(buffer, 1, 0, file_);
      return 0;
    }
    int64_t got = kitPlatformFileRead(buffer, 1, static_cast<uint64_t>(byteCount), file_);
    // A failed platform read is reported as 0 bytes, as at the end.
    return got < 0 ? 0 : got;
  }
  int seek(int64_t offset, int origin) override { return kitPlatformFileSeek(file_, offset, origin); }
  int64_t tell() const override { return kitPlatformFileTell(file_); }
  int64_t size() const override { return kitPlatformFileSize(file_); }
  bool atEnd() const override { return kitPlatformFileEof(file_) != 0; }
  bool readsAtOffsets() const override { return true; }
  int64_t readAt(void* buffer, int64_t byteCount, int64_t offset) override {
    // Bad arguments give 0, not -1, since -1 would mean this stream cannot read at offsets.
    if (byteCount <= 0 || offset < 0) return 0;
    return kitPlatformFileReadAt(file_, buffer, static_cast<uint64_t>(byteCount), static_cast<uint64_t>(offset));
  }

 private:
  int32_t file_;
};

// A member of one of the game's archives.
class ArchiveFileStream final : public FileStream {
 public:
  explicit ArchiveFileStream(std::unique_ptr<ArchiveMemberStream> member) : member_(std::move(member)) {}
  int64_t read(void* buffer, int64_t byteCount) override { return member_->read(buffer, byteCount); }
  int seek(int64_t offset, int origin) override { return member_->seek(offset, origin); }
  int64_t tell() const override { return member_->tell(); }
  int64_t size() const override { return member_->size(); }
  bool atEnd() const override { return member_->atEnd(); }
  bool isArchiveMember() const override { return true; }

 private:
  std::unique_ptr<ArchiveMemberStream> member_;
};

// Goes up on each fileOpen attempt and down when a handle object is destroyed or the attempt is
// over the limit.
std::atomic<int> openFiles{0};

// Holds one of the kMaxOpenFiles places from fileOpen until the handle goes.
struct FileHandleObject final : KitObject {
  FileHandleObject() = default;
  FileHandleObject(const FileHandleObject&) = delete;
  FileHandleObject& operator=(const FileHandleObject&) = delete;
  // Gives back the place fileOpen took, on whichever path the object is destroyed.
  ~FileHandleObject() override { openFiles.fetch_sub(1); }
  std::unique_ptr<FileStream> stream;
};

// The file this thread opened last, while its handle lives (a released
// handle no longer validates, so a stale record answers nothing).
struct LastOpened {
  std::string path;
  int32_t handle = 0;
};
// Per thread, so fileSize on one thread never takes another thread's handle.
thread_local LastOpened lastOpened;

// A folder search, in an archive or in a plain folder.
struct FileSearchObject final : KitObject {
  FileSearchObject() = default;
  FileSearchObject(const FileSearchObject&) = delete;
  FileSearchObject& operator=(const FileSearchObject&) = delete;
  // -1 marks no plain search, so an archive search closes nothing here.
  ~FileSearchObject() override {
    if (plainSearch != -1) kitPlatformFindClose(plainSearch);
  }
  std::unique_ptr<ArchiveSearch> archiveSearch;
  int32_t plainSearch = -1;
};

// Null serves plain files only; setUseArchives and setArchiveStreamOpener both write it.
ArchiveStreamOpener archiveOpener = nullptr;
int priorityOfArchives = 0;
std::atomic<bool> archivesOn{false};

KitHandleType fileHandleType() {
  // Registered once, on the first call, with a log line before and after.
  static const KitHandleType type = [] {
    kitLogAdd(translateUtf8("ファイルアクセス処理の初期化..."));
    const KitHandleType registered = kitInitHandleType("File");
    kitLogAdd(translateUtf8("成功\n"));
    return registered;
  }();
  return type;
}

KitHandleType searchHandleType() {
  static const KitHandleType type = kitInitHandleType("FileSearch");
  return type;
}

// 2^31 bytes, the cap fileReadWhole applies.
constexpr int64_t kMaxWholeFileBytes = int64_t{1} << 31;

}  // namespace

std::unique_ptr<FileStream> openPlainFileStream(const std::string& path) {
  // A game's own files are read from inside its folder: a link it ships
  // cannot make us read a file elsewhere as one of them.
  std::string resolved;
  // An empty path, or one whose resolved place leaves the game folder, gives null before the
  // platform open is called.
  if (path.empty() || !staysInsideGameFolder(path, &resolved)) return nullptr;
  int32_t file = kitPlatformFileOpenResolved(path, resolved);
  if (file < 0) return nullptr;
  return std::make_unique<PlainFileStream>(file);
}

void setArchiveStreamOpener(ArchiveStreamOpener opener) { archiveOpener = opener; }
void setArchivePriority(int priority) { priorityOfArchives = priority; }
int archivePriority() { return priorityOfArchives; }

std::unique_ptr<FileStream> openArchiveFileStream(const std::string& path) {
  if (path.empty()) return nullptr;
  std::unique_ptr<ArchiveMemberStream> member = openArchiveMember(path);
  if (!member) return nullptr;
  return std::make_unique<ArchiveFileStream>(std::move(member));
}

void setUseArchives(int flag) {
  const bool on = flag != 0;
  // archivesOn is set either way, so folder searches follow the flag even while a test's opener
  // stays installed.
  archivesOn = on;
  // An opener installed by someone else (a test serving files from memory)
  // is not ours to replace.
  if (archiveOpener == nullptr || archiveOpener == openArchiveFileStream)
    archiveOpener = on ? openArchiveFileStream : nullptr;
}

bool usingArchives() { return archivesOn; }
bool archivesMayServe() { return archiveOpener != nullptr; }

bool onlyGameArchivesMayServe() { return archiveOpener == nullptr || archiveOpener == openArchiveFileStream; }

bool archiveMayServePath(const std::string& path) {
  if (archiveOpener == nullptr) return false;
  // A test's opener may serve any path, so only the game's own opener is checked against the
  // archive paths.
  if (archiveOpener != openArchiveFileStream) return true;
  int index = -1;
  std::string inner;
  if (findArchiveForPath(path, index, inner) != 0) return false;
  // A successful lookup holds an archive reference; it is dropped at once, as only the answer is
  // needed.
  dropArchiveReference(index);
  return true;
}

std::unique_ptr<FileStream> openFileStream(const std::string& path) {
  std::unique_ptr<FileStream> stream;
  // With priority 0 the archive is asked first and a miss falls to the plain file; with any other
  // priority the plain file is tried first and the archive only when it is missing. Without an
  // opener only the plain file is tried.
  if (archiveOpener && priorityOfArchives == 0) stream = archiveOpener(path);
  if (!stream) stream = openPlainFileStream(path);
  if (!stream && archiveOpener && priorityOfArchives != 0) stream = archiveOpener(path);
  return stream;
}

int32_t fileOpen(const std::string& path, const void*) {
  const KitHandleType type = fileHandleType();
  // The place is taken before the check, so two threads at the limit cannot both get in; the one
  // over the limit gives it back.
  if (openFiles.fetch_add(1) >= kMaxOpenFiles) {
    openFiles.fetch_sub(1);
    kitLogAdd(translateUtf8("同時に開けるファイルの数が限界を超えました\n"));
    return 0;
  }
  // From here the object gives the place back whatever happens.
  auto object = std::make_unique<FileHandleObject>();
  object->stream = openFileStream(path);
  if (!object->stream) return 0;
  int32_t handle = kitNewHandle(type, std::move(object));
  if (handle <= 0) return 0;
  // Recorded only once a handle exists, for fileSize's shortcut.
  lastOpened = LastOpened{path, handle};
  return handle;
}

int countOpenFiles() { return openFiles.load(); }

FileStream* fileStreamOf(int32_t handle) {
  // Only a live handle of the file type maps to a stream; a search handle or a released handle
  // gives null.
  auto* object = kitHandleAs<FileHandleObject>(handle, fileHandleType());
  return object ? object->stream.get() : nullptr;
}

int64_t fileRead(void* buffer, int64_t byteCount, int32_t handle) {
  FileStream* stream = fileStreamOf(handle);
  if (!stream) return -1;
  return stream->read(buffer, byteCount);
}

int fileSeek(int32_t handle, int64_t offset, int origin) {
  FileStream* stream = fileStreamOf(handle);
  return stream ? stream->seek(offset, origin) : -1;
}

int64_t fileTell(int32_t handle) {
  FileStream* stream = fileStreamOf(handle);
  return stream ? stream->tell() : -1;
}

int fileEof(int32_t handle) {
  FileStream* stream = fileStreamOf(handle);
  // An invalid handle answers -1, the same as the end.
  return !stream || stream->atEnd() ? -1 : 0;
}

int fileIsArchiveMember(int32_t handle) {
  FileStream* stream = fileStreamOf(handle);
  if (!stream) return -1;
  return stream->isArchiveMember() ? 1 : 0;
}

bool fileReadWhole(const std::string& path, std::vector<uint8_t>& bytes) {
  bytes.clear();
  std::unique_ptr<FileStream> stream = openFileStream(path);
  if (!stream) return false;
  const int64_t size = stream->size();
  // A size below 0 or over 2 GiB fails before any allocation.
  if (size < 0 || size > kMaxWholeFileBytes) return false;
  try {
    // A failed allocation becomes a false return instead of an exception.
    bytes.resize(static_cast<size_t>(size));
  } catch (const std::bad_alloc&) {
    bytes.clear();
    return false;
  }
  int64_t done = 0;
  while (done < size) {
    const int64_t got = stream->read(bytes.data() + done, size - done);
    // A read that gives nothing stops the loop, so a file shorter than its size fails below
    // instead of looping.
    if (got <= 0) break;
    done += got;
  }
  if (done != size) {
    bytes.clear();
    return false;
  }
  return true;
}

int32_t fileFindFirst(const std::string& pathPattern, KitFindData& info) {
  auto object = std::make_unique<FileSearchObject>();
  bool searchPlain = true;
  if (archivesOn) {
    // Found uses the archive search; no match in an archive along the path fails without looking
    // at the plain folder; no archive falls through to the plain search.
    switch (archiveFindFirst(pathPattern, object->archiveSearch, info)) {
      case ArchiveFindFound:
        searchPlain = false;
        break;
      case ArchiveFindNoMatch:
        return -1;
      case ArchiveFindNoArchive:
        break;
    }
  }
  if (searchPlain) {
    object->plainSearch = kitPlatformFindFirst(pathPattern, info);
    if (object->plainSearch == -1) return -1;
  }
  const int32_t handle = kitNewHandle(searchHandleType(), std::move(object));
  // Handle numbers of 0 or below count as a failed search.
  return handle > 0 ? handle : -1;
}

int fileFindNext(int32_t search, KitFindData& info) {
  auto* object = kitHandleAs<FileSearchObject>(search, searchHandleType());
  if (!object) return -1;
  // The archive search's true or false becomes 0 or -1; a plain search returns the platform's own
  // answer.
  if (object->archiveSearch) return object->archiveSearch->next(info) ? 0 : -1;
  return kitPlatformFindNext(object->plainSearch, info);
}

int fileFindClose(int32_t search) {
  // Checking the type first keeps a file handle passed here from being released.
  if (!kitHandleAs<FileSearchObject>(search, searchHandleType())) return -1;
  return kitReleaseHandle(search) == 0 ? 0 : -1;
}

int64_t fileSizeOf(int32_t handle) {
  FileStream* stream = fileStreamOf(handle);
  return stream ? stream->size() : -1;
}

int64_t fileSize(const std::string& path) {
  // Readers open a file and then ask its size by name: the open stream
  // answers, so a coded archive member is not decoded a second time.
  if (lastOpened.handle != 0 && lastOpened.path == path) {
    const int64_t size = fileSizeOf(lastOpened.handle);
    if (size >= 0) return size;
  }
  // The stream opened for this answer closes as it goes out of scope.
  std::unique_ptr<FileStream> stream = openFileStream(path);
  if (!stream) return -1;
  return stream->size();
}
