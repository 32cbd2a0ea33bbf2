// A file kept for an end at once is put back by it while the file is still
// the one the mark made: the write the program clears its mark with may
// still wait on the writer thread when the signal comes, and the user may
// have saved a file of their own meanwhile. Run in fresh processes, which
// the signal ends.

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

// What happens to the file between the mark's write and the signal.
enum class After { nothing, aWriteStillQueued, aWriteDone, dropped, theUserWritesInPlace, theUserRenamesANewOne, aStaleTemporary };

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

// A file kept for an end at once is put back over the mark, and only over
// it: a file written since, by the user or by a queued write that landed,
// stays; a write still under way is cut without its temporary left behind;
// a stale file under the put-back's own temporary name does not stop it.
TEST(SignalEnd, AKeptFileIsPutBackOnlyOverTheMark) {
  if (inFreshProcess()) {
    const std::string path = std::string(std::getenv(kFolderVariable)) + "/Game.ini";
    const auto after = static_cast<After>(std::atoi(std::getenv(kRowVariable)));
    ASSERT_TRUE(kitKeepFileForSignalEnd(path));
    ASSERT_TRUE(writeText(path, "marked"));
    kitNoteKeptFileWritten();
    const std::string cleared = "cleared";
    switch (after) {
      case After::nothing: break;
      case After::aWriteStillQueued:
        kitSetSafeWriteHook(holdTheQueuedWrite);
        kitQueueSafeWrite(path, std::vector<uint8_t>(cleared.begin(), cleared.end()));
        ASSERT_TRUE(waitUntil(30, [] { return queuedWriteHeld.load(); }));
        break;
      case After::aWriteDone:
        kitQueueSafeWrite(path, std::vector<uint8_t>(cleared.begin(), cleared.end()));
        kitAwaitAllQueuedWrites();
        break;
      case After::dropped: kitDropKeptFile(); break;
      case After::theUserWritesInPlace: std::ofstream(path, std::ios::binary | std::ios::trunc) << "by hand in place"; break;
      case After::theUserRenamesANewOne:
        std::ofstream(path + ".new", std::ios::binary) << "by hand";
        ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0);
        break;
      case After::aStaleTemporary:
        ASSERT_FALSE(kitKeptFileTemporary().empty());
        std::ofstream(kitKeptFileTemporary(), std::ios::binary) << "left by an end that was killed";
        break;
    }
    kitSetSignalMode(KitSignalMode::atOnce);
    std::raise(SIGTERM);
    std::printf("the signal did not end the process\n");
    std::fflush(stdout);
    ::_exit(9);
  }
  struct Case {
    const char* what;
    bool fileBefore;
    After after;
    const char* left;  // null: no file
  } cases[] = {
      {"kept", true, After::nothing, "earlier"},
      {"kept, no file before", false, After::nothing, nullptr},
      {"replaced by a write still queued", true, After::aWriteStillQueued, "earlier"},
      {"replaced by a queued write that landed", true, After::aWriteDone, "cleared"},
      {"dropped", true, After::dropped, "marked"},
      {"written over in place by the user", true, After::theUserWritesInPlace, "by hand in place"},
      {"replaced by the user's new file", true, After::theUserRenamesANewOne, "by hand"},
      {"no file before, the user's new file", false, After::theUserRenamesANewOne, "by hand"},
      {"a stale temporary of the put-back's name", true, After::aStaleTemporary, "earlier"},
  };
  char name[] = "/tmp/kova_kept_file_XXXXXX";
  ASSERT_NE(::mkdtemp(name), nullptr);
  const std::string folder = name;
  const std::string path = folder + "/Game.ini";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directory(folder);
    if (c.fileBefore) std::ofstream(path, std::ios::binary) << "earlier";
    ::setenv(kFolderVariable, folder.c_str(), 1);
    ::setenv(kRowVariable, std::to_string(static_cast<int>(c.after)).c_str(), 1);
    const FreshProcessEnd end = runInFreshProcess(::testing::TempDir() + "kept_file.txt");
    ::unsetenv(kFolderVariable);
    ::unsetenv(kRowVariable);
    ASSERT_FALSE(end.hung) << end.output;
    EXPECT_TRUE(exitedWith(end.status, kKitSignalExitStatus))
        << end.output;
    EXPECT_EQ(std::filesystem::exists(path), c.left != nullptr);
    if (c.left) {
      EXPECT_EQ(fileText(path), c.left);
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      EXPECT_EQ(entry.path().filename().string().find(".saving-"), std::string::npos) << entry.path();
    }
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
