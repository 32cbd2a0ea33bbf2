// Transfers against a server on the loopback interface: files land whole
// and only where asked, failures leave the old file alone, and the figures
// the game reads follow the transfer.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

#include "net/download_start.h"
#include "net/download_test_support.h"
#include "net/local_http_server.h"
#include "state/screen_state.h"
#include "state/variable_store.h"

namespace {

constexpr int32_t kStringVariable = 3'000'000;

bool start(const std::string& url, const std::string& destination, int32_t* wait = nullptr) {
  return startDownload(url, destination, false, 0, wait, false, "", false);
}

LocalHttpServer::Responder fixed(std::string answerText) {
  return [answerText](int fd, const ServedRequest&, const std::atomic<bool>&) {
    LocalHttpServer::sendAll(fd, answerText);
  };
}

bool noTempFiles(const DownloadFolder& folder) {
  const auto files = folder.files();
  return std::none_of(files.begin(), files.end(),
                      [](const std::string& f) { return f.find("_tmp") != std::string::npos; });
}

TEST(DownloadTransfer, GetLandsInItsFoldersWhole) {
  DownloadFolder folder;
  LocalHttpServer server(fixed(LocalHttpServer::answer(200, "payload")));
  int32_t wait = 0;
  ASSERT_TRUE(start(server.url("/files/a.txt?x=/y"), "Save/Sub/b.txt", &wait));
  EXPECT_EQ(wait, 1);
  finishTransfer();
  EXPECT_EQ(folder.read("Save/Sub/b.txt"), "payload");
  EXPECT_EQ(wait, 0);
  EXPECT_EQ(downloadProgress.status, 1);
  EXPECT_EQ(downloadProgress.bytesRead, 7);
  EXPECT_EQ(downloadProgress.totalBytes, 7);
  EXPECT_EQ(screenState.systemValue51, 200);
  EXPECT_TRUE(noTempFiles(folder));
  EXPECT_TRUE(downloadReports().empty());
  ASSERT_EQ(server.requests().size(), 1u);
  const ServedRequest request = server.requests()[0];
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.target, "/files/a.txt?x=/y");
  EXPECT_NE(request.head.find("User-Agent: KOVA RPG EDITOR"), std::string::npos);
}

TEST(DownloadTransfer, FolderDestinationTakesTheUrlsNameAndUnknownLengthReadsMinusOne) {
  DownloadFolder folder;
  LocalHttpServer server(fixed("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nno length here"));
  ASSERT_TRUE(start(server.url("/dir/page.dat"), "Got\\"));
  finishTransfer();
  EXPECT_EQ(folder.read("Got/page.dat"), "no length here");
  EXPECT_EQ(downloadProgress.totalBytes, -1);
  EXPECT_EQ(downloadProgress.status, 1);
}

TEST(DownloadTransfer, NotFoundIsSilentAndWritesNothing) {
  DownloadFolder folder;
  LocalHttpServer server(fixed(LocalHttpServer::answer(404, "gone")));
  int32_t wait = 0;
  ASSERT_TRUE(start(server.url("/a.txt"), "a.txt", &wait));
  finishTransfer();
  EXPECT_EQ(downloadProgress.status, -1);
  EXPECT_EQ(screenState.systemValue51, 404);
  EXPECT_EQ(wait, 0);
  EXPECT_FALSE(netDownloadState.running);
  EXPECT_TRUE(downloadReports().empty());
  EXPECT_TRUE(folder.files().empty());
}

