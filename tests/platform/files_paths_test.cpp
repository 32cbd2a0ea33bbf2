#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <thread>
#include <vector>

#include "platform/file_paths.h"
#include "platform/files.h"
#include "platform/files_test_folder.h"
#include "platform/played_file_time_step.h"

namespace {

// Puts the kit's current directory back when a test has moved it.
struct CurrentDirectoryGuard {
  std::string saved = kitGetCurrentDirectory();
  ~CurrentDirectoryGuard() { kitSetCurrentDirectory(saved); }
};

TEST(FilesPaths, NormaliseTable) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"", ""},
      {"a\\b\\c.png", "a/b/c.png"},
      {"\\a\\\\b\\", "/a/b/"},
      {"./a/./b", "a/b"},
      {"a//b", "a/b"},
      {"a/../b", "a/../b"},
      {"Save\\", "Save/"},
      {"/", "/"},
  };
  for (const Case& c : cases) EXPECT_EQ(kitNormalisePath(c.in), c.out) << c.in;
}

TEST(FilesPaths, ResolvesLetterCaseFolderByFolder) {
  TestFolder dir;
  dir.folder("Data");
  dir.folder("Data/BasicData");
  dir.file("Data/BasicData/Game.dat", "x");

  EXPECT_EQ(kitResolvePath(dir / "data\\basicdata\\GAME.DAT"), dir / "Data/BasicData/Game.dat");
  EXPECT_EQ(kitResolvePath(dir / "DATA/basicdata/"), dir / "Data/BasicData/");
  // What does not exist keeps its spelling below the folders that do.
  EXPECT_EQ(kitResolvePath(dir / "DATA\\NewFolder\\x.sav"), dir / "Data/NewFolder/x.sav");
  EXPECT_EQ(kitResolvePath(dir / "Data/BasicData/Game.dat/inner"), dir / "Data/BasicData/Game.dat/inner");
  EXPECT_TRUE(kitPathExists(dir / "data/BASICDATA/game.dat"));
  EXPECT_TRUE(kitIsFolder(dir / "data\\basicdata"));
  EXPECT_FALSE(kitIsFolder(dir / "data/basicdata/game.dat"));
}

TEST(FilesPaths, ExactNameWinsOverOtherCase) {
  TestFolder dir;
  dir.file("a.txt", "small");
  dir.file("A.txt", "capital");
  EXPECT_EQ(kitResolvePath(dir / "a.txt"), dir / "a.txt");
  EXPECT_EQ(kitResolvePath(dir / "A.txt"), dir / "A.txt");
  // Neither spelling given: the same one every time.
  EXPECT_EQ(kitResolvePath(dir / "A.TXT"), dir / "A.txt");
}

TEST(FilesPaths, CachedListingFollowsChangesOnDisk) {
  TestFolder dir;
  dir.file("other.txt");
  EXPECT_EQ(kitResolvePath(dir / "new.txt"), dir / "new.txt");  // lists the folder
  dir.file("NEW.TXT");
  EXPECT_EQ(kitResolvePath(dir / "new.txt"), dir / "NEW.TXT");
  ASSERT_EQ(std::rename((dir / "NEW.TXT").c_str(), (dir / "New.Txt").c_str()), 0);
  EXPECT_EQ(kitResolvePath(dir / "new.txt"), dir / "New.Txt");
}

namespace {

// Sets a folder's modification time, as an old install (an hour ago) or a
// change in the same clock tick as the last one (the time put back) leaves it.
void setFolderTime(const std::string& folder, const timespec& when) {
  const timespec times[2] = {when, when};
  ASSERT_EQ(::utimensat(AT_FDCWD, folder.c_str(), times, 0), 0);
}

timespec secondsFromNow(int seconds) {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  now.tv_sec += seconds;
  return now;
}

timespec anHourAgo() { return secondsFromNow(-3600); }

}  // namespace

