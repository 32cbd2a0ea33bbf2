/*
 * Exercises isSafeGamePath, createPathFolders and writeTextFile against a real folder on disk. The
 * fixture makes a fresh temporary root with a game folder inside, points the global exeFolder at
 * that folder with a trailing slash, and restores everything afterwards. Tests then build links
 * and clashing letter cases around it, where links leading out must be refused and links staying
 * inside allowed.
 */
#include "core/path_helpers.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/globals.h"
#include "platform/file_paths.h"

namespace {

namespace fs = std::filesystem;

// A game folder of its own under the temporary folder, set as `exeFolder`
// for the test and removed afterwards.
class GameFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kova_paths_XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, hence the writable buffer; if it fails, the test ends
    // before exeFolder is touched.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    game_ = root_ / "game";
    fs::create_directory(game_);
    // The old exeFolder is kept for TearDown, and the path cache is dropped after each change of
    // folder.
    savedExeFolder_ = exeFolder;
    exeFolder = game_.string() + "/";
    kitForgetPathCache();
  }
  void TearDown() override {
    exeFolder = savedExeFolder_;
    std::error_code ignored;
    // The error_code overload reports a failed removal instead of throwing from TearDown.
    fs::remove_all(root_, ignored);
    kitForgetPathCache();
  }

  std::string readFile(const fs::path& path) {
    // Binary mode keeps CR LF pairs byte for byte, and a file that cannot be opened reads as an
    // empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path root_;
  fs::path game_;
  std::string savedExeFolder_;
};

using IsSafeGamePath = GameFolderTest;

