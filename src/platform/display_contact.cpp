#include "platform/display_contact.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "platform/display_key.h"
#include "platform/shared_library.h"
#include "platform/thread_start.h"

namespace {

using ContactClock = std::chrono::steady_clock;

// Milliseconds left until `deadline`, never below 0. The display's time is
// real time, whatever clock the program's own time runs on.
int msLeft(ContactClock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - ContactClock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for `events` on `fd` until `deadline`; a signal that interrupts the
// wait only shortens one round of it. Whether an event came.
bool waitOnSocket(int fd, short events, ContactClock::time_point deadline) {
  for (;;) {
    pollfd entry{fd, events, 0};
    const int ready = ::poll(&entry, 1, msLeft(deadline));
    if (ready > 0) return true;
    if (ready == 0) return false;
    if (errno != EINTR) return false;
  }
}

enum class SocketReach { connected, refused, pending };

// Connects `fd` to `address` without blocking; a connection still pending
// at the deadline (a listener whose queue is full, a host that drops the
// request) is not refused: nothing said no.
SocketReach connectBy(int fd, const sockaddr* address, socklen_t length, ContactClock::time_point deadline) {
  for (;;) {
    if (::connect(fd, address, length) == 0) return SocketReach::connected;
    if (errno == EINTR) continue;
    // A connect again after an interrupted one finds it under way or made.
    if (errno == EISCONN) return SocketReach::connected;
    if (errno == EINPROGRESS || errno == EALREADY) {
      if (!waitOnSocket(fd, POLLOUT, deadline)) return SocketReach::pending;
      int error = 0;
      socklen_t size = sizeof error;
      if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) return SocketReach::refused;
      return SocketReach::connected;
    }
    // A local listener whose queue is full takes no more for now.
    if (errno == EAGAIN) {
      if (msLeft(deadline) == 0) return SocketReach::pending;
      ::usleep(20'000);
      continue;
    }
    return SocketReach::refused;
  }
}

// The connection setup of the protocol, least significant byte first:
// version 11.0, with the key the display expects when the user's authority
// file has one. Whatever the display thinks of it, it answers: a server
// that wants another key says so in its reply. A forwarded display checks
// the key before it passes the setup on, and would complain to its user
// about a setup without one.
std::string setupRequest(const sockaddr* peer, int number) {
  const KitDisplayKey key = kitFindDisplayKey(peer, number);
  auto put16 = [](std::string& out, size_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
  };
  auto padded = [](std::string text) {
    text.resize((text.size() + 3) / 4 * 4, '\0');
    return text;
  };
  std::string request;
  request.push_back('l');
  request.push_back('\0');
  put16(request, 11);
  put16(request, 0);
  put16(request, key.name.size());
  put16(request, key.data.size());
  put16(request, 0);
  request += padded(key.name);
  request += padded(key.data);
  return request;
}

KitDisplayAnswer askOnConnection(int fd, const std::string& request, ContactClock::time_point deadline) {
  size_t sent = 0;
  while (sent < request.size()) {
    const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      if (!waitOnSocket(fd, POLLOUT, deadline)) return KitDisplayAnswer::silent;
      continue;
    }
    return KitDisplayAnswer::refused;
  }
  for (;;) {
    if (!waitOnSocket(fd, POLLIN, deadline)) return KitDisplayAnswer::silent;
    unsigned char first = 0;
    const ssize_t n = ::recv(fd, &first, 1, 0);
    if (n == 1) return KitDisplayAnswer::answered;
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    return KitDisplayAnswer::refused;
  }
}

// One address: what it answered, or how far the connection got; the
// connection of an answer.
struct ContactAttempt {
  SocketReach reach = SocketReach::refused;
  KitDisplayAnswer answer = KitDisplayAnswer::refused;
  KitDisplayConnection connection;
};

ContactAttempt attemptAt(int family, const sockaddr* address, socklen_t length, int number,
                         ContactClock::time_point deadline) {
  ContactAttempt attempt;
  KitDisplayConnection socket(::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!socket.open()) return attempt;
  attempt.reach = connectBy(socket.fd(), address, length, deadline);
  if (attempt.reach == SocketReach::connected)
    attempt.answer = askOnConnection(socket.fd(), setupRequest(address, number), deadline);
  if (attempt.answer == KitDisplayAnswer::answered) attempt.connection = std::move(socket);
  return attempt;
}

// Tries the addresses in turn until one is connected; the answer of that
// one, or silent when one was still pending at the deadline.
class Contact {
 public:
  Contact(int number, ContactClock::time_point deadline) : number_(number), deadline_(deadline) {}
  bool done() const { return done_; }
  KitDisplayAnswer answer() const { return done_ ? answer_ : (pending_ ? KitDisplayAnswer::silent : KitDisplayAnswer::refused); }
  KitDisplayConnection takeConnection() { return std::move(connection_); }
  void tryAt(int family, const sockaddr* address, socklen_t length) {
    if (done_) return;
    ContactAttempt attempt = attemptAt(family, address, length, number_, deadline_);
    if (attempt.reach == SocketReach::connected) {
      done_ = true;
      answer_ = attempt.answer;
      connection_ = std::move(attempt.connection);
    } else if (attempt.reach == SocketReach::pending) {
      pending_ = true;
      // No time is left for another address.
      done_ = msLeft(deadline_) == 0;
      answer_ = KitDisplayAnswer::silent;
    }
  }

