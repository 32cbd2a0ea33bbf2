/*
 * Keeps one descriptor to a file no other program can open, and the file's length as the object's
 * own count. open tries the given folder, then TMPDIR or /tmp; append writes at that count and
 * cuts back any partial write; read takes bytes from any offset; clear and close reset the count.
 */
#include "platform/scratch_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace {

// A file with no name in `folder`: the system removes it when it closes.
int unnamedFileIn(const std::string& folder) {
  if (folder.empty()) return -1;
  // O_TMPFILE makes a file with no directory entry, which goes when its last descriptor closes.
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  // Not every file system makes unnamed files: a named one, removed at once.
  std::string pattern = folder;
  if (pattern.back() != '/') pattern += '/';
  pattern += ".scratch.XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int named = ::mkostemp(name.data(), O_CLOEXEC);
  if (named < 0) return -1;
  ::unlink(name.data());
  return named;
}

}  // namespace

bool KitScratchFile::open(const std::string& folder) {
  // Any earlier file is closed first, so a failed open leaves the object closed with size zero.
  close();
  fd_ = unnamedFileIn(folder);
  if (fd_ < 0) {
    const char* temporary = std::getenv("TMPDIR");
    fd_ = unnamedFileIn(temporary && *temporary ? temporary : "/tmp");
  }
  size_ = 0;
  return fd_ >= 0;
}

bool KitScratchFile::append(std::string_view bytes) {
  if (fd_ < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    // Writing at size_ rather than the descriptor's offset keeps reads from moving where the next
    // append lands.
    const ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(size_ + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // What was written of these bytes is cut off again.
      if (::ftruncate(fd_, static_cast<off_t>(size_)) != 0) {
      }
      return false;
    }
    done += static_cast<size_t>(n);
  }
  // size_ grows only once every byte is written, so a failed append leaves it at the old end.
  size_ += static_cast<int64_t>(done);
  return true;
}

int64_t KitScratchFile::read(int64_t offset, char* into, size_t count) const {
  if (fd_ < 0 || offset < 0) return -1;
  size_t done = 0;
  while (done < count) {
    const ssize_t n = ::pread(fd_, into + done, count - done, static_cast<off_t>(offset + static_cast<int64_t>(done)));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    // Zero from pread is the file's end, so the count returned may be short of `count`.
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<int64_t>(done);
}

void KitScratchFile::clear() {
  if (fd_ >= 0 && ::ftruncate(fd_, 0) != 0) {
  }
  size_ = 0;
}

void KitScratchFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  size_ = 0;
}
