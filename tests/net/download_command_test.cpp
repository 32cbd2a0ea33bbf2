// The internet command run by an interpreter against a loopback server.
// The download folder collects the reports, in place of the harness.

#include <gtest/gtest.h>

#include <utility>

#include "core/exit_status.h"
#include "interpreter/interpreter_services.h"
#include "interpreter/script_harness.h"
#include "net/download_command.h"
#include "net/download_test_support.h"
#include "net/local_http_server.h"
#include "platform/thread_start.h"
#include "state/screen_state.h"

namespace {

constexpr int32_t kDownload = 260;
constexpr int32_t kStringMode = 1;
constexpr int32_t kWaitForDownload = 2;
constexpr int32_t kEncodeQuery = 1 << 2;

class DownloadCommandTest : public InterpreterTest {
protected:
  void SetUp() override {
    InterpreterTest::SetUp();
    installNetLinks();
  }
  LocalHttpServer server_{
      [](int fd, const ServedRequest &, const std::atomic<bool> &) {
        LocalHttpServer::sendAll(fd, LocalHttpServer::answer(200, "answer"));
      }};
};

TEST_F(DownloadCommandTest,
       WaitingStringModeHoldsTheEventUntilTheTextIsStored) {
  DownloadFolder folder;
  EventInterpreter &interpreter =
      runScript(ScriptBuilder()
                    .add(kDownload, {kStringMode | kWaitForDownload, script::text(2)},
                         {server_.url("/t.txt"), "t.txt"})
                    .add(script::kEnd));
  EXPECT_EQ(interpreter.waitDownload, 1);
  finishTransfer();
  EXPECT_EQ(interpreter.waitDownload, 0);
  EXPECT_EQ(stringVariable(2), "answer");
  EXPECT_TRUE(folder.files().empty());
}

// The commands after a waiting download run only once the file is there,
// in a later frame: the run loop looks at its waits before the next one.
TEST_F(DownloadCommandTest, AWaitingDownloadHoldsTheNextCommand) {
  DownloadFolder folder;
  EventInterpreter &interpreter =
      runScript(ScriptBuilder()
                    .add(kDownload, {kWaitForDownload, 0}, {server_.url("/w.txt"), "w.txt"})
                    .set(script::var(1), 1));
  EXPECT_EQ(interpreter.waitDownload, 1);
  EXPECT_EQ(variable(1), 0);
  EXPECT_EQ(interpreter.line, 1);
  finishTransfer();
  EXPECT_EQ(folder.read("w.txt"), "answer");
  runFrame(interpreter);
  EXPECT_EQ(variable(1), 1);
  EXPECT_EQ(interpreter.commandList, nullptr);
}

// The flag follows its interpreter when moved and is dropped when the
// interpreter is replaced, so the transfer's end never writes into a script
// that is gone.
TEST_F(DownloadCommandTest, TheWaitFollowsItsInterpreterOrIsDropped) {
  DownloadFolder folder;
  const ScriptBuilder script =
      ScriptBuilder()
          .add(kDownload, {kWaitForDownload, 0}, {server_.url("/w.txt"), "w.txt"})
          .add(script::kEnd);
  EventInterpreter moved = std::move(runScript(script));
  EXPECT_EQ(moved.waitDownload, 1);
  EXPECT_EQ(netDownloadState.waitFlag, &moved.waitDownload);
  finishTransfer();
  EXPECT_EQ(moved.waitDownload, 0);

  EventInterpreter &replaced = runScript(script);
  EXPECT_EQ(netDownloadState.waitFlag, &replaced.waitDownload);
  replaced = EventInterpreter();
  EXPECT_EQ(netDownloadState.waitFlag, nullptr);
  finishTransfer();
  EXPECT_FALSE(netDownloadState.running);
}

TEST_F(DownloadCommandTest, TheQueryIsEncodedOnlyAfterTheQuestionMark) {
  DownloadFolder folder;
  runScript(ScriptBuilder()
                .add(kDownload, {0, 0, kEncodeQuery, 0},
                     {server_.url("/q.txt?a b"), "q.txt"})
                .add(script::kEnd));
  finishTransfer();
  ASSERT_EQ(server_.requests().size(), 1u);
  EXPECT_EQ(server_.requests()[0].target, "/q.txt?a+b");
  EXPECT_EQ(folder.read("q.txt"), "answer");
}

TEST_F(DownloadCommandTest, RefusedCommandsStartNothing) {
  struct Case {
    const char *name;
    int32_t variable;
    const char *destination;
    const char *report;
  };
  const Case cases[] = {
      {"do nothing", -4, "a.txt", nullptr},
      {"parent folder", 0, "../a.txt",
       "エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./"
       "]も使えません)"},
      {"absolute", 0, "/tmp/a.txt",
       "エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./"
       "]も使えません)"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    DownloadFolder folder;
    runScript(ScriptBuilder()
                  .add(kDownload, {0, c.variable},
                       {server_.url("/a.txt"), c.destination})
                  .add(script::kEnd));
    EXPECT_FALSE(netDownloadState.running);
    ASSERT_EQ(downloadReports().size(), c.report ? 1u : 0u);
    if (c.report) {
      EXPECT_EQ(downloadReports()[0],
                std::string(c.report) + "|" + c.destination);
    }
  }
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(DownloadCommandTest, ASecondRequestWhileOneRunsIsReported) {
  DownloadFolder folder;
  runScript(ScriptBuilder()
                .add(kDownload, {0, 0}, {server_.url("/a.txt"), "a.txt"})
                .add(kDownload, {0, 0}, {server_.url("/b.txt"), "b.txt"})
                .add(script::kEnd));
  ASSERT_EQ(downloadReports().size(), 1u);
  EXPECT_EQ(
      downloadReports()[0],
      "前のインターネット接続が未終了です、以下のURLに接続できませんでした|" +
          server_.url("/b.txt"));
  finishTransfer();
  EXPECT_EQ(folder.read("a.txt"), "answer");
}

// Without a thread for the transfer (none to give, or no room for one)
// nothing is downloaded and the download fails as a broken connection
// does: the game reads the failure and goes on.
TEST_F(DownloadCommandTest, NoThreadForTheTransferFailsTheDownloadAndTheGameGoesOn) {
  for (const KitThreadStart as : {KitThreadStart::noThread, KitThreadStart::noMemory}) {
    SCOPED_TRACE(as == KitThreadStart::noMemory ? "no memory" : "no thread");
    DownloadFolder folder;
    resetRunEnd();
    variable(1) = 0;
    kitRefuseThreadStarts("download", 1000, 0, as);
    EventInterpreter &interpreter =
        runScript(ScriptBuilder()
                      .add(kDownload, {kWaitForDownload, 0}, {server_.url("/w.txt"), "w.txt"})
                      .set(script::var(1), 1));
    EXPECT_EQ(kitRefusedThreadStarts(), 1);
    kitRefuseThreadStarts(nullptr, 0);
    EXPECT_TRUE(downloadReports().empty());
    EXPECT_EQ(notedRunEnd(), kExitNormal);
    EXPECT_NE(screenState.sceneState, -1);
    EXPECT_EQ(variable(1), 1);
    EXPECT_EQ(interpreter.commandList, nullptr);
    EXPECT_EQ(netDownloadState.status, -1);
    EXPECT_FALSE(netDownloadState.running);
    EXPECT_FALSE(netDownloadState.thread.joinable());
    EXPECT_TRUE(folder.files().empty());
  }
}

} // namespace