 private:
  int number_;
  ContactClock::time_point deadline_;
  bool done_ = false;
  bool pending_ = false;
  KitDisplayAnswer answer_ = KitDisplayAnswer::refused;
  KitDisplayConnection connection_;
};

// The display's socket: its own path, or the one of its number (written
// as the library writes it, a sign and all).
void tryLocalSockets(Contact& contact, const KitXDisplayAddress& display) {
  const std::string path =
      display.socketPath.empty() ? "/tmp/.X11-unix/X" + std::to_string(display.number) : display.socketPath;
  // The abstract name first, as the protocol's own library does on Linux,
  // then the file.
  for (const bool abstract : {true, false}) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const size_t offset = abstract ? 1 : 0;
    if (path.size() + offset >= sizeof address.sun_path) return;
    std::memcpy(address.sun_path + offset, path.data(), path.size());
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size() + (abstract ? 0 : 1));
    contact.tryAt(AF_UNIX, reinterpret_cast<const sockaddr*>(&address), length);
  }
}

std::atomic<KitNameLookup> nameLookup{nullptr};

using FoundAddresses = std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)>;

// One lookup, shared by the contact and the thread that makes it: the
// contact may stop waiting and go, the thread ends when the lookup does,
// and the last of the two frees what was found.
struct HostLookup {
  std::string host;
  std::string port;
  bool numericV6 = false;
  KitNameLookup lookup = nullptr;
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  int error = EAI_AGAIN;
  addrinfo* found = nullptr;
  ~HostLookup() {
    if (found) ::freeaddrinfo(found);
  }
};

void runLookup(HostLookup& lookup) {
  addrinfo hints{};
  hints.ai_family = lookup.numericV6 ? AF_INET6 : AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  // An address in brackets is never looked up as a name.
  if (lookup.numericV6) hints.ai_flags |= AI_NUMERICHOST;
  addrinfo* found = nullptr;
  const int error = lookup.lookup(lookup.host.c_str(), lookup.port.c_str(), &hints, &found);
  FoundAddresses owned(error == 0 ? found : nullptr, ::freeaddrinfo);
  std::lock_guard lock(lookup.mutex);
  lookup.error = error;
  lookup.found = owned.release();
  lookup.done = true;
  lookup.finished.notify_all();
}

enum class LookupEnd { found, notFound, unanswered };

// Looks up `host` by the deadline; what was found goes to `addresses`.
LookupEnd lookUpHost(const KitXDisplayAddress& display, ContactClock::time_point deadline,
                     FoundAddresses& addresses) {
  auto lookup = std::make_shared<HostLookup>();
  // This machine by its name where none is written; "[]" is written.
  lookup->host = display.host.empty() && !display.numericV6 ? "localhost" : display.host;
  lookup->port = std::to_string(kitXDisplayPort(display.number));
  lookup->numericV6 = display.numericV6;
  const KitNameLookup chosen = nameLookup.load();
  lookup->lookup = chosen ? chosen : &::getaddrinfo;
  auto body = [lookup] {
    try {
      runLookup(*lookup);
    } catch (...) {
    }
  };
  // Where no thread can be had for it, the start has a limit of its own to
  // report; the lookup is made here, as the windowing library would.
  if (!kitTryStartDetachedThread("display host lookup", body)) body();
  std::unique_lock lock(lookup->mutex);
  if (!lookup->finished.wait_until(lock, deadline, [&] { return lookup->done; })) return LookupEnd::unanswered;
  if (lookup->error != 0) return LookupEnd::notFound;
  addresses.reset(std::exchange(lookup->found, nullptr));
  return LookupEnd::found;
}

LookupEnd tryTcp(Contact& contact, const KitXDisplayAddress& display, ContactClock::time_point deadline) {
  FoundAddresses found(nullptr, ::freeaddrinfo);
  const LookupEnd end = lookUpHost(display, deadline, found);
  for (const addrinfo* a = found.get(); a; a = a->ai_next) contact.tryAt(a->ai_family, a->ai_addr, a->ai_addrlen);
  return end;
}

