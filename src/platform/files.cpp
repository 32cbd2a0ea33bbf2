#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>

#include "platform/end_signals.h"
#include "platform/file_paths.h"
#include "platform/handles.h"
#include "platform/queued_writes.h"

namespace {

struct PlainFile : KitObject {
  int fd = -1;
  uint64_t size = 0;
  uint64_t position = 0;
  bool atEnd = false;
  ~PlainFile() override {
    if (fd >= 0) ::close(fd);
  }
};

PlainFile* plainFile(int32_t file) { return kitHandleAs<PlainFile>(file, KitHandleType::File); }

// Opens without blocking (a FIFO must not hang the game) and only regular
// files: a folder or device is not something a game can read as data.
int openResolvedRegularFile(const std::string& resolved, uint64_t& size) {
  int fd = ::open(resolved.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return -1;
  }
  size = static_cast<uint64_t>(info.st_size);
  return fd;
}

int openRegularFile(const std::string& path, uint64_t& size) {
  kitAwaitQueuedWrites(path);
  return openResolvedRegularFile(kitResolvePath(path), size);
}

// Up to `wanted` bytes from `offset`; fewer when the file ends first or a
// read fails.
uint64_t readFully(int fd, void* buffer, uint64_t wanted, uint64_t offset) {
  uint64_t done = 0;
  auto* out = static_cast<uint8_t*>(buffer);
  while (done < wanted) {
    const ssize_t got = ::pread(fd, out + done, wanted - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<uint64_t>(got);
  }
  return done;
}

bool writeAllBytes(int fd, const uint8_t* data, size_t length) {
  while (length > 0) {
    ssize_t written = ::write(fd, data, length);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (written == 0) {
      errno = EIO;  // no progress and no cause given
      return false;
    }
    data += written;
    length -= static_cast<size_t>(written);
  }
  return true;
}

// Temporary names: "." + the name (cut so the whole fits the file-name
// limit) + this marker + six random letters and digits.
constexpr const char* kTemporaryMarker = ".saving-";
constexpr size_t kTemporaryRandomChars = 6;
constexpr size_t kTemporaryNameChars = 200;
// A temporary file untouched for this long belongs to a write that died:
// none of ours takes a minute, so a live one is never taken for a leftover.
constexpr time_t kStaleTemporarySeconds = 60;

bool isTemporaryName(const std::string& name) {
  const size_t marker = name.rfind(kTemporaryMarker);
  if (name.size() < 2 || name[0] != '.' || marker == std::string::npos || marker < 2) return false;
  const size_t random = marker + std::strlen(kTemporaryMarker);
  if (name.size() - random != kTemporaryRandomChars) return false;
  for (size_t i = random; i < name.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

// Removes what killed safe writes left in `folder`: our temporary files
// only (by name, regular files of ours), and only stale ones.
void removeStaleTemporaries(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  const time_t now = ::time(nullptr);
  while (dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (!isTemporaryName(name)) continue;
    struct stat info;
    const std::string path = folder + name;
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) continue;
    if (now - info.st_mtime >= kStaleTemporarySeconds) ::unlink(path.c_str());
  }
  ::closedir(dir);
}

// The process's umask, read without changing it (umask() would race with
// other threads creating files).
mode_t currentUmask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
  }
  return 022;
}

std::atomic<SafeWriteHook> safeWriteHook{nullptr};

// The temporary a safe write makes: named for an end at once before it
// exists, and removed on every way out but its rename or a test's abandon
// (memory running out part-way among them), so no failure leaves it.
class SafeWriteTemporary {
 public:
  SafeWriteTemporary() = default;
  ~SafeWriteTemporary() {
    if (fd_ >= 0) ::close(fd_);
    if (!path_.empty() && !kept_) ::unlink(path_.c_str());
  }
  SafeWriteTemporary(const SafeWriteTemporary&) = delete;
  SafeWriteTemporary& operator=(const SafeWriteTemporary&) = delete;

  // A fresh file beside target, made only under a name not taken; false
  // with errno set.
  bool make(const std::string& target) {
    for (int tries = 0; tries < 100; ++tries) {
      path_ = kitSafeWriteTemporaryName(target);
      named_.name(path_);
      fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
      if (fd_ >= 0) return true;
      const int cause = errno;
      named_.forget();
      path_.clear();
      errno = cause;
      if (cause != EEXIST) return false;
    }
    return false;
  }
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  bool close() {
    const int closed = ::close(fd_);
    fd_ = -1;
    return closed == 0;
  }
  // Renamed into place, or left as a killed write leaves it.
  void keep() {
    kept_ = true;
    named_.forget();
  }

