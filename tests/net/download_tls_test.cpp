// HTTPS against the loopback server with a certificate authority made by
// the test: only a peer whose certificate chains to a trusted authority and
// names the host asked for is accepted.

#include <gtest/gtest.h>

#include <fstream>

#include "net/download_start.h"
#include "net/download_test_support.h"
#include "net/local_http_server.h"
#include "net/test_certificates.h"

namespace {

TEST(DownloadTls, OnlyAVerifiedPeerDelivers) {
  struct Case {
    const char* name;
    const char* certifiedHost;
    bool trustServersAuthority;
    bool delivered;
  };
  const Case cases[] = {
      {"verified", "localhost", true, true},
      {"unknown authority", "localhost", false, false},
      {"another host name", "elsewhere.test", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DownloadFolder folder;
    const TestCertificates server(c.certifiedHost);
    const TestCertificates stranger(c.certifiedHost);
    folder.write("trusted.pem", (c.trustServersAuthority ? server : stranger).authorityPem());
    downloadSettings.certificateFile = folder.root() + "trusted.pem";
    LocalHttpServer https(
        [](int fd, const ServedRequest&, const std::atomic<bool>&) {
          LocalHttpServer::sendAll(fd, LocalHttpServer::answer(200, "secret"));
        },
        server.serverContext());
    const std::string url = https.url("/s.txt", "localhost");
    ASSERT_TRUE(startDownload(url, "s.txt", false, 0, nullptr, false, "", false));
    finishTransfer();
    EXPECT_EQ(folder.read("s.txt"), c.delivered ? "secret" : "<missing>");
    EXPECT_EQ(downloadProgress.status, c.delivered ? 1 : -1);
    if (c.delivered) {
      EXPECT_TRUE(downloadReports().empty());
    } else {
      ASSERT_EQ(downloadReports().size(), 1u);
      EXPECT_EQ(downloadReports()[0], "ファイル s.txt のダウンロードに失敗しました|" + url);
    }
  }
}

}  // namespace