TEST(FilesPaths, AFolderUnchangedForAWhileIsListedOnceForAnyNumberOfLookups) {
  TestFolder dir;
  dir.folder("Data");
  dir.file("Data/Game.dat");
  setFolderTime(dir.path(), anHourAgo());
  setFolderTime(dir / "Data", anHourAgo());
  const uint64_t before = kitFolderListingsRead();
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(kitResolvePath(dir / "Data.kova"), dir / "Data.kova");  // missing: kept as given
    EXPECT_EQ(kitResolvePath(dir / "DATA/game.DAT"), dir / "Data/Game.dat");
    EXPECT_FALSE(kitPathExists(dir / "data/BasicData.kova"));
  }
  EXPECT_EQ(kitFolderListingsRead() - before, 2u);  // the game folder and "Data/"
}

TEST(FilesPaths, AKeptListingSeesFilesMadeAndRemovedByOtherMeans) {
  TestFolder dir;
  dir.file("Old.txt");
  setFolderTime(dir.path(), anHourAgo());
  EXPECT_EQ(kitResolvePath(dir / "new.txt"), dir / "new.txt");
  EXPECT_EQ(kitResolvePath(dir / "OLD.TXT"), dir / "Old.txt");
  dir.file("NEW.TXT");
  EXPECT_EQ(kitResolvePath(dir / "new.txt"), dir / "NEW.TXT");
  ASSERT_EQ(::unlink((dir / "Old.txt").c_str()), 0);
  EXPECT_EQ(kitResolvePath(dir / "OLD.TXT"), dir / "OLD.TXT");
  EXPECT_FALSE(kitPathExists(dir / "old.txt"));
}

TEST(FilesPaths, TheGamesOwnWritesShowEvenWhenTheFolderTimeStandsStill) {
  TestFolder dir;
  dir.folder("Save");
  const timespec installed = anHourAgo();
  setFolderTime(dir / "Save", installed);
  EXPECT_FALSE(kitPathExists(dir / "save/SAVEDATA01.SAV"));
  const std::vector<uint8_t> bytes{1, 2, 3};
  ASSERT_TRUE(kitWriteFileSafely(dir / "Save/SaveData01.sav", bytes));
  setFolderTime(dir / "Save", installed);
  EXPECT_EQ(kitResolvePath(dir / "save/SAVEDATA01.SAV"), dir / "Save/SaveData01.sav");
  ASSERT_TRUE(kitWriteFileNoFollow(dir / "Save/Log.txt", bytes, false));
  setFolderTime(dir / "Save", installed);
  EXPECT_EQ(kitResolvePath(dir / "save/LOG.TXT"), dir / "Save/Log.txt");
}

TEST(FilesPaths, AFolderChangedJustNowIsReadAgainOnEveryMiss) {
  for (const bool wholeSeconds : {false, true}) {
    TestFolder dir;
    dir.file("a.txt");
    // Stamped later than the clock reads, the folder has not yet settled
    // however slowly the test runs.
    timespec changed = secondsFromNow(5);
    changed.tv_nsec = wholeSeconds ? 0 : 123'456'789;
    setFolderTime(dir.path(), changed);
    EXPECT_EQ(kitResolvePath(dir / "B.TXT"), dir / "B.TXT");
    // A file made in the same clock tick leaves the folder's time as it was.
    dir.file("b.txt");
    setFolderTime(dir.path(), changed);
    EXPECT_EQ(kitResolvePath(dir / "B.TXT"), dir / "b.txt");
    ASSERT_EQ(::unlink((dir / "b.txt").c_str()), 0);
    setFolderTime(dir.path(), changed);
    EXPECT_EQ(kitResolvePath(dir / "B.TXT"), dir / "B.TXT");
  }
}

namespace {

timespec folderTime(const std::string& folder) {
  struct stat info {};
  ::stat(folder.c_str(), &info);
  return info.st_mtim;
}

// Another program's file, made behind the kit's back; `stamp` is the time
// the folder is left with, as a change in the same clock tick as the one
// before leaves it.
void makeFileBehindOurBack(const std::string& path, const std::string& folder, const timespec& stamp) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  ::close(fd);
  setFolderTime(folder, stamp);
}

}  // namespace

