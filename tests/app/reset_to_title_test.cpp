// The reset key ends a running download before the game is reset, so the
// transfer can never write into the new game.

#include "app/reset_to_title.h"

#include <gtest/gtest.h>

#include <thread>

#include "net/download_start.h"
#include "net/download_test_support.h"
#include "net/local_http_server.h"
#include "state/screen_state.h"
#include "state/system_variables.h"

namespace {

TEST(ResetToTitleTest, ARunningDownloadIsAbortedAndWritesNothing) {
  DownloadFolder folder;
  // The server sends the header, then one byte every 5 ms up to 2000 bytes, stopping early when
  // told to or when sending fails, so the transfer is still under way when the reset comes.
  LocalHttpServer server([](int fd, const ServedRequest&, const std::atomic<bool>& stopping) {
    LocalHttpServer::sendAll(fd, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
    for (int k = 0; k < 2000 && !stopping; ++k) {
      if (!LocalHttpServer::sendAll(fd, "x")) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  // Scene state is set to 1 so the reset's return to 0 can be seen; both globals are put back at
  // the end.
  const ScreenState savedScreen = screenState;
  screenState.sceneState = 1;
  int32_t wait = 0;
  ASSERT_TRUE(startDownload(server.url("/slow.bin"), "slow.bin", false, 0, &wait, false, "", false));
  // Waits up to about ten seconds for the first bytes, so the reset hits a transfer already
  // reading.
  for (int k = 0; k < 2000 && netDownloadState.job->bytesRead <= 0; ++k)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));

  resetToTitle();
  EXPECT_FALSE(netDownloadState.running);
  EXPECT_EQ(downloadProgress.status, -1);
  EXPECT_EQ(wait, 0);
  EXPECT_EQ(screenState.sceneState, 0);
  EXPECT_EQ(titleReturnCause, 1);
  // The target file must never have been created.
  EXPECT_EQ(folder.read("slow.bin"), "<missing>");
  screenState = savedScreen;
  titleReturnCause = 0;
}

}  // namespace
