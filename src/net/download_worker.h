#pragma once
// The body of the worker thread: one HTTP or HTTPS request, the answer
// collected in memory, then either renamed into place through a temp file
// beside the destination or kept as text. It reports nothing itself; it
// leaves the status (1 or -1) and, for failures worth a report, the lines
// in its job, and marks the job finished last. Nothing leaves it: memory
// that runs out on the way fails the transfer as one broken off.

#include <string>

struct DownloadJob;

void runDownload(DownloadJob& job) noexcept;

// Bytes of 0x80 and above, blanks and control bytes written as %XX, so the
// URL a game gives in its code page can be sent.
std::string escapeUrlBytes(const std::string& url);

// The content type and body a POST text asks for: the text between
// "<<CONTENT>>" and a later "<<CONTENT_END>>" as the type and what follows
// as the body; otherwise the whole text as a form.
struct PostParts {
  std::string contentType;
  std::string body;
};
PostParts splitPostText(const std::string& postText);

// The proxy curl is given: "NO" none at all, empty the system's settings,
// otherwise host ":" port.
struct ProxyChoice {
  bool direct = false;
  bool system = false;
  std::string proxy;
};
ProxyChoice chooseProxy(const std::string& proxy, const std::string& proxyPort);