TEST(FilesPaths, AFileThisProgramWritesIsFoundWithoutReadingTheFolderAgain) {
  TestFolder dir;
  dir.folder("Data");
  setFolderTime(dir.path(), anHourAgo());
  EXPECT_EQ(kitResolvePath(dir / "GAME.INI"), dir / "GAME.INI");  // lists the folder
  const std::vector<uint8_t> bytes{1, 2, 3};
  ASSERT_TRUE(kitWriteFileSafely(dir / "Game.ini", bytes));
  ASSERT_TRUE(kitWriteFileNoFollow(dir / "Game_Log.txt", bytes, false));
  ASSERT_TRUE(kitCreateFolders(dir / "Save/"));
  const uint64_t before = kitFolderListingsRead();
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(kitResolvePath(dir / "game.INI"), dir / "Game.ini");
    EXPECT_EQ(kitResolvePath(dir / "GAME_LOG.TXT"), dir / "Game_Log.txt");
    EXPECT_EQ(kitResolvePath(dir / "save/"), dir / "Save/");
    EXPECT_EQ(kitResolvePath(dir / "DATA/"), dir / "Data/");
  }
  EXPECT_EQ(kitFolderListingsRead(), before);
}

TEST(FilesPaths, AFileAnotherProgramMakesInTheSameTickAsOurWriteIsFoundAtOnce) {
  // Our write entered into a listing that had settled, and another
  // program's file made just after it (the folder's time left as our write
  // set it) or just before it (our write then sets the time); once more with
  // the listing read again between them.
  for (const bool othersFirst : {false, true}) {
    for (const bool readBetween : {false, true}) {
      TestFolder dir;
      setFolderTime(dir.path(), anHourAgo());
      EXPECT_EQ(kitResolvePath(dir / "OTHER.TXT"), dir / "OTHER.TXT");
      const std::vector<uint8_t> bytes{1, 2, 3};
      if (othersFirst) dir.file("Other.txt");
      ASSERT_TRUE(kitWriteFileSafely(dir / "Game.ini", bytes));
      // A read made while our write's tick is still the clock's: the stamp
      // is put ahead of the clock to hold it there however slow the test.
      if (readBetween) setFolderTime(dir.path(), secondsFromNow(5));
      if (readBetween) {
        EXPECT_EQ(kitResolvePath(dir / "MISSING.TXT"), dir / "MISSING.TXT");
      }
      if (!othersFirst) makeFileBehindOurBack(dir / "Other.txt", dir.path(), folderTime(dir.path()));
      EXPECT_EQ(kitResolvePath(dir / "OTHER.TXT"), dir / "Other.txt") << othersFirst << readBetween;
      EXPECT_EQ(kitResolvePath(dir / "game.ini"), dir / "Game.ini");
      EXPECT_TRUE(kitPathExists(dir / "other.txt"));
    }
  }
}

TEST(FilesPaths, ALogWriteOrNewFolderInTheSameTickAsAnotherProgramsFileHidesNothing) {
  for (const int writer : {0, 1}) {
    TestFolder dir;
    setFolderTime(dir.path(), anHourAgo());
    EXPECT_EQ(kitResolvePath(dir / "OTHER.TXT"), dir / "OTHER.TXT");
    const std::vector<uint8_t> bytes{1};
    if (writer == 0) {
      ASSERT_TRUE(kitWriteFileNoFollow(dir / "Log.txt", bytes, true));
    }
    if (writer == 1) {
      ASSERT_TRUE(kitCreateFolders(dir / "Save/"));
    }
    makeFileBehindOurBack(dir / "Other.txt", dir.path(), folderTime(dir.path()));
    // However often it is asked, and whatever the clock says by then.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(kitResolvePath(dir / "OTHER.TXT"), dir / "Other.txt") << writer;
  }
}