// libxcb's own reading of a display name; its host is allocated with malloc.
using ParseXDisplay = int (*)(const char* name, char** host, int* number, int* screen);

ParseXDisplay libraryReading() {
  static const ParseXDisplay parse = [] {
    std::string ignored;
    void* library = kitOpenSharedLibrary("libxcb.so.1", ignored);
    return reinterpret_cast<ParseXDisplay>(kitSharedLibrarySymbol(library, "xcb_parse_display"));
  }();
  return parse;
}

// A name the environment cannot hold: the library would read DISPLAY's
// value in place of an empty one, and the text only up to a zero byte.
bool noName(const std::string& name) { return name.empty() || name.find('\0') != std::string::npos; }

}  // namespace

std::optional<KitXDisplayReading> kitReadXDisplayNameByLibrary(const std::string& name) {
  const ParseXDisplay parse = libraryReading();
  if (parse == nullptr) return std::nullopt;
  KitXDisplayReading reading;
  if (noName(name)) return reading;
  char* host = nullptr;
  reading.read = parse(name.c_str(), &host, &reading.number, &reading.screen) != 0;
  if (host) {
    reading.host = host;
    std::free(host);
  }
  if (!reading.read) reading = KitXDisplayReading();
  return reading;
}

KitXDisplayReading kitReadXDisplayNameByRules(const std::string& name) {
  KitXDisplayReading reading;
  if (noName(name)) return reading;
  // The protocol is all before the last slash; host and number follow.
  const size_t slash = name.rfind('/');
  const std::string rest = slash == std::string::npos ? name : name.substr(slash + 1);
  const size_t colon = rest.rfind(':');
  if (colon == std::string::npos) return reading;
  const char* digits = rest.c_str() + colon + 1;
  char* end = nullptr;
  const unsigned long number = std::strtoul(digits, &end, 10);
  if (end == digits) return reading;
  unsigned long screen = 0;
  if (*end != '\0') {
    if (*end != '.') return reading;
    const char* screenDigits = end + 1;
    screen = std::strtoul(screenDigits, &end, 10);
    if (end == screenDigits || *end != '\0') return reading;
  }
  reading.read = true;
  reading.host = rest.substr(0, colon);
  // Kept in an int, as the library keeps them: the values wrap.
  reading.number = static_cast<int>(number);
  reading.screen = static_cast<int>(screen);
  return reading;
}

KitXDisplayAddress kitParseXDisplayName(const std::string& name) {
  KitXDisplayAddress address;
  const std::optional<KitXDisplayReading> byLibrary = kitReadXDisplayNameByLibrary(name);
  const KitXDisplayReading reading = byLibrary ? *byLibrary : kitReadXDisplayNameByRules(name);
  if (!reading.read) return address;
  address.number = reading.number;
  const std::string& host = reading.host;
  // A newer library reads a name that is a path as the display's socket.
  if (!host.empty() && host.front() == '/') {
    address.local = true;
    address.socketPath = host;
    address.valid = true;
    return address;
  }
  const size_t slash = name.rfind('/');
  const bool protocolNamed = slash != std::string::npos;
  const std::string protocol = protocolNamed ? name.substr(0, slash) : std::string();
  if ((!protocolNamed || protocol != "unix") && !host.empty() && host != "unix") {
    // A host named: TCP alone, by one of the protocol's names for it.
    if (protocolNamed && protocol != "tcp" && protocol != "inet" && protocol != "inet6") return address;
    address.tcp = true;
    address.host = host;
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
      address.host = host.substr(1, host.size() - 2);
      address.numericV6 = true;
    }
  } else {
    // The local socket, then TCP on this machine when nothing was named.
    address.local = !protocolNamed || protocol == "unix";
    address.tcp = !protocolNamed && host.empty();
    if (!address.local) return address;
  }
  address.valid = true;
  return address;
}

bool kitX11ComesFirst(const char* drivers, const char* display) {
  if (display == nullptr || *display == '\0') return false;
  if (drivers == nullptr || *drivers == '\0') return true;
  std::string first = drivers;
  first = first.substr(0, first.find(','));
  for (char& c : first) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return first == "x11";
}

KitDisplayConnection::~KitDisplayConnection() {
  if (fd_ >= 0) ::close(fd_);
}

