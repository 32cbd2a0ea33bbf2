#pragma once
// A small HTTP server on 127.0.0.1 for the download tests: an ephemeral
// port, one connection at a time, answers written by the test. It stops
// when destroyed; every loop in it is bounded. Given a TLS context it
// speaks HTTPS instead.

#include <openssl/ssl.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct ServedRequest {
  std::string method;
  std::string target;
  std::string head;  // the request line and headers
  std::string body;
};

class LocalHttpServer {
 public:
  // Writes the answer to the connection; the server closes it after.
  using Responder = std::function<void(int fd, const ServedRequest& request, const std::atomic<bool>& stopping)>;

  explicit LocalHttpServer(Responder responder, SSL_CTX* tls = nullptr);
  ~LocalHttpServer();
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  int port() const { return port_; }
  // A URL to this server under `host` (which must reach 127.0.0.1).
  std::string url(const std::string& path, const std::string& host = "127.0.0.1") const;
  std::vector<ServedRequest> requests();

  // Sends all of `text`; false once the peer is gone. On an HTTPS
  // connection it writes through the connection's TLS session.
  static bool sendAll(int fd, const std::string& text);
  // A whole answer with a Content-Length.
  static std::string answer(int status, const std::string& body, const std::string& extraHeaders = {});

 private:
  void serve();

  Responder responder_;
  SSL_CTX* tls_ = nullptr;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::mutex lock_;
  std::vector<ServedRequest> requests_;
  std::thread thread_;
};

// A free port on 127.0.0.1 that nothing listens on.
int closedLoopbackPort();