TEST_F(IsSafeGamePath, TextRules) {
  struct Case {
    const char* path;
    bool safe;
  };
  // '..' passes only as the first two bytes of a longer name, so '..a' is safe while 'a..b' and
  // '..' are not; '.' alone passes but './' and '/./' fail; any '%', drive letter or leading
  // separator fails.
  const Case cases[] = {
      {"", true},
      {"a.txt", true},
      {"Save/Sub/file.sav", true},
      {"Save\\file.sav", true},
      {"..a/b.txt", true},        // ".." only as the start of a name
      {"a.b/c.txt", true},
      {".hidden", true},
      {"//server/share", false},
      {"\\\\server\\share", false},
      {"/a.txt", false},          // absolute
      {"/etc/passwd", false},
      {"\\a.txt", false},
      {"..", false},
      {"../a.txt", false},
      {"..\\x", false},
      {"a/../b.txt", false},
      {"a/../../b", false},
      {"a\\..\\b", false},
      {"a..b.txt", false},        // ".." after the first byte
      {"C:/x", false},
      {"C:x", false},
      {"a%2e%2e/b", false},
      {"a%b", false},
      {"a.\\b", false},
      {"./a.txt", false},
      {"a/./b", false},
      {".", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(isSafeGamePath(c.path), c.safe);
    // Every case must give the same answer with the second argument 1.
    EXPECT_EQ(isSafeGamePath(c.path, 1), c.safe);
  }
  // Built with an explicit length, so all seven bytes reach isSafeGamePath, including the zero and
  // the '/../' after it.
  EXPECT_FALSE(isSafeGamePath(std::string("a\0/../b", 7)));
}

TEST_F(IsSafeGamePath, LinkOutOfTheGameFolder) {
  fs::create_directory(root_ / "outside");
  fs::create_directory_symlink(root_ / "outside", game_ / "Escape");
  fs::create_directory(game_ / "Real");
  fs::create_directory_symlink(game_ / "Real", game_ / "Inner");
  // Escape leads out of the game folder, Inner leads to Real inside it, and Dangling points at
  // nothing.
  fs::create_symlink(root_ / "missing", game_ / "Dangling");

  EXPECT_FALSE(isSafeGamePath("Escape/file.txt"));
  EXPECT_FALSE(isSafeGamePath("escape\\file.txt"));  // found in any letter case
  EXPECT_FALSE(isSafeGamePath("Escape"));
  EXPECT_FALSE(isSafeGamePath("Dangling"));
  EXPECT_TRUE(isSafeGamePath("Inner/file.txt"));    // a link that stays inside
  // A path through a folder that does not exist yet, Real/New, is still accepted.
  EXPECT_TRUE(isSafeGamePath("Real/New/file.txt"));
}

using CreatePathFolders = GameFolderTest;

TEST_F(CreatePathFolders, CreatesEachFolderAndReturnsTheName) {
  // Both separators split folders; the last part is returned and is never created.
  EXPECT_EQ(createPathFolders(exeFolder, "Save/Sub/file.sav"), "file.sav");
  EXPECT_TRUE(fs::is_directory(game_ / "Save"));
  EXPECT_TRUE(fs::is_directory(game_ / "Save" / "Sub"));

  EXPECT_EQ(createPathFolders(exeFolder, "Data\\Deep\\x.txt"), "x.txt");
  EXPECT_TRUE(fs::is_directory(game_ / "Data" / "Deep"));
}

TEST_F(CreatePathFolders, PlainNameCreatesNothing) {
  EXPECT_EQ(createPathFolders(exeFolder, "file.sav"), "file.sav");
  EXPECT_EQ(createPathFolders(exeFolder, ""), "");
  EXPECT_TRUE(fs::is_empty(game_));
}

TEST_F(CreatePathFolders, ExistingFolderIsFoundInAnyCase) {
  fs::create_directory(game_ / "SAVE");
  // The existing SAVE is reused instead of making a second folder in another letter case.
  EXPECT_EQ(createPathFolders(exeFolder, "save/Sub/f.sav"), "f.sav");
  EXPECT_TRUE(fs::is_directory(game_ / "SAVE" / "Sub"));
  EXPECT_FALSE(fs::exists(game_ / "save"));
}

TEST_F(CreatePathFolders, BaseWithoutTrailingSlash) {
  EXPECT_EQ(createPathFolders(game_.string(), "A/b.txt"), "b.txt");
  EXPECT_TRUE(fs::is_directory(game_ / "A"));
}

TEST_F(CreatePathFolders, NeverClimbsOrFollowsLinksOut) {
  EXPECT_EQ(createPathFolders(exeFolder, "../Up/x.txt"), "x.txt");
  EXPECT_EQ(createPathFolders(exeFolder, "/Abs/x.txt"), "x.txt");
  EXPECT_FALSE(fs::exists(root_ / "Up"));
  EXPECT_TRUE(fs::is_directory(game_ / "Up"));   // ".." dropped, the rest kept below the base
  EXPECT_TRUE(fs::is_directory(game_ / "Abs"));

  fs::create_directory(root_ / "outside");
  fs::create_directory_symlink(root_ / "outside", game_ / "Escape");
  // The name is still returned, but nothing is created in the outside folder through the link.
  EXPECT_EQ(createPathFolders(exeFolder, "Escape/Made/x.txt"), "x.txt");
  EXPECT_FALSE(fs::exists(root_ / "outside" / "Made"));
}

using WriteTextFile = GameFolderTest;

TEST_F(WriteTextFile, LineFeedsBecomeCrLfAndOldContentGoes) {
  const std::string path = exeFolder + "out.txt";
  {
    std::ofstream(path, std::ios::binary) << "old content that is longer";
  }
  // Bare line feeds become CR LF and existing CR LF pairs stay single, so a\nb\r\nc\n\n is written
  // as a\r\nb\r\nc\r\n\r\n, and the longer old text is gone entirely.
  EXPECT_TRUE(writeTextFile("a\nb\r\nc\n\n", path));
  EXPECT_EQ(readFile(path), "a\r\nb\r\nc\r\n\r\n");
  // A null text truncates the file to empty and still counts as success.
  EXPECT_TRUE(writeTextFile(nullptr, path));
  EXPECT_EQ(readFile(path), "");
}

TEST_F(WriteTextFile, FileFoundInAnyCase) {
  {
    std::ofstream(game_ / "DebugLog.txt", std::ios::binary) << "x";
  }
  // The existing DebugLog.txt is overwritten rather than a second file being created in another
  // letter case.
  EXPECT_TRUE(writeTextFile("new", exeFolder + "debuglog.TXT"));
  EXPECT_EQ(readFile(game_ / "DebugLog.txt"), "new");
}

// The debug log and every other text file land in the game folder or
// nowhere: never through a link at the file's name (even one that points
// back inside), nor through a folder that is a link out.
TEST_F(WriteTextFile, NeverWritesThroughALink) {
  fs::create_directory(root_ / "outside");
  {
    std::ofstream(root_ / "outside" / "target.txt", std::ios::binary) << "theirs";
    std::ofstream(game_ / "Mine.txt", std::ios::binary) << "mine";
  }
  fs::create_symlink(root_ / "outside" / "target.txt", game_ / "DebugLog.txt");
  fs::create_symlink(game_ / "Mine.txt", game_ / "Alias.txt");
  fs::create_directory_symlink(root_ / "outside", game_ / "Escape");
  // The cache is dropped after the links are made and before any write looks them up.
  kitForgetPathCache();

  EXPECT_FALSE(writeTextFile("log", exeFolder + "DebugLog.txt"));
  EXPECT_FALSE(writeTextFile("log", exeFolder + "Alias.txt"));
  EXPECT_FALSE(writeTextFile("log", exeFolder + "Escape/new.txt"));
  EXPECT_EQ(readFile(root_ / "outside" / "target.txt"), "theirs");
  EXPECT_EQ(readFile(game_ / "Mine.txt"), "mine");
  EXPECT_FALSE(fs::exists(root_ / "outside" / "new.txt"));
}

TEST_F(WriteTextFile, UnopenableFileGivesFalse) {
  // A folder where the file should be; the message box falls back to
  // standard error without a display.
  EXPECT_FALSE(writeTextFile("x", exeFolder + "NoSuchFolder/out.txt"));
  fs::create_directory(game_ / "Folder");
  EXPECT_FALSE(writeTextFile("x", exeFolder + "Folder"));
}

}  // namespace
