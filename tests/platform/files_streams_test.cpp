/*
 * Exercises the platform file layer through its C-style calls: numbered file handles opened by
 * path, sequential reads with seek, tell and an end flag, reads at an offset from several threads,
 * whole-file reads, safe writes that replace a file through a temporary beside it, and folder
 * creation. Each test builds its files in a TestFolder, so paths are absolute and the files are
 * removed afterwards. Lookups go through case-insensitive resolution that also accepts
 * backslashes. The calls tried here on a closed or foreign handle return -1.
 */
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_paths.h"
#include "platform/files.h"
#include "platform/files_test_folder.h"
#include "platform/handles.h"

namespace {

// Returns the marker "<unreadable>" when the read fails, so a missing file never compares equal to
// the expected text.
std::string readText(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!kitReadWholeFile(path, bytes)) return "<unreadable>";
  return std::string(bytes.begin(), bytes.end());
}

// Lists a folder's entries without "." and "..", sorted so tests can compare against a fixed
// vector; a folder that cannot be opened yields an empty list.
std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (dirent* entry = ::readdir(dir)) {
      if (std::strcmp(entry->d_name, ".") && std::strcmp(entry->d_name, "..")) names.push_back(entry->d_name);
    }
    ::closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Views the string's bytes without a terminator; the span is valid only while the string lives,