TEST(FilesPaths, OurOwnWriteNeverProvesAFolderWhole) {
  // A listing kept through our write still reads the folder on a miss:
  // another program may have changed the folder in the same tick as our
  // write, before or after it, and left no trace in the folder's time.
  TestFolder dir;
  setFolderTime(dir.path(), anHourAgo());
  EXPECT_EQ(kitResolvePath(dir / "MISSING.TXT"), dir / "MISSING.TXT");
  const std::vector<uint8_t> bytes{1, 2, 3};
  ASSERT_TRUE(kitWriteFileSafely(dir / "Game.ini", bytes));
  const uint64_t before = kitFolderListingsRead();
  EXPECT_EQ(kitResolvePath(dir / "MISSING.TXT"), dir / "MISSING.TXT");
  EXPECT_GE(kitFolderListingsRead(), before + 1);
  // A folder time safely in the past when the folder is read again settles
  // it: misses are then answered from the listing.
  setFolderTime(dir.path(), anHourAgo());
  EXPECT_EQ(kitResolvePath(dir / "MISSING.TXT"), dir / "MISSING.TXT");
  const uint64_t settled = kitFolderListingsRead();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(kitResolvePath(dir / "MISSING.TXT"), dir / "MISSING.TXT");
  EXPECT_EQ(kitFolderListingsRead(), settled);
}

// The names a folder holds, told from the resolver's listing: any letter
// case; a settled folder read once; a folder changed just now or written by
// us read again, so a file made behind our back in the same tick shows.
TEST(FilesPaths, FolderHoldsNamesFromTheKeptListing) {
  TestFolder dir;
  dir.file("Game.kova");
  dir.folder("Data2.BIN");
  setFolderTime(dir.path(), anHourAgo());
  const std::string_view names[] = {"game.KOVA", "List.kova", "data2.bin", "Game"};
  std::vector<bool> held;
  const uint64_t before = kitFolderListingsRead();
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(kitFolderHoldsNames(dir / "", names, held));
    EXPECT_EQ(held, (std::vector<bool>{true, false, true, false}));
  }
  EXPECT_EQ(kitFolderListingsRead() - before, 1u);
  EXPECT_EQ(kitResolvePath(dir / "GAME.kova"), dir / "Game.kova");
  EXPECT_EQ(kitFolderListingsRead() - before, 1u);

  const std::vector<uint8_t> bytes{1};
  ASSERT_TRUE(kitWriteFileSafely(dir / "Save.dat", bytes));
  makeFileBehindOurBack(dir / "LIST.kova", dir.path(), folderTime(dir.path()));
  ASSERT_TRUE(kitFolderHoldsNames(dir / "", names, held));
  EXPECT_EQ(held, (std::vector<bool>{true, true, true, false}));

  const timespec changed = secondsFromNow(5);
  setFolderTime(dir.path(), changed);
  ASSERT_TRUE(kitFolderHoldsNames(dir / "", names, held));
  makeFileBehindOurBack(dir / "game", dir.path(), changed);
  ASSERT_TRUE(kitFolderHoldsNames(dir / "", names, held));
  EXPECT_EQ(held, (std::vector<bool>{true, true, true, true}));

  EXPECT_FALSE(kitFolderHoldsNames(dir / "Missing/", names, held));
  EXPECT_FALSE(kitFolderHoldsNames(dir / "game.kova", names, held));
  EXPECT_EQ(held, std::vector<bool>(4, false));
}

TEST(FilesPaths, StampsProveAListingWholeOnlyOncePastTheirGranularity) {
  // A listing read at `moment` of a folder stamped `stamp` is whole only if
  // any later change is bound to give the folder another stamp.
  struct Case {
    timespec stamp;
    timespec moment;
    bool whole;
  } cases[] = {
      {{100, 123'456'789}, {100, 123'456'789}, false},  // the same tick
      {{100, 123'456'789}, {100, 123'456'790}, false},  // within a nanosecond stamp's step
      {{100, 123'456'789}, {100, 123'456'791}, true},
      {{100, 123'456'789}, {99, 0}, false},             // a stamp from the future
      {{100, 120'000'000}, {100, 125'000'000}, false},  // a stamp in steps of 10 ms
      {{100, 120'000'000}, {100, 130'000'001}, true},
      {{100, 0}, {101, 500'000'000}, false},            // whole seconds: two-second steps
      {{100, 0}, {102, 0}, false},
      {{100, 0}, {102, 1}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kitStampSafelyBefore(c.stamp, c.moment), c.whole)
        << c.stamp.tv_sec << "." << c.stamp.tv_nsec << " at " << c.moment.tv_sec << "." << c.moment.tv_nsec;
  }
}