 private:
  std::string path_;
  int fd_ = -1;
  bool kept_ = false;
  KitSignalEndTemporary named_;
};

}  // namespace

int32_t kitPlatformFileOpen(const std::string& path) {
  auto file = std::make_unique<PlainFile>();
  file->fd = openRegularFile(path, file->size);
  if (file->fd < 0) return -1;
  return kitNewHandle(KitHandleType::File, std::move(file));
}

int32_t kitPlatformFileOpenResolved(const std::string& path, const std::string& resolved) {
  // A queued write may yet make or replace the file: the path is resolved
  // again once it has landed.
  if (kitQueuedWriteCount() != 0) return kitPlatformFileOpen(path);
  auto file = std::make_unique<PlainFile>();
  file->fd = openResolvedRegularFile(resolved, file->size);
  if (file->fd < 0) return -1;
  return kitNewHandle(KitHandleType::File, std::move(file));
}

int64_t kitPlatformFileRead(void* buffer, uint64_t elementSize, uint64_t elementCount,
                            int32_t file) {
  PlainFile* f = plainFile(file);
  if (!f) return -1;
  if (elementSize == 0) return 0;
  uint64_t left = f->position < f->size ? f->size - f->position : 0;
  // Cut first so the byte count below cannot overflow.
  if (elementCount > left / elementSize) elementCount = left / elementSize;
  if (elementCount == 0 || !buffer) {
    f->atEnd = true;
    return 0;
  }
  const uint64_t wanted = elementCount * elementSize;
  const uint64_t done = readFully(f->fd, buffer, wanted, f->position);
  // The file shrank since it was opened (or the disk failed): what was
  // read counts, and the stream is at its end.
  if (done < wanted) f->atEnd = true;
  f->position += done;
  return static_cast<int64_t>(done / elementSize);
}

int64_t kitPlatformFileReadAt(int32_t file, void* buffer, uint64_t byteCount, uint64_t offset) {
  PlainFile* f = plainFile(file);
  if (!f) return -1;
  if (offset >= f->size || buffer == nullptr) return 0;
  return static_cast<int64_t>(readFully(f->fd, buffer, std::min(byteCount, f->size - offset), offset));
}

int kitPlatformFileSeek(int32_t file, int64_t offset, int origin) {
  PlainFile* f = plainFile(file);
  if (!f) return -1;
  int64_t base;
  switch (origin) {
    case KitSeekStart: base = 0; break;
    case KitSeekCurrent: base = static_cast<int64_t>(f->position); break;
    case KitSeekEnd: base = static_cast<int64_t>(f->size); break;
    default: return -1;
  }
  int64_t target;
  if (__builtin_add_overflow(base, offset, &target)) target = offset < 0 ? 0 : INT64_MAX;
  if (target < 0) target = 0;
  f->position = static_cast<uint64_t>(target) > f->size ? f->size : static_cast<uint64_t>(target);
  f->atEnd = false;
  return 0;
}

int64_t kitPlatformFileTell(int32_t file) {
  PlainFile* f = plainFile(file);
  return f ? static_cast<int64_t>(f->position) : -1;
}

int64_t kitPlatformFileSize(int32_t file) {
  PlainFile* f = plainFile(file);
  return f ? static_cast<int64_t>(f->size) : -1;
}

int kitPlatformFileEof(int32_t file) {
  PlainFile* f = plainFile(file);
  return (!f || f->atEnd) ? -1 : 0;
}

int kitPlatformFileIdle(int32_t file) { return plainFile(file) ? 1 : -1; }

int kitPlatformFileClose(int32_t file) {
  if (kitHandleTypeOf(file) != KitHandleType::File) return -1;
  return kitReleaseHandle(file);
}

bool kitReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
  bytes.clear();
  uint64_t size = 0;
  int fd = openRegularFile(path, size);
  if (fd < 0) return false;
  bool ok = true;
  try {
    bytes.resize(static_cast<size_t>(size));
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  size_t done = 0;
  while (ok && done < bytes.size()) {
    ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) ok = false;
    else done += static_cast<size_t>(got);
  }
  ::close(fd);
  if (!ok) bytes.clear();
  return ok;
}

