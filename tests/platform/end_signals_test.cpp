// A file kept for an end at once is put back by it until the write that
// replaces it has landed, a queued one included: the write the program
// clears its mark with may still wait on the writer thread when the signal
// comes. Run in fresh processes, which the signal ends.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/end_signals.h"
#include "platform/files.h"
#include "platform/queued_writes.h"
#include "child_process.h"
#include "fresh_process.h"

namespace {

enum class Replaced { notDropped, byAWriteStillQueued, byAWriteDone, droppedNow };

constexpr const char* kFolderVariable = "KOVA_KEPT_FILE_FOLDER";
constexpr const char* kRowVariable = "KOVA_KEPT_FILE_ROW";

std::atomic<bool> queuedWriteHeld{false};

SafeWriteHookAnswer holdTheQueuedWrite(SafeWriteStep step, const std::string&) {
  if (step != SafeWriteStep::beforeSync) return SafeWriteHookAnswer::goOn;
  queuedWriteHeld.store(true);
  std::this_thread::sleep_for(std::chrono::seconds(20));
  return SafeWriteHookAnswer::goOn;
}

bool writeText(const std::string& path, const std::string& text) {
  return kitWriteFileSafely(path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

TEST(SignalEnd, AKeptFileIsPutBackUntilTheWriteThatReplacesItHasLanded) {
  if (inFreshProcess()) {
    const std::string path = std::string(std::getenv(kFolderVariable)) + "/Game.ini";
    const auto replaced = static_cast<Replaced>(std::atoi(std::getenv(kRowVariable)));
    ASSERT_TRUE(kitKeepFileForSignalEnd(path));
    ASSERT_TRUE(writeText(path, "marked"));
    if (replaced == Replaced::byAWriteStillQueued) kitSetSafeWriteHook(holdTheQueuedWrite);
    if (replaced == Replaced::byAWriteStillQueued || replaced == Replaced::byAWriteDone) {
      const std::string cleared = "cleared";
      kitDropKeptFile(kitQueueSafeWrite(path, std::vector<uint8_t>(cleared.begin(), cleared.end())));
      if (replaced == Replaced::byAWriteDone) kitAwaitAllQueuedWrites();
      if (replaced == Replaced::byAWriteStillQueued) {
        ASSERT_TRUE(waitUntil(30, [] { return queuedWriteHeld.load(); }));
      }
    }
    if (replaced == Replaced::droppedNow) kitDropKeptFile(0);
    kitSetSignalsEndAtOnce(true);
    std::raise(SIGTERM);
    std::printf("the signal did not end the process\n");
    std::fflush(stdout);
    ::_exit(9);
  }
  struct Case {
    const char* what;
    bool fileBefore;
    Replaced replaced;
    const char* after;  // null: no file
  } cases[] = {
      {"kept", true, Replaced::notDropped, "earlier"},
      {"kept, no file before", false, Replaced::notDropped, nullptr},
      {"replaced by a write still queued", true, Replaced::byAWriteStillQueued, "earlier"},
      {"replaced by a queued write that landed", true, Replaced::byAWriteDone, "cleared"},
      {"dropped", true, Replaced::droppedNow, "marked"},
  };
  char name[] = "/tmp/kova_kept_file_XXXXXX";
  ASSERT_NE(::mkdtemp(name), nullptr);
  const std::string folder = name;
  const std::string path = folder + "/Game.ini";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(path);
    if (c.fileBefore) std::ofstream(path, std::ios::binary) << "earlier";
    ::setenv(kFolderVariable, folder.c_str(), 1);
    ::setenv(kRowVariable, std::to_string(static_cast<int>(c.replaced)).c_str(), 1);
    const FreshProcessEnd end = runInFreshProcess(::testing::TempDir() + "kept_file.txt");
    ::unsetenv(kFolderVariable);
    ::unsetenv(kRowVariable);
    ASSERT_FALSE(end.hung) << end.output;
    EXPECT_TRUE(exitedWith(end.status, kKitSignalExitStatus))
        << end.output;
    EXPECT_EQ(std::filesystem::exists(path), c.after != nullptr);
    if (c.after) {
      EXPECT_EQ(fileText(path), c.after);
    }
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
