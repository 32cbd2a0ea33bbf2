#pragma once
// The first contact with an X display, made by us before the windowing
// library makes its own. The library's connection waits for the display's
// answer without any bound: a display that accepts the connection and then
// stays silent (an X server that hangs, a forwarded display whose far end
// is suspended) would hold the program for ever. Asking first, with a bound,
// turns that into a failed start that says why.

#include <netdb.h>

#include <optional>
#include <string>

#include "platform/display_key.h"

// How long a display may take to answer the first contact.
inline constexpr int kKitDisplayAnswerWaitMs = 4000;

enum class KitDisplayAnswer : int {
  notAsked,        // no X display comes first, or its name leads nowhere and a Wayland display follows
  answered,        // the display sent its first reply (whether it let us in or not)
  refused,         // nothing takes the connection, or it was closed unanswered
  silent,          // the connection was taken, or is still pending, and no reply came in time
  unreadable,      // the X display comes first, its name leads nowhere, and no Wayland display follows
  hostNotFound,    // the lookup of the host the name gives found no address
  hostUnanswered,  // the lookup of that host had not finished in time
  keyFileHolds,    // the display answered, and the X library's read of the key file would not end at once
};

// Whether the windowing library must not make its own contact with a
// display that gave this answer: it would wait without our bound where ours
// gave up, look up once more a host just looked up in vain, wait on the key
// file, or be handed a name on which the contact reached no verdict.
bool kitDisplayGivenUp(KitDisplayAnswer answer);

// How the protocol's library reads an X display name
// ("[protocol/]host:number[.screen]"): the number and the screen as strtoul
// reads them (blanks and a sign before the digits, values past 32 bits
// wrapped into an int).
struct KitXDisplayReading {
  bool read = false;
  std::string host;  // as written, brackets and all
  int number = 0;
  int screen = 0;
};
// Read by the library itself (libxcb's xcb_parse_display), loaded at run
// time; nullopt where it cannot be loaded.
std::optional<KitXDisplayReading> kitReadXDisplayNameByLibrary(const std::string& name);
// Read by the same rules, written out here for where the library is missing.
KitXDisplayReading kitReadXDisplayNameByRules(const std::string& name);

// Where an X display name leads, as the protocol's library connects.
struct KitXDisplayAddress {
  bool valid = false;  // the library reads the name, and tries some way to the display
  bool local = false;  // the local socket, tried first
  bool tcp = false;    // TCP to `host`, or to this machine when it is empty
  std::string host;    // brackets of an IPv6 address removed
  bool numericV6 = false;  // the host was written in brackets: an IPv6 address, never a name
  std::string socketPath;  // a socket of its own, where the library reads a path as the name
  int number = 0;
};
KitXDisplayAddress kitParseXDisplayName(const std::string& name);

// The TCP port of display `number`, cut to 16 bits as the library cuts it.
inline unsigned short kitXDisplayPort(int number) {
  return static_cast<unsigned short>(6000u + static_cast<unsigned>(number));
}

// Whether the windowing library, started now, would try the X display
// first: SDL_VIDEODRIVER (`drivers`, null when unset) is unset or names x11
// first, and `display` (DISPLAY's value) names one.
bool kitX11ComesFirst(const char* drivers, const char* display);
// Whether it would, and the X library would try no way to the display the
// name gives (kitParseXDisplayName finds it not valid).
bool kitXDisplayNameUnread(const char* drivers, const char* display);

// The connection of a display that answered. A server whose last client
// leaves starts afresh and drops the connections that come meanwhile, so a
// contact keeps its connection until the windowing library holds its own.
class KitDisplayConnection {
 public:
  KitDisplayConnection() = default;
  explicit KitDisplayConnection(int fd) : fd_(fd) {}
  ~KitDisplayConnection();
  KitDisplayConnection(KitDisplayConnection&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  KitDisplayConnection& operator=(KitDisplayConnection&& other) noexcept;
  KitDisplayConnection(const KitDisplayConnection&) = delete;
  KitDisplayConnection& operator=(const KitDisplayConnection&) = delete;
  bool open() const { return fd_ >= 0; }
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
};

// Connects to the X display `name` and sends the connection setup; waits at
// most `waitMs` in all for the connection and the first byte of the reply.
// A signal that interrupts a wait does not end it early. The connection of
// an answer goes to `kept` when one is given, else it is closed.
// The host's name is looked up within the same wait: a name server that
// never answers costs no more than a display that never answers. A name
// that leads nowhere (kitParseXDisplayName finds it not valid) is notAsked.
KitDisplayAnswer kitAskXDisplay(const std::string& name, int waitMs, KitDisplayConnection* kept = nullptr);

// The lookup of a display's host: getaddrinfo's arguments and results
// (freed with freeaddrinfo).
using KitNameLookup = int (*)(const char* host, const char* service, const addrinfo* hints, addrinfo** found);
// For tests: the lookup the contact makes in place of getaddrinfo; nullptr
// gives getaddrinfo back. A lookup the contact stopped waiting for goes on
// with the function it began with.
void kitSetNameLookup(KitNameLookup lookup);

// The contact the windowing library's start would make first, made with
// the bound above: the X display that DISPLAY names, where that driver
// comes first (see kitX11ComesFirst); notAsked otherwise. Where that name
// leads nowhere, unreadable, or notAsked where the windowing library goes on
// to a Wayland display (its socket is there). Where the display answered,
// keyFileHolds when the key file would hold the X library
// (kitCheckDisplayKeyFile). The connection of an answer goes
// to `kept`. Main thread. A display given up on (kitDisplayGivenUp) is not
// asked again, until kitForgetGivenUpDisplay: the same answer comes at once.
KitDisplayAnswer kitFirstContactWithDisplay(KitDisplayConnection& kept);
void kitForgetGivenUpDisplay();
// The key file of the last contact that ended keyFileHolds, as it was found.
const KitKeyFileCheck& kitHeldKeyFile();

// Whether only WAYLAND_DISPLAY names a display and there is no socket where
// its client library looks: the name itself when it is a path, else under
// XDG_RUNTIME_DIR, without which it looks nowhere.
bool kitWaylandSocketMissing();
