// Memory that runs out on the download thread, inside the transfer
// library's callback or after the transfer, fails the download as one that
// broke off: the old file stays, no temp file is left, and the game goes
// on rather than ending by an abort.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "allocation_failures.h"
#include "net/download_start.h"
#include "net/download_test_support.h"
#include "net/local_http_server.h"
#include "state/variable_store.h"

namespace {

constexpr int32_t kTextVariable = 3'000'000;

// Run in a fresh process: before the mend the first case ended it.
TEST(DownloadWithoutMemory, AWorkerThatRunsOutOfMemoryFailsOnlyItsDownload) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        bool sound = true;
        int failed = 0;
        for (const bool textMode : {false, true})
          for (long failing = 1; failing <= 8 && sound; ++failing) {
            DownloadFolder folder;
            folder.write("a.txt", "old bytes");
            LocalHttpServer server([](int fd, const ServedRequest&, const std::atomic<bool>&) {
              LocalHttpServer::sendAll(fd, LocalHttpServer::answer(200, "payload"));
            });
            // Called on the download thread once the answer has begun.
            downloadSettings.workerWait = [failing](int32_t) { failNthAllocationOfThisThread(failing); };
            variableStore.writeLocationString(kTextVariable, nullptr, "before");
            sound = startDownload(server.url("/a.txt"), "a.txt", textMode, textMode ? kTextVariable : 0, nullptr,
                                  false, "", false);
            finishTransfer();
            const int32_t status = downloadProgress.status;
            const auto files = folder.files();
            const bool noTemp = std::none_of(files.begin(), files.end(),
                                             [](const std::string& f) { return f.find("_tmp") != std::string::npos; });
            const std::string kept = textMode ? variableStore.readLocationString(kTextVariable) : folder.read("a.txt");
            const std::string expected =
                status == 1 ? "payload" : textMode ? "before" : "old bytes";
            sound = sound && (status == 1 || status == -1) && noTemp && kept == expected;
            if (status == -1) ++failed;
            if (!sound)
              std::fprintf(stderr, "%s mode, allocation %ld failing: status %d, kept \"%s\"\n",
                           textMode ? "text" : "file", failing, status, kept.c_str());
          }
        std::exit(sound && failed > 0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