TEST(FilesPaths, AFolderReplacedUnderItsNameIsListedAnew) {
  // The new folder carries the old one's time: only its identity tells it.
  for (const bool ourWriteAfter : {false, true}) {
    TestFolder dir;
    dir.folder("Save");
    dir.file("Save/Old.txt");
    const timespec installed = anHourAgo();
    setFolderTime(dir / "Save", installed);
    EXPECT_EQ(kitResolvePath(dir / "save/NEW.TXT"), dir / "Save/NEW.TXT");
    EXPECT_EQ(kitResolvePath(dir / "save/OLD.TXT"), dir / "Save/Old.txt");
    ASSERT_EQ(std::rename((dir / "Save").c_str(), (dir / "Gone").c_str()), 0);
    dir.folder("Save");
    dir.file("Save/New.txt");
    if (ourWriteAfter) {
      ASSERT_TRUE(kitWriteFileSafely(dir / "Save/Mine.txt", std::vector<uint8_t>{1}));
    }
    setFolderTime(dir / "Save", installed);
    EXPECT_EQ(kitResolvePath(dir / "save/NEW.TXT"), dir / "Save/New.txt") << ourWriteAfter;
    EXPECT_EQ(kitResolvePath(dir / "save/OLD.TXT"), dir / "Save/OLD.TXT") << ourWriteAfter;
  }
}

TEST(FilesPaths, TwoThreadsWritingIntoOneFolderLoseNoName) {
  TestFolder dir;
  setFolderTime(dir.path(), anHourAgo());
  EXPECT_EQ(kitResolvePath(dir / "A0.TXT"), dir / "A0.TXT");
  constexpr int kFiles = 12;
  const auto writeFiles = [&](char prefix) {
    const std::vector<uint8_t> bytes{static_cast<uint8_t>(prefix)};
    for (int i = 0; i < kFiles; ++i) {
      const std::string name = std::string(1, prefix) + std::to_string(i) + ".txt";
      EXPECT_TRUE(i % 2 ? kitWriteFileSafely(dir / name, bytes) : kitWriteFileNoFollow(dir / name, bytes, false));
      // Looked up at once in another case, as the game does.
      EXPECT_EQ(kitResolvePath(dir / (std::string(1, static_cast<char>(prefix - 32)) + std::to_string(i) + ".TXT")),
                dir / name);
    }
  };
  std::thread first(writeFiles, 'a');
  std::thread second(writeFiles, 'b');
  std::thread asking([&] {
    for (int i = 0; i < 50; ++i) EXPECT_EQ(kitResolvePath(dir / "MISSING.TXT"), dir / "MISSING.TXT");
  });
  first.join();
  second.join();
  asking.join();
  dir.file("Other.txt");
  for (const char prefix : {'a', 'b'}) {
    for (int i = 0; i < kFiles; ++i) {
      const std::string name = std::string(1, prefix) + std::to_string(i) + ".txt";
      EXPECT_EQ(kitResolvePath(dir / (std::string(1, static_cast<char>(prefix - 32)) + std::to_string(i) + ".TXT")),
                dir / name);
    }
  }
  EXPECT_EQ(kitResolvePath(dir / "OTHER.TXT"), dir / "Other.txt");
}

TEST(FilesPaths, NonAsciiLettersIgnoreCase) {
  TestFolder dir;
  dir.file("\xC3\x89t\xC3\xA9.txt");          // "Été.txt"
  dir.file("\xEF\xBC\xA1.png");                // full-width "Ａ.png"
  dir.file("\xE7\x94\xBB\xE5\x83\x8F.png");    // Japanese, no case
  EXPECT_EQ(kitResolvePath(dir / "\xC3\xA9t\xC3\xA9.TXT"), dir / "\xC3\x89t\xC3\xA9.txt");
  EXPECT_EQ(kitResolvePath(dir / "\xEF\xBD\x81.PNG"), dir / "\xEF\xBC\xA1.png");
  EXPECT_EQ(kitResolvePath(dir / "\xE7\x94\xBB\xE5\x83\x8F.PNG"), dir / "\xE7\x94\xBB\xE5\x83\x8F.png");
  // Invalid UTF-8 is compared byte for byte and does not crash.
  EXPECT_EQ(kitResolvePath(dir / "\xFF\xFE.png"), dir / "\xFF\xFE.png");
}

