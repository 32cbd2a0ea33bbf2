#include "net/local_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/time.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

namespace {

// Poll timeout in milliseconds; it bounds how long any wait runs before stopping_ is checked
// again.
constexpr int kPollMs = 20;
// Upper bound on bytes buffered for one request (1 MiB); reading stops there even if the body
// named more.
constexpr size_t kLargestRequest = 1 << 20;

// The TLS session of the connection the server thread is serving, if any.
thread_local SSL* tlsSession = nullptr;

// A TLS read of zero or less becomes -1, so callers treat a closed peer and an error alike.
ssize_t receive(int fd, char* buffer, size_t size) {
  if (!tlsSession) return ::recv(fd, buffer, size, 0);
  const int n = SSL_read(tlsSession, buffer, static_cast<int>(size));
  return n > 0 ? n : -1;
}

// Bytes already decrypted and held inside the TLS session count as readable, which a poll on the
// socket alone would miss; otherwise it waits up to kPollMs.
bool readable(int fd) {
  if (tlsSession && SSL_pending(tlsSession) > 0) return true;
  pollfd waiting{fd, POLLIN, 0};
  return ::poll(&waiting, 1, kPollMs) > 0;
}

// Port 0 lets the kernel pick a free port, which getsockname then reports into `port`; returns the
// socket, or -1 when bind fails.
int bindLoopback(int& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  port = ntohs(address.sin_port);
  return fd;
}

// Reads one request: the head up to the blank line, then as many body bytes
// as its Content-Length names.
bool readRequest(int fd, const std::atomic<bool>& stopping, ServedRequest& request) {
  std::string data;
  size_t headEnd = std::string::npos;
  size_t wanted = 0;
  char buffer[4096];
  while (!stopping && data.size() < kLargestRequest) {
    // Done once the head, its 4-byte blank line and `wanted` body bytes are all in; a head ending
    // at 100 with Content-Length 10 needs 114 bytes.
    if (headEnd != std::string::npos && data.size() >= headEnd + 4 + wanted) break;
    // Nothing arrived within kPollMs, so loop again and recheck stopping_.
    if (!readable(fd)) continue;
    const ssize_t n = receive(fd, buffer, sizeof buffer);
    if (n <= 0) return false;
    data.append(buffer, static_cast<size_t>(n));
    // The blank line is searched for only until first found; headEnd then stays fixed.
    if (headEnd == std::string::npos && (headEnd = data.find("\r\n\r\n")) != std::string::npos) {
      const size_t field = data.find("Content-Length: ");
      // Only a Content-Length before the blank line counts, so that text inside a body is ignored;
      // 16 is the length of the "Content-Length: " prefix.
      if (field != std::string::npos && field < headEnd) wanted = std::strtoul(data.c_str() + field + 16, nullptr, 10);
    }
  }
  if (headEnd == std::string::npos) return false;
  request.head = data.substr(0, headEnd);
  // substr clamps, so a body cut short by stopping or by the size limit yields just the bytes
  // received.
  request.body = data.substr(headEnd + 4, wanted);
  // "GET /a HTTP/1.1" gives method GET and target /a: text before the first space, then text up to
  // the next space.
  const size_t space = request.head.find(' ');
  request.method = request.head.substr(0, space);
  request.target = request.head.substr(space + 1, request.head.find(' ', space + 1) - space - 1);
  return true;
}

}  // namespace

// Binding, listening with a backlog of 8 and starting the thread all finish here, so port_ and
// url() are usable as soon as the constructor returns.
LocalHttpServer::LocalHttpServer(Responder responder, SSL_CTX* tls) : responder_(std::move(responder)), tls_(tls) {
  // TLS writes to a peer that hung up (a refused certificate) would raise
  // SIGPIPE; the test process takes them as failed writes instead.
  if (tls_) ::signal(SIGPIPE, SIG_IGN);
  listener_ = bindLoopback(port_);
  ::listen(listener_, 8);
  thread_ = std::thread([this] { serve(); });
}

LocalHttpServer::~LocalHttpServer() {
  // Setting stopping_ first ends serve's loop and any request read or responder wait that watches
  // it; join then waits out the current connection before the listener closes.
  stopping_ = true;
  thread_.join();
  ::close(listener_);
}

std::string LocalHttpServer::url(const std::string& path, const std::string& host) const {
  return (tls_ ? "https://" : "http://") + host + ":" + std::to_string(port_) + path;
}

std::vector<ServedRequest> LocalHttpServer::requests() {
  std::lock_guard<std::mutex> hold(lock_);
  // A copy taken under lock_, because the server thread appends concurrently.
  return requests_;
}

// Loops because send and SSL_write may write less than asked; MSG_NOSIGNAL keeps a plain send to a
// closed peer from raising SIGPIPE.
bool LocalHttpServer::sendAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = tlsSession ? SSL_write(tlsSession, text.data() + done, static_cast<int>(text.size() - done))
                                 : ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

std::string LocalHttpServer::answer(int status, const std::string& body, const std::string& extraHeaders) {
  // extraHeaders goes in before the blank line, so each header in it must end in CRLF; the reason
  // phrase is always X.
  return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
}

void LocalHttpServer::serve() {
  while (!stopping_) {
    pollfd waiting{listener_, POLLIN, 0};
    // A timed poll, so stopping_ is rechecked even while no client connects.
    if (::poll(&waiting, 1, kPollMs) <= 0) continue;
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    // A client that stalls cannot hold the server past this.
    timeval limit{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    if (tls_) {
      // Stored in the thread-local so readRequest, the responder and sendAll all use this
      // connection's session.
      tlsSession = SSL_new(tls_);
      SSL_set_fd(tlsSession, fd);
      // A failed handshake, such as a client refusing the certificate, drops the connection and
      // records no request.
      if (SSL_accept(tlsSession) <= 0) {
        SSL_free(tlsSession);
        tlsSession = nullptr;
        ::close(fd);
        continue;
      }
    }
    ServedRequest request;
    if (readRequest(fd, stopping_, request)) {
      {
        std::lock_guard<std::mutex> hold(lock_);
        // Recorded before the responder runs, so a test that checks requests() after receiving its
        // answer sees it.
        requests_.push_back(request);
      }
      responder_(fd, request, stopping_);
    }
    // The pointer is cleared after freeing so no later call on this thread uses the freed session.
    if (tlsSession) {
      SSL_shutdown(tlsSession);
      SSL_free(tlsSession);
      tlsSession = nullptr;
    }
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
  }
}

int closedLoopbackPort() {
  int port = 0;
  // The socket closes right after binding, so the kernel-chosen port has no listener and
  // connections to it are refused until something else binds it.
  const int fd = bindLoopback(port);
  ::close(fd);
  return port;
}