// Failures worth a report keep the old destination byte for byte.
TEST(DownloadTransfer, ReportedFailuresKeepTheOldFile) {
  struct Case {
    const char* name;
    bool closedPort;
    std::string answerText;
    const char* reportStart;
  };
  const Case cases[] = {
      {"closed port", true, "", "ファイル a.txt のダウンロードに失敗しました|"},
      {"body cut short", false,
       "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\nonly part",
       "ファイル a.txt のダウンロードが途中中断されてしまいました|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DownloadFolder folder;
    folder.write("a.txt", "old bytes");
    LocalHttpServer server(fixed(c.answerText));
    const std::string url =
        c.closedPort ? "http://127.0.0.1:" + std::to_string(closedLoopbackPort()) + "/a.txt" : server.url("/a.txt");
    ASSERT_TRUE(start(url, "a.txt"));
    finishTransfer();
    EXPECT_EQ(folder.read("a.txt"), "old bytes");
    EXPECT_EQ(downloadProgress.status, -1);
    ASSERT_EQ(downloadReports().size(), 1u);
    EXPECT_EQ(downloadReports()[0], c.reportStart + url);
    EXPECT_TRUE(noTempFiles(folder));
  }
}

TEST(DownloadTransfer, PostSendsTheMarkedTypeAndBody) {
  DownloadFolder folder;
  LocalHttpServer server(fixed(LocalHttpServer::answer(200, "ok")));
  ASSERT_TRUE(startDownload(server.url("/post.cgi"), "r.txt", false, 0, nullptr, true,
                            "dropped<<CONTENT>>text/plain<<CONTENT_END>>a=1&b=2", false));
  finishTransfer();
  ASSERT_EQ(server.requests().size(), 1u);
  const ServedRequest request = server.requests()[0];
  EXPECT_EQ(request.method, "POST");
  EXPECT_NE(request.head.find("Content-Type: text/plain\r\n"), std::string::npos);
  EXPECT_EQ(request.body, "a=1&b=2");
  EXPECT_EQ(folder.read("r.txt"), "ok");
}

TEST(DownloadTransfer, StringModeStoresTheTextAsTheStatusBecomesOne) {
  DownloadFolder folder;
  LocalHttpServer server(fixed(LocalHttpServer::answer(200, "text answer")));
  variableStore.writeLocationString(kStringVariable, nullptr, "before");
  ASSERT_TRUE(startDownload(server.url("/t.txt"), "t.txt", true, kStringVariable, nullptr, false, "", false));
  finishTransfer();
  EXPECT_EQ(downloadProgress.status, 1);
  EXPECT_EQ(variableStore.readLocationString(kStringVariable), "text answer");
  EXPECT_TRUE(folder.files().empty());
}

TEST(DownloadTransfer, FollowsARedirect) {
  DownloadFolder folder;
  int port = 0;
  LocalHttpServer server([&port](int fd, const ServedRequest& request, const std::atomic<bool>&) {
    if (request.target == "/old.txt") {
      LocalHttpServer::sendAll(
          fd, LocalHttpServer::answer(302, "", "Location: http://127.0.0.1:" + std::to_string(port) + "/new.txt\r\n"));
    } else {
      LocalHttpServer::sendAll(fd, LocalHttpServer::answer(200, "moved here"));
    }
  });
  port = server.port();
  ASSERT_TRUE(start(server.url("/old.txt"), "x.txt"));
  finishTransfer();
  EXPECT_EQ(folder.read("x.txt"), "moved here");
}

TEST(DownloadTransfer, BodiesPastTheCapAreRefused) {
  struct Case {
    const char* name;
    std::string answerText;
  };
  const Case cases[] = {
      {"announced", LocalHttpServer::answer(200, std::string(64, 'x'))},
      {"unannounced", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + std::string(64, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DownloadFolder folder;
    downloadSettings.bodyCap = 16;
    LocalHttpServer server(fixed(c.answerText));
    ASSERT_TRUE(start(server.url("/big.bin"), "big.bin"));
    finishTransfer();
    EXPECT_EQ(downloadProgress.status, -1);
    EXPECT_TRUE(folder.files().empty());
    ASSERT_EQ(downloadReports().size(), 1u);
    EXPECT_EQ(downloadReports()[0].rfind("ファイル big.bin のダウンロードが途中中断されてしまいました|", 0), 0u);
  }
}

TEST(DownloadTransfer, AbortFreesTheWaiterAndTheOldWorkerWritesNothing) {
  DownloadFolder folder;
  LocalHttpServer server([](int fd, const ServedRequest& request, const std::atomic<bool>& stopping) {
    if (request.target != "/slow.bin") {
      LocalHttpServer::sendAll(fd, LocalHttpServer::answer(200, "second"));
      return;
    }
    LocalHttpServer::sendAll(fd, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
    for (int k = 0; k < 2000 && !stopping; ++k) {
      if (!LocalHttpServer::sendAll(fd, "x")) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  int32_t wait = 0;
  ASSERT_TRUE(start(server.url("/slow.bin"), "slow.bin", &wait));
  // Bounded: the worker reports its first bytes long before this ends.
  for (int k = 0; k < 2000 && netDownloadState.job->bytesRead <= 0; ++k) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  abortDownload();
  EXPECT_EQ(wait, 0);
  EXPECT_EQ(downloadProgress.status, -1);
  EXPECT_FALSE(netDownloadState.running);
  ASSERT_TRUE(start(server.url("/next.txt"), "next.txt"));
  finishTransfer();
  EXPECT_EQ(folder.read("next.txt"), "second");
  EXPECT_EQ(folder.read("slow.bin"), "<missing>");
  EXPECT_TRUE(noTempFiles(folder));
  EXPECT_TRUE(downloadReports().empty());
}

TEST(DownloadTransfer, RefusalsEndAtOnce) {
  DownloadFolder folder;
  LocalHttpServer server(fixed(LocalHttpServer::answer(200, "x")));
  char self[4096] = {};
  const ssize_t selfLength = ::readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(selfLength, 0);
  const std::string selfPath(self, static_cast<size_t>(selfLength));
  const std::string selfFolder = selfPath.substr(0, selfPath.rfind('/') + 1);
  struct Case {
    const char* name;
    std::string url;
    std::string destination;
    bool reported;
  };
  const Case cases[] = {
      {"colon", server.url("/a.txt"), "C:a.txt", false},
      {"parent", server.url("/a.txt"), "../a.txt", false},
      {"absolute", server.url("/a.txt"), "/tmp/a.txt", false},
      {"official host", "http://www.kova-editor.example/a.txt", "a.txt", true},
      {"no slash", "ab", "a.txt", true},
      {"dot dot name", server.url("/.."), "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    downloadReports().clear();
    int32_t wait = 0;
    EXPECT_TRUE(start(c.url, c.destination, &wait));
    EXPECT_FALSE(netDownloadState.running);
    EXPECT_EQ(netDownloadState.status, -1);
    EXPECT_EQ(wait, 0);
    EXPECT_EQ(downloadReports().size(), c.reported ? 1u : 0u);
  }
  // The running program's own file, reached from a game folder that holds it.
  exeFolder = selfFolder;
  EXPECT_TRUE(start(server.url("/x"), selfPath.substr(selfFolder.size())));
  EXPECT_FALSE(netDownloadState.running);
  exeFolder = folder.root();
  EXPECT_TRUE(server.requests().empty());
}

TEST(DownloadTransfer, ASecondStartIsRefusedWhileOneRuns) {
  DownloadFolder folder;
  LocalHttpServer server(fixed(LocalHttpServer::answer(200, "first")));
  ASSERT_TRUE(start(server.url("/a.txt"), "a.txt"));
  EXPECT_FALSE(start(server.url("/b.txt"), "b.txt"));
  EXPECT_TRUE(netDownloadState.running);
  finishTransfer();
  EXPECT_EQ(folder.read("a.txt"), "first");
  EXPECT_EQ(folder.read("b.txt"), "<missing>");
}

}  // namespace
