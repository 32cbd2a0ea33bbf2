// The rules a transfer is shaped by, as tables: the waits that slow down
// frequent requests, the file name a URL gives, localhost, the proxy, the
// POST markers and the bytes escaped in a URL.

#include <gtest/gtest.h>

#include "net/download_start.h"
#include "net/download_worker.h"

namespace {

TEST(DownloadRules, WaitsGrowWithRecentStarts) {
  // Starts at play time 100 each; the n-th start waits the listed total.
  const int32_t expected[] = {0, 200, 400, 400, 1400, 2400, 3400, 3400};
  std::array<int32_t, 7> recent{-100, -100, -100, -100, -100, -100, -100};
  for (size_t n = 0; n < std::size(expected); ++n) {
    SCOPED_TRACE(n + 1);
    EXPECT_EQ(recordStartAndWaitMs(recent, 100), expected[n]);
  }
  // Starts more than 30 seconds back no longer count.
  EXPECT_EQ(recordStartAndWaitMs(recent, 131), 0);
}

TEST(DownloadRules, FileNameOfTheUrl) {
  const std::pair<std::string, std::string> cases[] = {
      {"http://host/dir/", "index.htm"},   {"h", "index.htm"},
      {"http://host", "host"},             {"http://host/a/file.dat", "file.dat"},
      {"ab", ""},                          {"http://host/..", ""},
      {"http://host/.", ""},               {"http://host/a\\b", ""},
      {"http://host/a\tb", ""},            {"http://host/" + std::string(2560, 'n'), ""},
      {"http://host/" + std::string(2559, 'n'), std::string(2559, 'n')},
  };
  for (const auto& [url, name] : cases) EXPECT_EQ(urlFileNameOf(url), name) << url.substr(0, 40);
}

TEST(DownloadRules, LocalhostIsJudgedByTheHost) {
  const std::pair<const char*, bool> cases[] = {
      {"http://localhost:8080/a", true}, {"https://localhost/a", true},   {"http://localhost.example.org/a", false},
      {"http://localhostx/a", false},    {"http://localhost", false},     {"ftp://localhost/a", false},
      {"HTTP://localhost/a", false},     {"http://localhost:1@elsewhere.test/a", false},
  };
  for (const auto& [url, local] : cases) EXPECT_EQ(isLocalhostUrl(url), local) << url;
}

TEST(DownloadRules, ProxyChoice) {
  struct Case {
    const char* proxy;
    const char* port;
    bool direct, system;
    const char* name;
  };
  const Case cases[] = {{"NO", "8080", true, false, ""},
                        {"", "8080", false, true, ""},
                        {"proxy.lan", "3128", false, false, "proxy.lan:3128"}};
  for (const Case& c : cases) {
    const ProxyChoice choice = chooseProxy(c.proxy, c.port);
    EXPECT_EQ(choice.direct, c.direct) << c.proxy;
    EXPECT_EQ(choice.system, c.system) << c.proxy;
    EXPECT_EQ(choice.proxy, c.name) << c.proxy;
  }
}

TEST(DownloadRules, PostMarkers) {
  struct Case {
    const char* text;
    const char* type;
    const char* body;
  };
  const Case cases[] = {
      {"a=1", "application/x-www-form-urlencoded", "a=1"},
      {"x<<CONTENT>>application/json<<CONTENT_END>>{}", "application/json", "{}"},
      {"<<CONTENT>>text/plain", "application/x-www-form-urlencoded", "<<CONTENT>>text/plain"},
      {"<<CONTENT_END>>b<<CONTENT>>t", "application/x-www-form-urlencoded", "<<CONTENT_END>>b<<CONTENT>>t"},
  };
  for (const Case& c : cases) {
    const PostParts parts = splitPostText(c.text);
    EXPECT_EQ(parts.contentType, c.type) << c.text;
    EXPECT_EQ(parts.body, c.body) << c.text;
  }
}

TEST(DownloadRules, UrlBytesEscaped) {
  EXPECT_EQ(escapeUrlBytes("http://h/a b?q=\x82\xA0"), "http://h/a%20b?q=%82%A0");
  EXPECT_EQ(escapeUrlBytes("http://h/plain?a=1&b=%41"), "http://h/plain?a=1&b=%41");
}

}  // namespace