KitDisplayConnection& KitDisplayConnection::operator=(KitDisplayConnection&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

KitDisplayAnswer kitAskXDisplay(const std::string& name, int waitMs, KitDisplayConnection* kept) {
  const KitXDisplayAddress address = kitParseXDisplayName(name);
  if (!address.valid) return KitDisplayAnswer::notAsked;
  const auto deadline = ContactClock::now() + std::chrono::milliseconds(waitMs);
  Contact contact(address.number, deadline);
  if (address.local) tryLocalSockets(contact, address);
  if (address.tcp && !contact.done()) {
    const LookupEnd lookup = tryTcp(contact, address, deadline);
    if (lookup == LookupEnd::unanswered) return KitDisplayAnswer::hostUnanswered;
    // This machine's own name not found leaves nothing that took the
    // connection; a host named and not found is said as such.
    if (lookup == LookupEnd::notFound && !address.host.empty()) return KitDisplayAnswer::hostNotFound;
  }
  if (kept) *kept = contact.takeConnection();
  return contact.answer();
}

bool kitDisplayGivenUp(KitDisplayAnswer answer) {
  return answer == KitDisplayAnswer::silent || answer == KitDisplayAnswer::hostNotFound ||
         answer == KitDisplayAnswer::hostUnanswered || answer == KitDisplayAnswer::unreadable ||
         answer == KitDisplayAnswer::keyFileHolds;
}

void kitSetNameLookup(KitNameLookup lookup) { nameLookup.store(lookup); }

namespace {
// A display given up on is not asked again: the box that says so would
// wait as long once more, or look its host up in vain once more.
std::string givenUpDisplay;
KitDisplayAnswer givenUpAnswer = KitDisplayAnswer::notAsked;
KitKeyFileCheck heldKeyFile;
}  // namespace

const KitKeyFileCheck& kitHeldKeyFile() { return heldKeyFile; }

void kitForgetGivenUpDisplay() {
  givenUpDisplay.clear();
  givenUpAnswer = KitDisplayAnswer::notAsked;
}

namespace {

// Whether the Wayland client library finds a socket under `name`: the name
// itself when it is a path, else under XDG_RUNTIME_DIR, without which it
// looks nowhere.
bool waylandSocketAt(const std::string& name) {
  std::string path = name;
  if (path.front() != '/') {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || *runtime == '\0') return false;
    path = std::string(runtime) + "/" + path;
  }
  struct stat about {};
  return ::stat(path.c_str(), &about) == 0 && S_ISSOCK(about.st_mode);
}

// Whether the windowing library goes on to a Wayland display where the X
// display fails it: one is there, by a socket handed over (WAYLAND_SOCKET)
// or by its name ("wayland-0" unless WAYLAND_DISPLAY says otherwise), and
// SDL_VIDEODRIVER (`drivers`) leaves that driver to the library or names it.
bool waylandFollows(const char* drivers) {
  if (drivers && *drivers) {
    std::string list = drivers;
    for (char& c : list) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (("," + list + ",").find(",wayland,") == std::string::npos) return false;
  }
  if (const char* socket = std::getenv("WAYLAND_SOCKET"); socket && *socket) return true;
  const char* name = std::getenv("WAYLAND_DISPLAY");
  return waylandSocketAt(name && *name ? name : "wayland-0");
}

}  // namespace

bool kitXDisplayNameUnread(const char* drivers, const char* display) {
  return kitX11ComesFirst(drivers, display) && !kitParseXDisplayName(display).valid;
}

KitDisplayAnswer kitFirstContactWithDisplay(KitDisplayConnection& kept) {
  const char* display = std::getenv("DISPLAY");
  const char* drivers = std::getenv("SDL_VIDEODRIVER");
  if (!kitX11ComesFirst(drivers, display)) return KitDisplayAnswer::notAsked;
  if (!givenUpDisplay.empty() && givenUpDisplay == display) return givenUpAnswer;
  KitDisplayAnswer answer = KitDisplayAnswer::unreadable;
  if (kitParseXDisplayName(display).valid) {
    answer = kitAskXDisplay(display, kKitDisplayAnswerWaitMs, &kept);
    // The X library reads the key file as it connects, with reads that
    // wait; a file that would hold it there ends the start here instead.
    if (answer == KitDisplayAnswer::answered) {
      if (KitKeyFileCheck check = kitCheckDisplayKeyFile(); check.trouble != KitKeyFileTrouble::none) {
        kept = KitDisplayConnection();
        answer = KitDisplayAnswer::keyFileHolds;
        heldKeyFile = std::move(check);
      }
    }
  } else if (waylandFollows(drivers)) {
    // The X library tries nothing with the name, at once, and the
    // windowing library goes on to the Wayland display.
    return KitDisplayAnswer::notAsked;
  }
  if (kitDisplayGivenUp(answer)) {
    givenUpDisplay = display;
    givenUpAnswer = answer;
  }
  return answer;
}

bool kitWaylandSocketMissing() {
  if (const char* x = std::getenv("DISPLAY"); x && *x) return false;
  const char* name = std::getenv("WAYLAND_DISPLAY");
  if (name == nullptr || *name == '\0') return false;
  return !waylandSocketAt(name);
}
