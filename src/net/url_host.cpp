/*
 * Parses a URL with the curl library loaded at run time and returns its host part. The URL handle
 * and the host string curl returns are each held by a unique_ptr. Their deleters reach the library
 * again through loadedCurl, so both are released on every return path.
 */
#include "net/url_host.h"

#include <memory>

#include "platform/curl_library.h"

namespace {

// Only made once the library is loaded, so the deleters find it there.
const KitCurlLibrary& loadedCurl() {
  std::string ignored;
  return *kitCurlLibrary(ignored);
}

struct UrlDeleter {
  void operator()(CURLU* url) const { loadedCurl().curl_url_cleanup(url); }
};
struct PartDeleter {
  void operator()(char* part) const { loadedCurl().curl_free(part); }
};

}  // namespace

std::string urlHostName(const std::string& url) {
  std::string error;
  const KitCurlLibrary* curl = kitCurlLibrary(error);
  // Without a loaded library no parse is possible, so the host is empty, the same as for a URL
  // that does not parse.
  if (curl == nullptr) return {};
  const std::unique_ptr<CURLU, UrlDeleter> parsed(curl->curl_url());
  if (!parsed || curl->curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return {};
  char* host = nullptr;
  if (curl->curl_url_get(parsed.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK) return {};
  const std::unique_ptr<char, PartDeleter> owned(host);
  // The returned std::string is built from `host` before `owned` frees it at the end of the scope.
  return host;
}