TEST(FilesPaths, CurrentDirectoryIsRecordedNotChanged) {
  CurrentDirectoryGuard guard;
  TestFolder dir;
  dir.folder("Data");
  dir.folder("Data/Sub");
  dir.file("Data/Sub/File.txt");
  char before[4096];
  ASSERT_NE(::getcwd(before, sizeof before), nullptr);

  ASSERT_TRUE(kitSetCurrentDirectory(dir / "DATA"));
  EXPECT_EQ(kitGetCurrentDirectory(), dir / "Data/");
  EXPECT_EQ(kitResolvePath("sub\\file.TXT"), dir / "Data/Sub/File.txt");
  ASSERT_TRUE(kitSetCurrentDirectory("Sub\\.."));
  EXPECT_EQ(kitGetCurrentDirectory(), dir / "Data/");
  EXPECT_FALSE(kitSetCurrentDirectory("missing"));
  EXPECT_FALSE(kitSetCurrentDirectory("sub/file.txt"));
  EXPECT_EQ(kitGetCurrentDirectory(), dir / "Data/");

  char after[4096];
  ASSERT_NE(::getcwd(after, sizeof after), nullptr);
  EXPECT_STREQ(before, after);

  std::string expected = dir / "Data/";
  char small[4];
  EXPECT_EQ(kitPlatformGetCurrentDirectory(small, sizeof small), expected.size() + 1);
  EXPECT_EQ(kitPlatformGetCurrentDirectory(nullptr, 0), expected.size() + 1);
  std::string buffer(expected.size() + 1, 'x');
  EXPECT_EQ(kitPlatformGetCurrentDirectory(buffer.data(), buffer.size()), expected.size());
  EXPECT_STREQ(buffer.c_str(), expected.c_str());
}

TEST(FilesPaths, RelativePathSafetyTable) {
  struct Case {
    std::string_view path;
    bool safe;
  } cases[] = {
      {"Save/Save01.sav", true},
      {"Save\\Sub\\x.txt", true},
      {"..a/b..c/x", true},
      {"./a", true},
      {"", false},
      {"/etc/passwd", false},
      {"\\Windows\\x", false},
      {"\\\\server\\share\\x", false},
      {"C:\\x", false},
      {"C:x", false},
      {"..", false},
      {"../x", false},
      {"a/../../x", false},
      {"a\\..\\..\\x", false},
      {"a/..", false},
      {std::string_view("a\0/../x", 7), false},
  };
  for (const Case& c : cases) EXPECT_EQ(kitIsRelativePathSafe(c.path), c.safe) << c.path;
}

