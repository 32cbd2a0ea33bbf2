#pragma once
// The first contact with an X display, made by us before the windowing
// library makes its own. The library's connection waits for the display's
// answer without any bound: a display that accepts the connection and then
// stays silent (an X server that hangs, a forwarded display whose far end
// is suspended) would hold the program for ever. Asking first, with a bound,
// turns that into a failed start that says why.

#include <string>

// How long a display may take to answer the first contact.
inline constexpr int kKitDisplayAnswerWaitMs = 4000;

enum class KitDisplayAnswer : int {
  notAsked,  // no X display is named, or its name is of a kind not asked here
  answered,  // the display sent its first reply (whether it let us in or not)
  refused,   // nothing takes the connection, or it was closed unanswered
  silent,    // the connection was taken, or is still pending, and no reply came in time
};

// Where an X display name ("host:number.screen", with an optional
// "protocol/" before it) leads.
struct KitXDisplayAddress {
  bool valid = false;
  bool local = false;  // the local socket, tried first
  bool tcp = false;    // TCP to `host`, or to this machine when it is empty
  std::string host;    // brackets of an IPv6 address removed
  int number = 0;
};
KitXDisplayAddress kitParseXDisplayName(const std::string& name);

// Whether the windowing library, started now, would try the X display
// first: SDL_VIDEODRIVER (`drivers`, null when unset) is unset or names x11
// first, and `display` (DISPLAY's value) names one.
bool kitX11ComesFirst(const char* drivers, const char* display);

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
KitDisplayAnswer kitAskXDisplay(const std::string& name, int waitMs, KitDisplayConnection* kept = nullptr);

// The contact the windowing library's start would make first, made with
// the bound above: the X display that DISPLAY names, where that driver
// comes first (see kitX11ComesFirst); notAsked otherwise. The connection of
// an answer goes to `kept`. Main thread. A display found silent is not
// asked again, until kitForgetSilentDisplay.
KitDisplayAnswer kitFirstContactWithDisplay(KitDisplayConnection& kept);
void kitForgetSilentDisplay();