// which the call sites meet by using the temporary within the same full expression.
std::span<const uint8_t> byteSpanOf(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Neither a missing file nor a folder (found as "folder" although created as "Folder") may open;
// comparing the handle count shows a failed open leaves no File handle behind.
TEST(FilesStreams, OpenFailuresLeaveNoHandle) {
  TestFolder dir;
  dir.folder("Folder");
  int before = kitCountHandles(KitHandleType::File);
  EXPECT_EQ(kitPlatformFileOpen(dir / "missing.dat"), -1);
  EXPECT_EQ(kitPlatformFileOpen(dir / "folder"), -1);
  EXPECT_EQ(kitCountHandles(KitHandleType::File), before);
}

TEST(FilesStreams, ReadSeekTellAndEnd) {
  TestFolder dir;
  dir.folder("Data");
  dir.file("Data/Ten.bin", "0123456789");
  // Upper case and a backslash still find Data/Ten.bin; handles are positive, so ASSERT_GT rejects
  // -1.
  int32_t file = kitPlatformFileOpen(dir / "DATA\\ten.BIN");
  ASSERT_GT(file, 0);
  EXPECT_EQ(kitPlatformFileSize(file), 10);
  EXPECT_EQ(kitPlatformFileIdle(file), 1);

  char buffer[16] = {};
  EXPECT_EQ(kitPlatformFileRead(buffer, 1, 4, file), 4);
  EXPECT_EQ(std::string(buffer, 4), "0123");
  EXPECT_EQ(kitPlatformFileTell(file), 4);
  // Only whole elements: two of size 4 would pass the end, so one is read.
  EXPECT_EQ(kitPlatformFileRead(buffer, 4, 3, file), 1);
  EXPECT_EQ(std::string(buffer, 4), "4567");
  EXPECT_EQ(kitPlatformFileTell(file), 8);
  // Position 8 leaves two bytes, so asking for five gives 2; the end flag stays 0 after a short
  // read and turns -1 only once a read returns nothing.
  EXPECT_EQ(kitPlatformFileRead(buffer, 1, 5, file), 2);
  EXPECT_EQ(kitPlatformFileEof(file), 0);
  EXPECT_EQ(kitPlatformFileRead(buffer, 1, 5, file), 0);
  EXPECT_EQ(kitPlatformFileEof(file), -1);

  // A successful seek clears the end flag; -3 from the end of 10 bytes lands at 7, and 2 more from
  // there at 9.
  EXPECT_EQ(kitPlatformFileSeek(file, -3, KitSeekEnd), 0);
  EXPECT_EQ(kitPlatformFileEof(file), 0);
  EXPECT_EQ(kitPlatformFileTell(file), 7);
  EXPECT_EQ(kitPlatformFileSeek(file, 2, KitSeekCurrent), 0);
  EXPECT_EQ(kitPlatformFileTell(file), 9);
  // Targets past either end are clamped into 0..10 rather than failing, even for INT64_MAX and
  // INT64_MIN, whose sums with the size or position would overflow.
  EXPECT_EQ(kitPlatformFileSeek(file, 100, KitSeekStart), 0);
  EXPECT_EQ(kitPlatformFileTell(file), 10);
  EXPECT_EQ(kitPlatformFileSeek(file, -100, KitSeekCurrent), 0);
  EXPECT_EQ(kitPlatformFileTell(file), 0);
  EXPECT_EQ(kitPlatformFileSeek(file, INT64_MAX, KitSeekEnd), 0);
  EXPECT_EQ(kitPlatformFileTell(file), 10);
  EXPECT_EQ(kitPlatformFileSeek(file, INT64_MIN, KitSeekEnd), 0);
  EXPECT_EQ(kitPlatformFileTell(file), 0);
  // An unknown origin is the one seek here that fails.
  EXPECT_EQ(kitPlatformFileSeek(file, 0, 3), -1);

  // Sizes whose product overflows are cut to what is there, not wrapped.
  EXPECT_EQ(kitPlatformFileRead(buffer, uint64_t{1} << 40, uint64_t{1} << 40, file), 0);
  // Zero-sized elements read nothing and leave the position at 0.
  EXPECT_EQ(kitPlatformFileRead(buffer, 0, 5, file), 0);
  EXPECT_EQ(kitPlatformFileTell(file), 0);

  // A second close returns -1 and the number is dead afterwards: read, tell, seek and idle all
  // return -1.
  EXPECT_EQ(kitPlatformFileClose(file), 0);
  EXPECT_EQ(kitPlatformFileClose(file), -1);
  EXPECT_EQ(kitPlatformFileRead(buffer, 1, 1, file), -1);
  EXPECT_EQ(kitPlatformFileTell(file), -1);
  EXPECT_EQ(kitPlatformFileSeek(file, 0, KitSeekStart), -1);
  EXPECT_EQ(kitPlatformFileIdle(file), -1);
}

// The file has 10 bytes at open, but a read after truncation to 6 stops where the file now ends,
// sets the end flag and leaves the position at 6.
TEST(FilesStreams, FileThatShrinksAfterOpen) {
  TestFolder dir;
  dir.file("f.bin", "0123456789");
  int32_t file = kitPlatformFileOpen(dir / "f.bin");
  ASSERT_GT(file, 0);
  ASSERT_EQ(::truncate((dir / "f.bin").c_str(), 6), 0);
  char buffer[16];
  EXPECT_EQ(kitPlatformFileRead(buffer, 1, 10, file), 6);
  EXPECT_EQ(kitPlatformFileEof(file), -1);
  EXPECT_EQ(kitPlatformFileTell(file), 6);
  kitPlatformFileClose(file);
}

// Reads at offsets leave the position and the end flag alone, stop at the
// size taken at open (or where the file now ends), and may come from
// several threads at once.
TEST(FilesStreams, ReadAtOffsets) {
  TestFolder dir;
  std::string content;
  // Letters cycle a..z, so byte n holds 'a' + n % 26: offset 27 gives 27 % 26 = 1, hence "bcde".
  for (int i = 0; i < 40000; ++i) content += static_cast<char>('a' + i % 26);
  dir.file("f.bin", content);
  int32_t file = kitPlatformFileOpen(dir / "f.bin");
  ASSERT_GT(file, 0);
  char buffer[16] = {};
  EXPECT_EQ(kitPlatformFileReadAt(file, buffer, 4, 27), 4);
  EXPECT_EQ(std::string(buffer, 4), "bcde");
  EXPECT_EQ(kitPlatformFileTell(file), 0);
  // Reads past the end are cut short: 40000 - 39996 = 4 bytes, none at 40000, none for an offset
  // of UINT64_MAX, and one byte for a size of UINT64_MAX, with no wrap-around in offset plus size.
  EXPECT_EQ(kitPlatformFileReadAt(file, buffer, 16, 39996), 4);
  EXPECT_EQ(kitPlatformFileReadAt(file, buffer, 16, 40000), 0);
  EXPECT_EQ(kitPlatformFileReadAt(file, buffer, 16, UINT64_MAX), 0);
  EXPECT_EQ(kitPlatformFileReadAt(file, buffer, UINT64_MAX, 39999), 1);
  EXPECT_EQ(kitPlatformFileEof(file), 0);

  // Eight threads each fill their own 5000-byte slice from offset 5000 * t; joined in order they
  // must rebuild all 40000 bytes, so concurrent offset reads must not disturb each other.
  std::vector<std::string> pieces(8, std::string(5000, ' '));
  std::vector<std::thread> readers;
  for (size_t t = 0; t < pieces.size(); ++t)
    readers.emplace_back([&, t] { kitPlatformFileReadAt(file, pieces[t].data(), 5000, 5000 * t); });
  for (std::thread& reader : readers) reader.join();
  std::string joined;
  for (const std::string& piece : pieces) joined += piece;
  EXPECT_EQ(joined, content);

  // After shrinking to 100 bytes the limit follows the file: 10 bytes remain from 90 and none from
  // 200.
  ASSERT_EQ(::truncate((dir / "f.bin").c_str(), 100), 0);
  EXPECT_EQ(kitPlatformFileReadAt(file, buffer, 16, 90), 10);
  EXPECT_EQ(kitPlatformFileReadAt(file, buffer, 16, 200), 0);
  kitPlatformFileClose(file);
  EXPECT_EQ(kitPlatformFileReadAt(file, buffer, 1, 0), -1);
}

// A handle of type Font is refused by close and tell; its release still returning 0 shows the
// refused close left it registered.
TEST(FilesStreams, CloseRefusesOtherHandleTypes) {
  struct Other : KitObject {};
  int32_t other = kitNewHandle(KitHandleType::Font, std::make_unique<Other>());
  EXPECT_EQ(kitPlatformFileClose(other), -1);
  EXPECT_EQ(kitPlatformFileTell(other), -1);
  EXPECT_EQ(kitReleaseHandle(other), 0);
}

TEST(FilesStreams, ReadWholeFile) {
  TestFolder dir;
  dir.file("Empty.txt");
  dir.file("Text.TXT", std::string("a\0b", 3));
  // Starts non-empty to show that a successful read replaces the contents and a failed one leaves
  // the vector empty.
  std::vector<uint8_t> bytes{1, 2, 3};
  EXPECT_TRUE(kitReadWholeFile(dir / "empty.txt", bytes));
  EXPECT_TRUE(bytes.empty());
  EXPECT_TRUE(kitReadWholeFile(dir / "text.txt", bytes));
  EXPECT_EQ(bytes, (std::vector<uint8_t>{'a', 0, 'b'}));
  EXPECT_FALSE(kitReadWholeFile(dir / "missing.txt", bytes));
  EXPECT_TRUE(bytes.empty());
  // A folder path fails instead of reading as an empty file.
  EXPECT_FALSE(kitReadWholeFile(dir.path(), bytes));
}

TEST(FilesStreams, SafeWriteReplacesAndKeepsMode) {
  TestFolder dir;
  dir.folder("Save");
  // The backslash and lower-case "save" resolve to the existing Save folder, and the new file
  // takes the name as written, Game.ini.
  EXPECT_TRUE(kitWriteFileSafely(dir / "save\\Game.ini", byteSpanOf("first\r\n")));
  EXPECT_EQ(readText(dir / "Save/Game.ini"), "first\r\n");

  ASSERT_EQ(::chmod((dir / "Save/Game.ini").c_str(), 0640), 0);
  // A write under another case replaces the existing file rather than creating a second one; the
  // chmod mode survives the replacement, and the folder ends with Game.ini only, so no temporary
  // remains.
  EXPECT_TRUE(kitWriteFileSafely(dir / "SAVE/GAME.INI", byteSpanOf("second")));
  EXPECT_EQ(readText(dir / "Save/Game.ini"), "second");
  struct stat info;
  ASSERT_EQ(::stat((dir / "Save/Game.ini").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(namesIn(dir / "Save"), std::vector<std::string>{"Game.ini"});

  // An empty span still creates the file, with no bytes in it.
  EXPECT_TRUE(kitWriteFileSafely(dir / "Save/empty.bin", {}));
  EXPECT_EQ(readText(dir / "Save/empty.bin"), "");
}

TEST(FilesStreams, SafeWriteFailureKeepsOldFile) {
  TestFolder dir;
  dir.file("Save01.sav", "old contents");
  dir.folder("AFolder");

  // A file-size limit makes the write itself fail part-way, as a full disk
  // would (running as root, permissions alone cannot make it fail).
  struct sigaction ignore {}, previous {};
  // SIGXFSZ is ignored so that passing the 4-byte limit makes the write fail with EFBIG instead of
  // ending the test process; limit and handler are restored right after the call, before any check
  // writes output.
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &previous), 0);
  struct rlimit saved;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit small = saved;
  small.rlim_cur = 4;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  int error = 0;
  bool written = kitWriteFileSafely(dir / "save01.sav", byteSpanOf("new contents that do not fit"), &error);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::sigaction(SIGXFSZ, &previous, nullptr);

  EXPECT_FALSE(written);
  EXPECT_EQ(error, EFBIG) << "the failed step's own cause, not the clean-up's";
  EXPECT_EQ(readText(dir / "Save01.sav"), "old contents");

  // No folder to hold the temporary file; a folder in the file's place.
  // Each failure names its cause.
  EXPECT_FALSE(kitWriteFileSafely(dir / "Missing/x.sav", byteSpanOf("x"), &error));
  EXPECT_EQ(error, ENOENT);
  // "afolder" resolves to the existing AFolder, so the target is a folder; a trailing slash gives
  // the same EISDIR.
  EXPECT_FALSE(kitWriteFileSafely(dir / "afolder", byteSpanOf("x"), &error));
  EXPECT_EQ(error, EISDIR);
  EXPECT_FALSE(kitWriteFileSafely(dir / "AFolder/", byteSpanOf("x"), &error));
  EXPECT_EQ(error, EISDIR);
  // A success resets error to 0 although the last failure left EISDIR in it.
  EXPECT_TRUE(kitWriteFileSafely(dir / "Fits.sav", byteSpanOf("x"), &error));
  EXPECT_EQ(error, 0);
  // Removing Fits.sav lets the listing show that none of the failures left a temporary file
  // behind.
  ASSERT_EQ(::unlink((dir / "Fits.sav").c_str()), 0);
  EXPECT_TRUE(kitIsFolder(dir / "AFolder"));
  EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"AFolder", "Save01.sav"}));
}