bool kitFileStampOf(const std::string& resolvedPath, KitFileStamp& stamp) {
  struct stat info;
  if (::stat(resolvedPath.c_str(), &info) != 0 || !(S_ISREG(info.st_mode) || S_ISDIR(info.st_mode))) return false;
  stamp.folder = S_ISDIR(info.st_mode);
  stamp.device = static_cast<uint64_t>(info.st_dev);
  stamp.inode = static_cast<uint64_t>(info.st_ino);
  stamp.size = static_cast<int64_t>(info.st_size);
  const timespec modified = kitFileTimeAsKept(info.st_mtim);
  const timespec changed = kitFileTimeAsKept(info.st_ctim);
  stamp.modifiedNs = int64_t{modified.tv_sec} * 1000000000 + modified.tv_nsec;
  stamp.changedNs = int64_t{changed.tv_sec} * 1000000000 + changed.tv_nsec;
  return true;
}

bool kitFileStampSettled(const KitFileStamp& stamp) {
  // The clock the kernel stamps changes with.
  struct timespec now;
  if (::clock_gettime(CLOCK_REALTIME_COARSE, &now) != 0) return false;
  // A file system that keeps whole seconds (ext2 or ext3 with small
  // inodes, FAT in two-second steps, some network shares) gives a second
  // change within the same step the same times as the first: both times
  // must lie a whole step of their own in the past, as the folder listings
  // judge theirs. The step is told from the stamp's fraction alone
  // (kitStampSafelyBefore), which costs nothing beyond the stat that took
  // the stamp; asking the file system its type would cost a call more on
  // every kept read.
  if (!kitStampSafelyBefore(kitTimeOfNs(stamp.changedNs), now) || !kitStampSafelyBefore(kitTimeOfNs(stamp.modifiedNs), now))
    return false;
  // Besides, a margin for a file server whose clock runs a little behind
  // ours.
  constexpr int64_t kSettledNs = 100'000'000;
  const int64_t nowNs = int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
  return nowNs - stamp.changedNs >= kSettledNs && nowNs - stamp.modifiedNs >= kSettledNs;
}

bool kitWriteFileSafely(const std::string& path, std::span<const uint8_t> bytes, int* error) {
  // A write queued before this one lands first, or this one would be lost
  // under it.
  kitAwaitQueuedWrites(path);
  return kitWriteResolvedFileSafely(kitResolvePath(path), bytes, error);
}

void kitSetSafeWriteHook(SafeWriteHook hook) { safeWriteHook.store(hook); }

