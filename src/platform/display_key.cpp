#include "platform/display_key.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/files.h"

namespace {

// The authority file's families.
constexpr uint16_t kFamilyInternet = 0;
constexpr uint16_t kFamilyInternet6 = 6;
constexpr uint16_t kFamilyLocal = 256;
constexpr uint16_t kFamilyWild = 65535;

constexpr const char* kCookieName = "MIT-MAGIC-COOKIE-1";

// Reads the file's big-endian fields one after the other; a read past its
// end fails and stays failed.
class AuthorityReader {
 public:
  explicit AuthorityReader(const std::string& bytes) : bytes_(bytes) {}
  bool more() const { return ok_ && at_ < bytes_.size(); }
  bool ok() const { return ok_; }
  uint16_t number16() {
    if (!ok_ || bytes_.size() - at_ < 2) {
      ok_ = false;
      return 0;
    }
    const auto high = static_cast<unsigned char>(bytes_[at_]);
    const auto low = static_cast<unsigned char>(bytes_[at_ + 1]);
    at_ += 2;
    return static_cast<uint16_t>((high << 8) | low);
  }
  std::string counted() {
    const size_t length = number16();
    if (!ok_ || bytes_.size() - at_ < length) {
      ok_ = false;
      return {};
    }
    std::string text = bytes_.substr(at_, length);
    at_ += length;
    return text;
  }

 private:
  const std::string& bytes_;
  size_t at_ = 0;
  bool ok_ = true;
};

// Where the library looks: XAUTHORITY when it is set (an empty value names
// no file), else ".Xauthority" in HOME.
std::string authorityPath() {
  if (const char* named = std::getenv("XAUTHORITY")) return named;
  if (const char* home = std::getenv("HOME")) return std::string(home) + "/.Xauthority";
  return {};
}

// The file's bytes. Only a regular file is read: a pipe with no writer, a
// device or a folder named in its place would hold the contact, whose wait
// has a bound, or give bytes that are no authority file.
std::string authorityFile() {
  const std::string path = authorityPath();
  if (path.empty()) return {};
  KitSmallFile file = kitReadSmallRegularFile(path, kKitLargestDisplayKeyFile);
  return file.result == KitSmallFileRead::read ? std::move(file.bytes) : std::string();
}

struct OpenedKeyFile {
  int fd;
  ~OpenedKeyFile() {
    if (fd >= 0) ::close(fd);
  }
};

// How far reads of a file that is no regular one get at once.
KitKeyFileTrouble readsOfDevice(int fd) {
  char buffer[1 << 14];
  size_t total = 0;
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) return KitKeyFileTrouble::none;
    if (n > 0) {
      total += static_cast<size_t>(n);
      if (total > kKitLargestDisplayKeyFile) return KitKeyFileTrouble::tooLarge;
      continue;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN) return KitKeyFileTrouble::waits;
    // A read that fails ends the library's read too.
    return KitKeyFileTrouble::none;
  }
}

std::string thisHostName() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

}  // namespace

KitKeyFileCheck kitCheckDisplayKeyFile() {
  KitKeyFileCheck check;
  check.path = authorityPath();
  if (check.path.empty()) return check;
  struct stat about {};
  // Missing: the library reads nothing.
  if (::stat(check.path.c_str(), &about) != 0) return check;
  if (S_ISSOCK(about.st_mode)) {
    check.trouble = KitKeyFileTrouble::socket;
    return check;
  }
  // Opened without waiting, and judged by what was opened: a pipe put in
  // the file's place meanwhile holds nothing up here.
  const OpenedKeyFile file{::open(check.path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
  // What cannot be opened here cannot be opened by the library either.
  if (file.fd < 0 || ::fstat(file.fd, &about) != 0) return check;
  if (S_ISFIFO(about.st_mode)) check.trouble = KitKeyFileTrouble::pipe;
  else if (S_ISSOCK(about.st_mode)) check.trouble = KitKeyFileTrouble::socket;
  else if (S_ISREG(about.st_mode)) {
    if (static_cast<unsigned long long>(about.st_size) > kKitLargestDisplayKeyFile) check.trouble = KitKeyFileTrouble::tooLarge;
  } else if (!S_ISDIR(about.st_mode)) {
    check.trouble = readsOfDevice(file.fd);
  }
  return check;
}

KitDisplayKey kitDisplayKeyIn(const std::string& file, uint16_t family, const std::string& address, int number) {
  const std::string wanted = std::to_string(number);
  AuthorityReader reader(file);
  while (reader.more()) {
    const uint16_t entryFamily = reader.number16();
    const std::string entryAddress = reader.counted();
    const std::string entryNumber = reader.counted();
    KitDisplayKey key;
    key.name = reader.counted();
    key.data = reader.counted();
    if (!reader.ok()) break;
    const bool place = entryFamily == kFamilyWild || (entryFamily == family && entryAddress == address);
    const bool display = entryNumber.empty() || entryNumber == wanted;
    if (place && display && key.name == kCookieName) return key;
  }
  return {};
}

KitDisplayKey kitFindDisplayKey(const sockaddr* peer, int number) {
  uint16_t family = kFamilyLocal;
  std::string address;
  // As the protocol's library names the far end: this machine by its name
  // (a local socket, or the loopback of IPv4 or IPv6, plain or mapped),
  // other hosts by their address.
  if (peer->sa_family == AF_INET6) {
    const auto* v6 = reinterpret_cast<const sockaddr_in6*>(peer);
    const auto* bytes = reinterpret_cast<const char*>(v6->sin6_addr.s6_addr);
    if (IN6_IS_ADDR_V4MAPPED(&v6->sin6_addr)) {
      family = kFamilyInternet;
      address.assign(bytes + 12, 4);
    } else {
      family = kFamilyInternet6;
      address.assign(bytes, 16);
    }
  } else if (peer->sa_family == AF_INET) {
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(peer);
    family = kFamilyInternet;
    address.assign(reinterpret_cast<const char*>(&v4->sin_addr.s_addr), 4);
  }
  const std::string loopback("\x7f\0\0\x01", 4);
  const std::string loopback6 = std::string(15, '\0') + '\x01';
  if (peer->sa_family == AF_UNIX || (family == kFamilyInternet && address == loopback) ||
      (family == kFamilyInternet6 && address == loopback6)) {
    family = kFamilyLocal;
    address = thisHostName();
  }
  const std::string file = authorityFile();
  if (file.empty()) return {};
  return kitDisplayKeyIn(file, family, address, number);
}