// Memory that runs out part-way through a safe write (thrown at any step
// before its rename) leaves the old file and no temporary beside it.
TEST(FilesStreams, SafeWriteThatRunsOutOfMemoryLeavesNoTemporary) {
  // Each step before the rename is tried in turn; SCOPED_TRACE prints the step as a number when a
  // check fails.
  for (const SafeWriteStep step : {SafeWriteStep::written, SafeWriteStep::beforeSync, SafeWriteStep::beforeRename}) {
    SCOPED_TRACE(static_cast<int>(step));
    TestFolder dir;
    dir.file("Save01.sav", "old contents");
    // Static, because the hook lambda captures nothing and can reach the step only through storage
    // of static duration.
    static SafeWriteStep failingStep;
    failingStep = step;
    kitSetSafeWriteHook([](SafeWriteStep at, const std::string&) {
      if (at == failingStep) throw std::bad_alloc();
      return SafeWriteHookAnswer::goOn;
    });
    EXPECT_THROW(kitWriteFileSafely(dir / "Save01.sav", byteSpanOf("new contents")), std::bad_alloc);
    // Cleared before the checks so the throwing hook does not stay installed for later writes.
    kitSetSafeWriteHook(nullptr);
    EXPECT_EQ(readText(dir / "Save01.sav"), "old contents");
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"Save01.sav"}));
  }
}

