#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

#include "platform/file_paths.h"
#include "platform/files.h"
#include "platform/files_test_folder.h"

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