TEST(FilesPaths, InsideFolderFollowsLinks) {
  TestFolder game, outside;
  outside.file("secret.txt", "no");
  game.folder("Save");
  game.file("Save/a.sav");
  game.link("out", outside.path());
  game.link("in", game / "Save");
  game.link("dangling", outside / "made_by_a_write.txt");
  game.link("loop", game / "loop");
  // The same links deeper down, below folders that are plain.
  game.folder("Save/Deep");
  game.link("Save/Deep/out", outside.path());
  game.link("Save/Deep/secret", outside / "secret.txt");
  game.link("Save/Deep/up", "../../..");
  game.link("Save/Deep/back", "..");

  struct Case {
    const char* relative;
    bool inside;
  } cases[] = {
      {"Save/a.sav", true},
      {"save\\A.SAV", true},
      {"Save/New/Deeper/x.sav", true},  // not there yet: creatable inside
      {"in/a.sav", true},
      {"in/new.sav", true},
      {"out", false},
      {"out/secret.txt", false},
      {"OUT/new.txt", false},  // reached through the case-insensitive match
      {"dangling", false},
      {"loop/x", false},
      {"../x", false},
      {"Save/../../x", false},
      {"/etc/passwd", false},
      {"Save/Deep/out/secret.txt", false},
      {"save/deep/OUT/new/x.txt", false},
      {"Save/Deep/secret", false},
      {"Save/Deep/up/x", false},   // a relative link climbing out
      {"Save/Deep/back/a.sav", true},  // one that stays inside
      {"Save/a.sav/x", true},      // below a file: only the file exists
  };
  for (const Case& c : cases) EXPECT_EQ(kitIsInsideFolder(game.path(), c.relative), c.inside) << c.relative;

  EXPECT_FALSE(kitIsInsideFolder(game / "missing/", "x"));
  EXPECT_FALSE(kitIsInsideFolder(game / "Save/a.sav", "x"));
  // The folder named through a link: inside is where the link leads.
  EXPECT_TRUE(kitIsInsideFolder(game / "in", "a.sav"));
  EXPECT_FALSE(kitIsInsideFolder(game / "in", "Deep/out/secret.txt"));
  EXPECT_TRUE(kitIsInsideFolder(game / "out", "secret.txt"));

  // Paths resolved already: the same answers, and what does not start with
  // the folder, or climbs out by its text, is refused.
  const std::string base = kitResolvePath(game.path());
  EXPECT_TRUE(kitIsResolvedPathInsideFolder(base, kitResolvePath(game / "save/A.SAV")));
  EXPECT_TRUE(kitIsResolvedPathInsideFolder(base, base));
  EXPECT_FALSE(kitIsResolvedPathInsideFolder(base, kitResolvePath(game / "Save/Deep/out/secret.txt")));
  EXPECT_FALSE(kitIsResolvedPathInsideFolder(base, kitResolvePath(outside / "secret.txt")));
  EXPECT_FALSE(kitIsResolvedPathInsideFolder(base, base + "Save/../../x"));
}

TEST(FilesPaths, ResolveFolderTellsFoldersInAnyCaseThroughLinks) {
  TestFolder dir, other;
  dir.folder("Game");
  dir.file("Game/file.txt");
  dir.link("ToGame", dir / "Game");
  dir.link("Dangling", other / "gone");
  struct Case {
    const char* relative;
    const char* resolved;
    bool folder;
  } cases[] = {
      {"Game/", "Game/", true},
      {"game", "Game", true},
      {"GAME\\", "Game/", true},
      {"ToGame/", "ToGame/", true},
      {"Game/file.txt", "Game/file.txt", false},
      {"game/FILE.TXT", "Game/file.txt", false},
      {"Dangling", "Dangling", false},
      {"Missing/", "Missing/", false},
  };
  for (const Case& c : cases) {
    std::string resolved;
    EXPECT_EQ(kitResolveFolder(dir / c.relative, resolved), c.folder) << c.relative;
    EXPECT_EQ(resolved, dir / c.resolved) << c.relative;
    EXPECT_EQ(resolved, kitResolvePath(dir / c.relative)) << c.relative;
  }
}

TEST(FilesPaths, GameFolderRuleTable) {
  auto holdsGameIn = [](std::string gameFolder) {
    return [gameFolder](const std::string& folder) { return folder == gameFolder; };
  };
  struct Case {
    const char* exe;
    const char* work;
    const char* game;
    const char* chosen;
  } cases[] = {
      {"/opt/player/", "/home/me/game/", "/opt/player/", "/opt/player/"},
      {"/opt/player/", "/home/me/game/", "/home/me/game/", "/home/me/game/"},
      {"/opt/player/", "/home/me/game/", "", "/home/me/game/"},
      {"/opt/player", "/home/me/game", "/opt/player/", "/opt/player/"},
      {"/opt/player", "/home/me/game", "", "/home/me/game/"},
      {"", "/home/me/game/", "/", "/home/me/game/"},
      {"/opt/player/", "", "", "/opt/player/"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kitChooseGameFolder(c.exe, c.work, holdsGameIn(c.game)), c.chosen)
        << c.exe << " " << c.work << " " << c.game;
  }
  EXPECT_EQ(kitChooseGameFolder("/opt/player/", "/w/", nullptr), "/w/");
}