// What a save killed part-way leaves behind goes at the next save into its
// folder: our own temporary files only, and only ones no write is using.
TEST(FilesStreams, SafeWriteRemovesStaleTemporariesOfItsOwn) {
  TestFolder dir;
  dir.folder("Save");
  // Builds one of the write's own temporary names by replacing the last six characters of the
  // pattern with a chosen suffix.
  auto temporaryOf = [](const std::string& name, const std::string& random) {
    std::string pattern = kitSafeWriteTemporaryPattern(name);
    return pattern.replace(pattern.size() - 6, 6, random);
  };
  // Sets access and modification times back by the given seconds; AT_SYMLINK_NOFOLLOW ages a link
  // itself, not its target.
  auto age = [&](const std::string& name, int seconds) {
    const timespec times[2] = {{::time(nullptr) - seconds, 0}, {::time(nullptr) - seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (dir / ("Save/" + name)).c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << name;
  };
  const std::string killed = temporaryOf("SaveData01.sav", "Ab12Cd");
  const std::string killedOther = temporaryOf("SaveData02.sav", "zZ9yY8");
  const std::string live = temporaryOf("SaveData03.sav", "Qw3Er4");
  const std::string link = temporaryOf("SaveData04.sav", "Lk5Lk5");
  const std::string notOurs[] = {".SaveData05.sav.Ab12Cd", ".notes.txt", "SaveData06.sav.old", "Game.ini"};
  for (const std::string& name : {killed, killedOther, live}) dir.file("Save/" + name, "part");
  for (const std::string& name : notOurs) dir.file("Save/" + name, "theirs");
  dir.file("target.txt", "theirs");
  dir.link("Save/" + link, dir / "target.txt");
  // Only these are made old. After the save both aged temporaries go, even the one for
  // SaveData02.sav; the fresh one for SaveData03.sav stays as in use; the aged link stays with its
  // target untouched; the aged ".SaveData05.sav.Ab12Cd" stays as not one of ours.
  for (const std::string& name : {killed, killedOther, link, std::string(".SaveData05.sav.Ab12Cd")}) age(name, 3600);

  ASSERT_TRUE(kitWriteFileSafely(dir / "Save/SaveData01.sav", byteSpanOf("saved")));
  std::vector<std::string> expected = {live, link, "SaveData01.sav"};
  expected.insert(expected.end(), std::begin(notOurs), std::end(notOurs));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(namesIn(dir / "Save"), expected);
  EXPECT_EQ(readText(dir / "target.txt"), "theirs");
}

TEST(FilesStreams, SafeWriteIsSeenByTheResolver) {
  TestFolder dir;
  // Before the file exists the path comes back unchanged; after the safe write the same lookup
  // finds New.txt, so the write makes the new name visible to resolution.
  EXPECT_EQ(kitResolvePath(dir / "NEW.TXT"), dir / "NEW.TXT");
  ASSERT_TRUE(kitWriteFileSafely(dir / "New.txt", byteSpanOf("x")));
  EXPECT_EQ(kitResolvePath(dir / "NEW.TXT"), dir / "New.txt");
}

TEST(FilesStreams, CreateFolders) {
  TestFolder dir;
  dir.folder("Save");
  dir.file("Blocker");
  // Backslashes and a trailing separator are accepted, and "save" reuses the existing Save instead
  // of creating a sibling, as the top-level listing shows.
  EXPECT_TRUE(kitCreateFolders(dir / "save\\Sub\\Deeper\\"));
  EXPECT_TRUE(kitIsFolder(dir / "Save/Sub/Deeper"));
  EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"Blocker", "Save"}));
  EXPECT_TRUE(kitCreateFolders(dir / "SAVE/sub"));  // all there already
  // A file in the way, as a parent or as the path itself, makes creation fail.
  EXPECT_FALSE(kitCreateFolders(dir / "blocker/x"));
  EXPECT_FALSE(kitCreateFolders(dir / "Blocker"));
}

}  // namespace
