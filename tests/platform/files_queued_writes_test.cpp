// Safe writes queued to the writer thread: they land in order, off the
// calling thread, and nothing that reads a path sees it older than a write
// already queued for it.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "allocation_failures.h"
#include "platform/file_paths.h"
#include "platform/file_search.h"
#include "platform/files.h"
#include "platform/files_test_folder.h"
#include "platform/handles.h"
#include "platform/queued_writes.h"
#include "platform/safe_write_probe.h"
#include "platform/thread_start.h"

namespace {

using namespace std::chrono_literals;

std::vector<uint8_t> queuedBytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// What is on disk, read past the layer (which would wait).
std::string onDisk(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> entriesOf(const std::string& folder) {
  std::vector<std::string> names;
  KitFindData found;
  const int32_t search = kitPlatformFindFirst(folder + "*", found);
  for (int more = search == -1 ? -1 : 0; more == 0; more = kitPlatformFindNext(search, found))
    if (found.name != "." && found.name != "..") names.push_back(found.name);
  if (search != -1) kitPlatformFindClose(search);
  return names;
}

struct Reader {
  const char* name;
  bool fileExistsBefore;
  // What the reader saw of Save/SaveData01.sav, queued to hold "new".
  std::function<std::string(const TestFolder&)> read;
};

TEST(QueuedWrites, EveryReaderOfAPathWaitsForTheWriteQueuedForIt) {
  const std::vector<Reader> readers = {
      {"whole-file read", true,
       [](const TestFolder& dir) {
         std::vector<uint8_t> bytes;
         kitReadWholeFile(dir / "Save/SaveData01.sav", bytes);
         return std::string(bytes.begin(), bytes.end());
       }},
      {"read in another letter case", true,
       [](const TestFolder& dir) {
         std::vector<uint8_t> bytes;
         kitReadWholeFile(dir / "SAVE\\savedata01.SAV", bytes);
         return std::string(bytes.begin(), bytes.end());
       }},
      {"stream", true,
       [](const TestFolder& dir) {
         const int32_t file = kitPlatformFileOpen(dir / "Save/SaveData01.sav");
         std::string text(16, '\0');
         const int64_t got = kitPlatformFileRead(text.data(), 1, text.size(), file);
         kitPlatformFileClose(file);
         text.resize(got > 0 ? static_cast<size_t>(got) : 0);
         return text;
       }},
      {"stream of a path resolved before the write landed", false,
       [](const TestFolder& dir) {
         const std::string path = dir / "save/savedata01.sav";
         const int32_t file = kitPlatformFileOpenResolved(path, kitResolvePath(path));
         std::string text(16, '\0');
         const int64_t got = kitPlatformFileRead(text.data(), 1, text.size(), file);
         kitPlatformFileClose(file);
         text.resize(got > 0 ? static_cast<size_t>(got) : 0);
         return text;
       }},
      {"existence", false,
       [](const TestFolder& dir) {
         return std::string(kitPathExists(dir / "Save/savedata01.sav") ? "new" : "missing");
       }},
      {"folder listing", false,
       [](const TestFolder& dir) {
         const auto names = entriesOf(dir / "Save/");
         return std::string(std::count(names.begin(), names.end(), "SaveData01.sav") == 1 ? "new" : "missing");
       }},
      {"a later safe write of the path", true,
       [](const TestFolder& dir) {
         kitWriteFileSafely(dir / "Save/SaveData01.sav", queuedBytesOf("after"));
         return onDisk(dir / "Save/SaveData01.sav") == "after" ? std::string("new") : std::string("lost");
       }},
  };
  for (const Reader& reader : readers) {
    SCOPED_TRACE(reader.name);
    TestFolder dir;
    dir.folder("Save");
    if (reader.fileExistsBefore) dir.file("Save/SaveData01.sav", "old");
    kitForgetPathCache();
    SafeWriteProbe probe;
    SafeWriteProbe::Scope scope(probe);
    probe.closeGate();
    kitQueueSafeWrite(dir / "Save/SaveData01.sav", queuedBytesOf("new"));
    std::thread disk = probe.openGateAfter(50ms);
    EXPECT_EQ(reader.read(dir), "new");
    disk.join();
    kitAwaitAllQueuedWrites();
    kitTakeFinishedWrites();
  }
}

TEST(QueuedWrites, WritesLandInQueueOrderOffTheCallingThread) {
  TestFolder dir;
  dir.folder("Save");
  SafeWriteProbe probe;
  SafeWriteProbe::Scope scope(probe);
  probe.closeGate();
  const uint64_t a = kitQueueSafeWrite(dir / "Save/A.sav", queuedBytesOf("1"));
  const uint64_t b = kitQueueSafeWrite(dir / "Save/B.sav", queuedBytesOf("x"));
  const uint64_t c = kitQueueSafeWrite(dir / "Save/A.sav", queuedBytesOf("2"));
  EXPECT_LT(a, b);
  EXPECT_LT(b, c);
  EXPECT_EQ(probe.synced(), 0) << "queueing waited for the disk";
  EXPECT_EQ(kitQueuedWriteCount(), 3u);
  probe.openGate();
  kitAwaitAllQueuedWrites();
  EXPECT_EQ(kitQueuedWriteCount(), 0u);
  EXPECT_EQ(probe.renamed(), (std::vector<std::string>{dir / "Save/A.sav", dir / "Save/B.sav", dir / "Save/A.sav"}));
  EXPECT_EQ(onDisk(dir / "Save/A.sav"), "2");
  EXPECT_EQ(onDisk(dir / "Save/B.sav"), "x");
  const auto threads = probe.syncThreads();
  ASSERT_EQ(threads.size(), 3u);
  for (const std::thread::id& id : threads) EXPECT_NE(id, std::this_thread::get_id());
  const auto finished = kitTakeFinishedWrites();
  ASSERT_EQ(finished.size(), 3u);
  EXPECT_EQ(finished[0].ticket, a);
  EXPECT_EQ(finished[2].ticket, c);
  for (const KitFinishedWrite& done : finished) EXPECT_TRUE(done.ok);
  EXPECT_TRUE(kitTakeFinishedWrites().empty());
}

// The queue holds a bounded number of bytes, so the program's end drains
// little: a write that would pass the bound waits for the writes ahead of
// it to land, and one larger than the bound goes alone, never refused.
TEST(QueuedWrites, QueuedBytesAreBoundedAndNoWriteIsRefused) {
  struct Case {
    const char* what;
    std::vector<size_t> sizes;  // queued in order while the disk is held
    bool lastWaits;             // the last one waited for a write ahead
  } cases[] = {
      {"writes that fit together", {40, 40}, false},
      {"a write past the bound", {60, 60}, true},
      {"a write larger than the bound, after another", {40, 150}, true},
      {"a write larger than the bound, alone", {150}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestFolder dir;
    dir.folder("Save");
    kitSetQueuedWriteByteLimit(100);
    SafeWriteProbe probe;
    SafeWriteProbe::Scope scope(probe);
    probe.closeGate();
    for (size_t i = 0; i + 1 < c.sizes.size(); ++i)
      kitQueueSafeWrite(dir / ("Save/" + std::to_string(i) + ".sav"), std::vector<uint8_t>(c.sizes[i], 'a'));
    EXPECT_EQ(probe.synced(), 0);
    // A held disk opens by itself after a while, so a wrong wait cannot
    // hang the test; it shows as a write synced.
    std::thread disk;
    if (c.lastWaits) disk = probe.openGateAfter(50ms);
    kitQueueSafeWrite(dir / "Save/last.sav", std::vector<uint8_t>(c.sizes.back(), 'b'));
    if (c.lastWaits) {
      EXPECT_GE(probe.synced(), 1) << "queued before the write ahead landed";
    } else {
      EXPECT_EQ(probe.synced(), 0) << "waited with room in the queue";
      EXPECT_EQ(kitQueuedWriteCount(), c.sizes.size());
    }
    probe.openGate();
    if (disk.joinable()) disk.join();
    kitAwaitAllQueuedWrites();
    kitSetQueuedWriteByteLimit(0);
    for (const KitFinishedWrite& done : kitTakeFinishedWrites()) EXPECT_TRUE(done.ok);
    EXPECT_TRUE(onDisk(dir / "Save/last.sav") == std::string(c.sizes.back(), 'b')) << "a write was lost";
  }
}

TEST(QueuedWrites, AWriteStoppedAtAnyStepLeavesTheOldFileOrTheNewOne) {
  for (const SafeWriteStep step :
       {SafeWriteStep::written, SafeWriteStep::beforeSync, SafeWriteStep::beforeRename, SafeWriteStep::renamed}) {
    for (const SafeWriteHookAnswer answer : {SafeWriteHookAnswer::fail, SafeWriteHookAnswer::abandon}) {
      SCOPED_TRACE(testing::Message() << "step " << static_cast<int>(step) << " answer " << static_cast<int>(answer));
      TestFolder dir;
      dir.folder("Save");
      dir.file("Save/SaveData01.sav", "old");
      kitForgetPathCache();
      SafeWriteProbe probe;
      SafeWriteProbe::Scope scope(probe);
      probe.stopAt(step, answer, "SaveData01");
      kitQueueSafeWrite(dir / "Save/SaveData01.sav", queuedBytesOf("new"));
      kitAwaitAllQueuedWrites();
      const auto finished = kitTakeFinishedWrites();
      ASSERT_EQ(finished.size(), 1u);
      EXPECT_FALSE(finished[0].ok) << "a stopped write is not a success";
      EXPECT_EQ(onDisk(dir / "Save/SaveData01.sav"), step == SafeWriteStep::renamed ? "new" : "old");
      // A failure leaves nothing behind; a killed write leaves at most its
      // hidden temporary file, which no reader takes for the save.
      const auto names = entriesOf(dir / "Save/");
      const size_t expected = answer == SafeWriteHookAnswer::abandon && step != SafeWriteStep::renamed ? 2u : 1u;
      EXPECT_EQ(names.size(), expected);
    }
  }
}

}  // namespace

namespace {

// Two saves of one slot in quick succession, one through a name a script
// gave in another letter case: the second replaces the first, whether the
// file exists yet or not, and in the case the folder will hold.
TEST(QueuedWrites, WritesOfOneFileInTwoLetterCasesLeaveOneFile) {
  struct Case {
    const char* name;
    const char* onDiskBefore;  // null: no file yet
    std::vector<const char*> queued;
    const char* expectedName;
  } cases[] = {
      {"new file", nullptr, {"Save/savedata01.sav", "Save/SaveData01.sav"}, "savedata01.sav"},
      {"new file, folder named in another case", nullptr, {"Save/SaveData01.sav", "SAVE/SAVEDATA01.SAV"},
       "SaveData01.sav"},
      {"three writes", nullptr, {"Save/SaveData01.sav", "Save/saveDATA01.sav", "save/savedata01.SAV"},
       "SaveData01.sav"},
      {"existing file", "SAVEDATA01.sav", {"Save/savedata01.sav", "Save/SaveData01.sav"}, "SAVEDATA01.sav"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestFolder dir;
    dir.folder("Save");
    if (c.onDiskBefore) dir.file(std::string("Save/") + c.onDiskBefore, "old");
    kitForgetPathCache();
    SafeWriteProbe probe;
    SafeWriteProbe::Scope scope(probe);
    probe.closeGate();
    for (size_t i = 0; i < c.queued.size(); ++i) kitQueueSafeWrite(dir / c.queued[i], queuedBytesOf(std::to_string(i)));
    probe.openGate();
    kitAwaitAllQueuedWrites();
    kitTakeFinishedWrites();
    EXPECT_EQ(entriesOf(dir / "Save/"), std::vector<std::string>{c.expectedName});
    EXPECT_EQ(onDisk(dir / "Save/" + c.expectedName), std::to_string(c.queued.size() - 1));
  }
}

}  // namespace

namespace {

// Without a thread to write for it (the system has none to give, as under
// an address-space limit), a queued write is made on the calling thread
// before the call returns; once a thread can be had, writes queue again.
// Run in a fresh process: the writer thread of this one may be running.
TEST(QueuedWritesWithoutAThread, AWriteIsMadeAtOnceAndTheNextOneQueues) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TestFolder folder;
  const std::string path = folder / "Game.ini";
  EXPECT_EXIT(
      {
        kitRefuseThreadStarts("writer", 1000);
        const uint64_t first = kitQueueSafeWrite(path, queuedBytesOf("Start=1\r\n"));
        bool sound = kitRefusedThreadStarts() == 1 && kitQueuedWriteCount() == 0 && onDisk(path) == "Start=1\r\n";
        const std::vector<KitFinishedWrite> done = kitTakeFinishedWrites();
        sound = sound && done.size() == 1 && done[0].ticket == first && done[0].ok;
        kitRefuseThreadStarts(nullptr, 0);
        const uint64_t second = kitQueueSafeWrite(path, queuedBytesOf("Start=0\r\n"));
        kitAwaitAllQueuedWrites();
        sound = sound && second > first && onDisk(path) == "Start=0\r\n";
        std::exit(sound ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace

namespace {

// Memory that runs out on the writer thread refuses the write it is on, as
// a disk that refuses it does: its result says so, the file keeps what it
// held, and the program goes on rather than ending by an abort. Run in a
// fresh process, whose writer thread starts while its allocations fail.
TEST(QueuedWritesWithoutMemory, AWriteTheWriterHasNoMemoryForIsRefused) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TestFolder folder;
  folder.folder("Save");
  const std::string path = folder / "Save/SaveData01.sav";
  EXPECT_EXIT(
      {
        folder.file("Save/SaveData01.sav", "old");
        failAllocationsOfNewThreads(true);
        const uint64_t first = kitQueueSafeWrite(path, queuedBytesOf("new"));
        kitAwaitAllQueuedWrites();
        const std::vector<KitFinishedWrite> refused = kitTakeFinishedWrites();
        bool sound = refused.size() == 1 && refused[0].ticket == first && !refused[0].ok &&
                     refused[0].outOfMemory && onDisk(path) == "old";
        failAllocationsOfNewThreads(false);
        const uint64_t second = kitQueueSafeWrite(path, queuedBytesOf("newer"));
        kitAwaitAllQueuedWrites();
        const std::vector<KitFinishedWrite> done = kitTakeFinishedWrites();
        sound = sound && done.size() == 1 && done[0].ticket == second && done[0].ok && !done[0].outOfMemory && onDisk(path) == "newer";
        std::exit(sound ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