TEST(FilesPaths, ExecutableAndWorkingFolders) {
  std::string exe = kitExecutableFolder();
  ASSERT_FALSE(exe.empty());
  EXPECT_EQ(exe.back(), '/');
  EXPECT_TRUE(kitIsFolder(exe));

  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(kitWorkingFolderAtStart(), std::string(cwd) + (std::string(cwd) == "/" ? "" : "/"));
}

}  // namespace

namespace {

// A kept read trusts a file's stamp only once a second change is bound to
// give another one: its times must lie a whole step of their own in the
// past, whatever that step (whole seconds on some file systems).
TEST(FilesPaths, AFileStampIsTrustedOnlyOncePastItsOwnStep) {
  constexpr int64_t kSecond = 1'000'000'000;
  constexpr int64_t kMs = 1'000'000;
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
  const int64_t nowNs = int64_t{now.tv_sec} * kSecond + now.tv_nsec;
  // Times in each kind of step: a fraction no power of ten divides; a
  // fraction of whole 10 ms that is not 0; whole seconds, k of them back
  // from the current second (so between k and k + 1 seconds ago).
  const auto fineAgo = [&](int64_t age) { const int64_t t = nowNs - age; return t - t % 10 + 7; };
  const auto tenMsAgo = [&](int64_t age) {
    int64_t t = nowNs - age;
    t -= t % (10 * kMs);
    return t % kSecond == 0 ? t - 10 * kMs : t;
  };
  const auto secondsBack = [&](int64_t k) { return (nowNs - nowNs % kSecond) - k * kSecond; };
  struct Case {
    const char* name;
    int64_t modified, changed;
    bool settled;
  } cases[] = {
      {"nanoseconds, just changed", fineAgo(20 * kMs), fineAgo(20 * kMs), false},
      {"nanoseconds, a while ago", fineAgo(150 * kMs), fineAgo(150 * kMs), true},
      {"ten milliseconds, a while ago", tenMsAgo(150 * kMs), tenMsAgo(150 * kMs), true},
      {"whole seconds, this second", secondsBack(0), secondsBack(0), false},
      {"whole seconds, one to two seconds ago", secondsBack(1), secondsBack(1), false},
      {"whole seconds, three seconds ago", secondsBack(3), secondsBack(3), true},
      {"whole seconds, changed a second ago", secondsBack(3), secondsBack(1), false},
      {"whole seconds, modified a second ago", secondsBack(1), secondsBack(3), false},
  };
  for (const Case& c : cases) {
    KitFileStamp stamp;
    stamp.size = 1;
    stamp.modifiedNs = c.modified;
    stamp.changedNs = c.changed;
    EXPECT_EQ(kitFileStampSettled(stamp), c.settled) << c.name;
  }

  // Played: any file system looks one of coarse steps, its stamps cut to
  // them and judged by them.
  TestFolder dir;
  dir.file("a.txt", "a");
  KitFileStamp fine;
  ASSERT_TRUE(kitFileStampOf(dir / "a.txt", fine));
  KitFileStamp old = fine;
  old.modifiedNs = old.changedNs = fineAgo(10 * kSecond);
  EXPECT_TRUE(kitFileStampSettled(old));
  {
    PlayedFileTimeStep played(1000 * kSecond);
    KitFileStamp coarse;
    ASSERT_TRUE(kitFileStampOf(dir / "a.txt", coarse));
    EXPECT_EQ(coarse.modifiedNs % (1000 * kSecond), 0);
    EXPECT_EQ(coarse.changedNs, coarse.changedNs - coarse.changedNs % (1000 * kSecond));
    EXPECT_LE(coarse.changedNs, fine.changedNs);
    EXPECT_GT(coarse.changedNs, fine.changedNs - 1000 * kSecond);
    EXPECT_FALSE(kitFileStampSettled(old)) << "ten seconds is within a step of 1000";
  }
  KitFileStamp again;
  ASSERT_TRUE(kitFileStampOf(dir / "a.txt", again));
  EXPECT_EQ(again, fine);
}

}  // namespace
