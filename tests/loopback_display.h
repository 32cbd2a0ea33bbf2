#pragma once
// A stand-in for an X display on the loopback: a listener at TCP port
// 6000 + its number on 127.0.0.1, or on ::1 (never any other address), so
// that DISPLAY=127.0.0.1:<number> or [::1]:<number> leads to it. It takes every connection and
// then stays silent, as an X server that hangs does, or answers the
// connection setup with one byte, or closes the connection at once.
// A silent display lets a connection go only after `holdSeconds`, so that a
// program that waits on it for ever still ends; whether it had to is kept.

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <netdb.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/display_contact.h"

class LoopbackDisplay {
 public:
  enum class Manner { silent, answers, closes };
  enum class Loopback { v4, v6 };

  explicit LoopbackDisplay(Manner manner, int holdSeconds = 30, Loopback loopback = Loopback::v4)
      : manner_(manner), holdSeconds_(holdSeconds), loopback_(loopback) {
    // The first free number from 100 up: other test programs may run at the
    // same time and hold some, and the numbers below are the tests' own
    // displays where nothing listens (":97").
    for (int number = 100; number < 400 && listener_ < 0; ++number) {
      const bool v6 = loopback == Loopback::v6;
      const int fd = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      if (fd < 0) return;
      const int on = 1;
      ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
      const auto port = htons(static_cast<uint16_t>(6000 + number));
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      address.sin_port = port;
      sockaddr_in6 address6{};
      address6.sin6_family = AF_INET6;
      address6.sin6_addr = in6addr_loopback;
      address6.sin6_port = port;
      const int bound = v6 ? ::bind(fd, reinterpret_cast<const sockaddr*>(&address6), sizeof address6)
                           : ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
      if (bound == 0 && ::listen(fd, 16) == 0) {
        listener_ = fd;
        number_ = number;
      } else {
        ::close(fd);
      }
    }
    // A failed allocation in the stand-in only ends its service.
    if (listener_ >= 0) thread_ = std::thread([this] {
      try {
        serve();
      } catch (...) {
      }
    });
  }
  ~LoopbackDisplay() {
    stop_.store(true);
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) ::close(listener_);
  }
  LoopbackDisplay(const LoopbackDisplay&) = delete;
  LoopbackDisplay& operator=(const LoopbackDisplay&) = delete;

  bool listening() const { return listener_ >= 0; }
  std::string name() const {
    return (loopback_ == Loopback::v6 ? "[::1]:" : "127.0.0.1:") + std::to_string(number_);
  }
  int connectionsTaken() const { return taken_.load(); }
  // A connection was still waiting when the hold ran out.
  bool gaveUp() const { return gaveUp_.load(); }
  // What the last connection sent before it was answered or closed.
  std::string received() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
  }

 private:
  struct Held {
    int fd;
    std::chrono::steady_clock::time_point since;
  };

  void serve() {
    std::vector<Held> held;
    while (!stop_.load()) {
      pollfd entry{listener_, POLLIN, 0};
      if (::poll(&entry, 1, 20) > 0) {
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) {
          taken_.fetch_add(1);
          if (manner_ == Manner::silent) held.push_back({fd, std::chrono::steady_clock::now()});
          else handle(fd);
        }
      }
      const auto limit = std::chrono::steady_clock::now() - std::chrono::seconds(holdSeconds_);
      std::erase_if(held, [&](const Held& h) {
        if (h.since > limit) return false;
        gaveUp_.store(true);
        ::close(h.fd);
        return true;
      });
    }
    for (const Held& h : held) ::close(h.fd);
  }

  // The length of a whole connection setup whose first 12 bytes are in
  // `got` (least significant byte first): the head, then the key's name
  // and data, each padded to 4 bytes.
  static size_t setupLength(const std::string& got) {
    if (got.size() < 12) return 12;
    auto at = [&](size_t i) { return static_cast<size_t>(static_cast<unsigned char>(got[i])); };
    const size_t name = at(6) | at(7) << 8, data = at(8) | at(9) << 8;
    return 12 + (name + 3) / 4 * 4 + (data + 3) / 4 * 4;
  }

  // Reads the setup (within a second), then answers or closes.
  void handle(int fd) {
    std::string got;
    if (manner_ == Manner::answers) {
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
      char buffer[64];
      while (got.size() < setupLength(got) && std::chrono::steady_clock::now() < until) {
        pollfd entry{fd, POLLIN, 0};
        if (::poll(&entry, 1, 50) <= 0) continue;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        got.append(buffer, static_cast<size_t>(n));
      }
    }
    // Kept before the answer: the one who connected may look at it as soon
    // as the answer comes.
    {
      std::lock_guard<std::mutex> lock(mutex_);
      received_ = got;
    }
    if (manner_ == Manner::answers) {
      const char failed = 0;  // "Failed", as a server that wants a key says
      (void)!::send(fd, &failed, 1, MSG_NOSIGNAL);
    }
    ::close(fd);
  }

  Manner manner_;
  int holdSeconds_;
  Loopback loopback_;
  int listener_ = -1;
  int number_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> taken_{0};
  std::atomic<bool> gaveUp_{false};
  mutable std::mutex mutex_;
  std::string received_;
  std::thread thread_;
};

// Stands in for the display contact's lookup of host names for one scope:
// every lookup is counted, and finds nothing, or stalls as one whose name
// server never answers does until the scope ends (a minute at most).
class ScopedNameLookup {
 public:
  enum class Manner { notFound, stalls };

  explicit ScopedNameLookup(Manner manner) {
    State& s = state();
    {
      std::lock_guard<std::mutex> lock(s.mutex);
      s.manner = manner;
      s.calls = 0;
      s.released = false;
    }
    kitSetNameLookup(&lookUp);
  }
  // Lets the stalled lookups go, and waits until they have left.
  ~ScopedNameLookup() {
    kitSetNameLookup(nullptr);
    State& s = state();
    std::unique_lock<std::mutex> lock(s.mutex);
    s.released = true;
    s.changed.notify_all();
    s.changed.wait_for(lock, std::chrono::seconds(30), [&] { return s.inside == 0; });
  }
  ScopedNameLookup(const ScopedNameLookup&) = delete;
  ScopedNameLookup& operator=(const ScopedNameLookup&) = delete;

  int calls() const {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().calls;
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    Manner manner = Manner::notFound;
    int calls = 0;
    int inside = 0;
    bool released = false;
  };
  static State& state() {
    static State s;
    return s;
  }
  static int lookUp(const char*, const char*, const addrinfo*, addrinfo** found) {
    *found = nullptr;
    State& s = state();
    std::unique_lock<std::mutex> lock(s.mutex);
    ++s.calls;
    if (s.manner == Manner::notFound) return EAI_NONAME;
    ++s.inside;
    s.changed.wait_for(lock, std::chrono::minutes(1), [&] { return s.released; });
    --s.inside;
    s.changed.notify_all();
    return EAI_AGAIN;
  }
};
