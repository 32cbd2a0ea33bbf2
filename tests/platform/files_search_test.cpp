/*
 * Tests the platform layer's file search: the wildcard matcher on its own, then find-first,
 * find-next and find-close over real folders built inside a temporary test folder. The searches
 * must match folder and file names in any letter case, accept backslash or slash as separators,
 * and describe an entry by its name, size, folder flag and times. Relative patterns resolve
 * against the current directory set through the layer. findAll runs the search loop and also
 * checks the handle rules that searches keep.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <string>
#include <vector>

#include "platform/file_paths.h"
#include "platform/file_search.h"
#include "platform/files_test_folder.h"
#include "platform/handles.h"

namespace {

// Each case pairs a pattern with a name and whether kitMatchWildcard must match it; matching
// ignores letter case, also beyond ASCII.
TEST(FilesSearch, WildcardTable) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*", "abc", true},
      {"*", ".", true},
      {"*.*", "abc", true},  // no dot, matched all the same
      {"*.*", "a.b.c", true},
      {"*.*", ".", true},
      {"*.png", "A.PNG", true},
      {"*.PNG", "a.b.png", true},
      {"*.png", "a.png.bak", false},
      {"*.png", "png", false},
      {"*.png", ".", false},
      {"*.png", "..", false},
      {"*.txt", "file.txt2", false},
      {"*.", "README", true},  // names without an extension
      {"*.", "a.txt", false},
      {"icon???.png", "icon1.png", true},  // "?" may match nothing before a dot
      {"icon???.png", "icon12.png", true},
      {"icon???.png", "ICON123.PNG", true},
      {"icon???.png", "icon1234.png", false},
      {"icon???.png", "icon.png", true},
      {"a?c", "abc", true},
      {"a?c", "ac", false},
      {"a?", "a", true},
      {"?.?", "a.b", true},
      {"?.?", "a", true},
      {"?.?", "ab.c", false},
      {"*a*", "bab", true},
      {"*a*", "bbb", false},
      {"data*", "DATA.kova", true},
      {"*.kova", "Data.kova", true},
      {"Game.dat", "GAME.DAT", true},
      {"Game.dat", "Game.da", false},
      {"\xEF\xBD\x81*", "\xEF\xBC\xA1.txt", true},  // full-width a / A
      {"\xC3\xA9*", "\xC3\x89t\xC3\xA9", true},     // é / É
      {"?", "\xE7\x94\xBB", true},                  // one character, three bytes
      {"??", "\xE7\x94\xBB", true},
      {"", "a", false},
  };
  // The message names the pattern and the name, since one table holds every case.
  for (const Case& c : cases) EXPECT_EQ(kitMatchWildcard(c.pattern, c.name), c.match) << c.pattern << " / " << c.name;
}

// Returns names in the order the search yields them; a pattern with no match gives an empty list
// without calling next or close.
std::vector<std::string> findAll(const std::string& pattern) {
  std::vector<std::string> names;
  KitFindData info;
  int32_t search = kitPlatformFindFirst(pattern, info);
  if (search == -1) return names;
  do names.push_back(info.name);
  while (kitPlatformFindNext(search, info) == 0);
  // Once next has stopped returning 0, a further call still returns -1, and a handle closes only
  // once, so a second close returns -1.
  EXPECT_EQ(kitPlatformFindNext(search, info), -1);
  EXPECT_EQ(kitPlatformFindClose(search), 0);
  EXPECT_EQ(kitPlatformFindClose(search), -1);
  return names;
}

TEST(FilesSearch, ListsAFolderInAnyCase) {
  TestFolder dir;
  dir.folder("Icons");
  dir.folder("Icons/Sub");
  for (const char* name : {"icon1.png", "icon12.png", "ICON123.PNG", "icon1234.png", "readme.txt"}) {
    dir.file(std::string("Icons/") + name, "12345");
  }
  // The folder named in lower case with a backslash still finds "Icons", and the names must come
  // in exactly this order.
  EXPECT_EQ(findAll(dir / "icons\\icon???.png"),
            (std::vector<std::string>{"icon1.png", "icon12.png", "ICON123.PNG"}));
  EXPECT_EQ(findAll(dir / "ICONS/*"),
            (std::vector<std::string>{".", "..", "icon1.png", "icon12.png", "ICON123.PNG", "icon1234.png",
                                      "readme.txt", "Sub"}));
  // An exact name is how callers test that a file exists.
  EXPECT_EQ(findAll(dir / "Icons/README.TXT"), std::vector<std::string>{"readme.txt"});

  KitFindData info;
  // A pattern with no match, a missing folder and a pattern ending in a separator all give -1
  // rather than a search that yields nothing.
  EXPECT_EQ(kitPlatformFindFirst(dir / "Icons/*.bmp", info), -1);
  EXPECT_EQ(kitPlatformFindFirst(dir / "Missing/*", info), -1);
  EXPECT_EQ(kitPlatformFindFirst(dir / "Icons/", info), -1);
}

TEST(FilesSearch, DescribesEntries) {
  TestFolder dir;
  dir.folder("Sub");
  dir.file("Five.bin", "12345");
  // tm_year counts from 1900 and tm_mon from zero, so 5 here is reported as month 6; tm_isdst -1
  // lets mktime decide daylight saving.
  struct tm when {};
  when.tm_year = 2020 - 1900;
  when.tm_mon = 5;
  when.tm_mday = 7;
  when.tm_hour = 8;
  when.tm_min = 9;
  when.tm_sec = 10;
  when.tm_isdst = -1;
  struct timespec times[2] = {{std::mktime(&when), 0}, {std::mktime(&when), 0}};
  // Sets the access and modification times so lastWriteTime is known; the creation time stays that
  // of the file's making, so only its year is checked, as no earlier.
  ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "Five.bin").c_str(), times, 0), 0);

  KitFindData info;
  // An exact name given in another case returns the name as stored on disk.
  int32_t search = kitPlatformFindFirst(dir / "five.BIN", info);
  ASSERT_NE(search, -1);
  EXPECT_EQ(info.name, "Five.bin");
  EXPECT_FALSE(info.isFolder);
  EXPECT_EQ(info.size, 5);
  EXPECT_EQ(info.lastWriteTime.year, 2020);
  EXPECT_EQ(info.lastWriteTime.month, 6);
  EXPECT_EQ(info.lastWriteTime.day, 7);
  EXPECT_EQ(info.lastWriteTime.hour, 8);
  EXPECT_EQ(info.lastWriteTime.minute, 9);
  EXPECT_EQ(info.lastWriteTime.second, 10);
  EXPECT_GE(info.creationTime.year, 2020);
  kitPlatformFindClose(search);

  // A pattern naming a folder finds that folder itself.
  search = kitPlatformFindFirst(dir / "sub", info);
  ASSERT_NE(search, -1);
  EXPECT_TRUE(info.isFolder);
  kitPlatformFindClose(search);
}

TEST(FilesSearch, PatternRelativeToCurrentDirectory) {
  TestFolder dir;
  dir.folder("Fonts");
  dir.file("Fonts/A.TTF");
  dir.file("Fonts/b.ttc");
  // The current directory belongs to the whole process, so it is saved here and set back at the
  // end.
  std::string saved = kitGetCurrentDirectory();
  ASSERT_TRUE(kitSetCurrentDirectory(dir / "fonts"));
  EXPECT_EQ(findAll("*.ttf"), std::vector<std::string>{"A.TTF"});
  ASSERT_TRUE(kitSetCurrentDirectory(dir.path()));
  EXPECT_EQ(findAll("FONTS\\*.ttc"), std::vector<std::string>{"b.ttc"});
  kitSetCurrentDirectory(saved);
}

}  // namespace