bool kitWriteResolvedFileSafely(const std::string& target, std::span<const uint8_t> bytes, int* error) {
  // The cause of the first step that failed, taken at once, before the
  // clean-up's own calls can change errno.
  int failure = 0;
  const auto check = [&](bool stepOk) {
    if (!stepOk && failure == 0) failure = errno != 0 ? errno : EIO;
    return stepOk;
  };
  const auto failed = [&] {
    if (error != nullptr) *error = failure != 0 ? failure : EIO;
    return false;
  };
  if (error != nullptr) *error = 0;
  size_t slash = target.rfind('/');
  if (slash == std::string::npos || slash + 1 == target.size()) {
    failure = slash == std::string::npos ? EINVAL : EISDIR;
    return failed();
  }
  std::string folder = target.substr(0, slash + 1);
  std::string name = target.substr(slash + 1);

  removeStaleTemporaries(folder);
  // Hidden, next to the file so the rename stays on one file system.
  SafeWriteTemporary temporary;
  if (!check(temporary.make(target))) return failed();
  // Entered too, so lookups in the folder while this write is flushed
  // (other threads' among them) keep the listing.
  kitNoteOwnFolderEntry(folder, temporary.path().substr(slash + 1));

  // A step a test stops: a failure cleans up as any failure does; an
  // abandoned write leaves everything as a killed process would.
  const auto stoppedAt = [&](SafeWriteStep step) {
    const SafeWriteHook hook = safeWriteHook.load();
    errno = 0;
    const SafeWriteHookAnswer answer = hook ? hook(step, target) : SafeWriteHookAnswer::goOn;
    if (answer == SafeWriteHookAnswer::goOn) return false;
    check(false);  // the hook's errno is the step's cause
    if (answer == SafeWriteHookAnswer::abandon) temporary.keep();
    return true;
  };

  bool ok = check(writeAllBytes(temporary.fd(), bytes.data(), bytes.size()));
  if (ok && stoppedAt(SafeWriteStep::written)) return failed();
  struct stat old;
  mode_t mode = ::stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : (0666 & ~currentUmask());
  ok = ok && check(::fchmod(temporary.fd(), mode) == 0);
  if (ok && stoppedAt(SafeWriteStep::beforeSync)) return failed();
  ok = ok && check(::fsync(temporary.fd()) == 0);
  ok = check(temporary.close()) && ok;
  if (ok && stoppedAt(SafeWriteStep::beforeRename)) return failed();
  ok = ok && check(::rename(temporary.path().c_str(), target.c_str()) == 0);
  if (!ok) return failed();
  temporary.keep();
  kitNoteOwnFolderEntry(folder, name, temporary.path().substr(slash + 1));
  if (stoppedAt(SafeWriteStep::renamed)) return failed();
  // The rename itself reaches the disk when the folder is flushed.
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

std::string kitSafeWriteTemporaryName(const std::string& target) {
  const size_t slash = target.rfind('/');
  const size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
  std::string path = target.substr(0, nameAt) + kitSafeWriteTemporaryPattern(target.substr(nameAt));
  static std::atomic<uint64_t> drawn{0};
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  // splitmix64 of the time, the process and a count: two writes at once,
  // or two processes, draw different names.
  uint64_t seed = static_cast<uint64_t>(now.tv_sec) * 1000000007u + static_cast<uint64_t>(now.tv_nsec) +
                  (static_cast<uint64_t>(::getpid()) << 40) + drawn.fetch_add(1) * 0x9E3779B97F4A7C15u;
  seed = (seed ^ (seed >> 30)) * 0xBF58476D1CE4E5B9u;
  seed = (seed ^ (seed >> 27)) * 0x94D049BB133111EBu;
  seed ^= seed >> 31;
  constexpr char kChars[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  for (size_t i = path.size() - kTemporaryRandomChars; i < path.size(); ++i) {
    path[i] = kChars[seed % 62];
    seed /= 62;
  }
  return path;
}

std::string kitSafeWriteTemporaryPattern(const std::string& name) {
  return "." + name.substr(0, kTemporaryNameChars) + kTemporaryMarker + std::string(kTemporaryRandomChars, 'X');
}

bool kitWriteFileNoFollow(const std::string& path, std::span<const uint8_t> bytes, bool append) {
  kitAwaitQueuedWrites(path);
  const std::string resolved = kitResolvePath(path);
  // Non-blocking so a FIFO in the file's place cannot hang the game; it is
  // refused below with anything else that is not a regular file.
  const int fd = ::open(resolved.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC |
                                             (append ? O_APPEND : 0),
                        0666);
  if (fd < 0) return false;
  struct stat info;
  bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  ok = ok && (append || ::ftruncate(fd, 0) == 0);
  ok = ok && writeAllBytes(fd, bytes.data(), bytes.size());
  ok = (::close(fd) == 0) && ok;
  const size_t slash = resolved.rfind('/');
  if (slash != std::string::npos) kitNoteOwnFolderEntry(resolved.substr(0, slash + 1), resolved.substr(slash + 1));
  return ok;
}

bool kitCreateFolders(const std::string& folder) {
  std::string resolved = kitResolvePath(folder);
  std::string path;
  size_t start = 1;
  struct stat info;
  while (start <= resolved.size()) {
    size_t end = resolved.find('/', start);
    if (end == std::string::npos) end = resolved.size();
    if (end > start) {
      std::string parent = resolved.substr(0, start);
      path = resolved.substr(0, end);
      if (::stat(path.c_str(), &info) != 0) {
        if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) return false;
        kitNoteOwnFolderEntry(parent, path.substr(start));
      }
    }
    start = end + 1;
  }
  return ::stat(resolved.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

KitSmallFile kitReadSmallRegularFile(const std::string& path, size_t most) {
  KitSmallFile file;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) file.result = KitSmallFileRead::missing;
    return file;
  }
  struct stat about {};
  bool ok = ::fstat(fd, &about) == 0 && S_ISREG(about.st_mode) && static_cast<uint64_t>(about.st_size) <= most;
  if (ok) {
    file.mode = about.st_mode & 07777;
    file.bytes.resize(static_cast<size_t>(about.st_size));
    size_t done = 0;
    while (ok && done < file.bytes.size()) {
      const ssize_t got = ::read(fd, file.bytes.data() + done, file.bytes.size() - done);
      if (got > 0) done += static_cast<size_t>(got);
      else ok = got < 0 && errno == EINTR;
    }
    char more = 0;
    ok = ok && ::read(fd, &more, 1) == 0;
  }
  ::close(fd);
  if (!ok) file.bytes.clear();
  file.result = ok ? KitSmallFileRead::read : KitSmallFileRead::refused;
  return file;
}
