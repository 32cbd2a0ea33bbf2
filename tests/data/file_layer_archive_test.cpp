// The file layer with the game's archives switched on: which half serves a
// path, member streams through file handles, and folder searches.

#include <gtest/gtest.h>

#include <set>

#include "archive_test_support.h"
#include "data/file_layer.h"
#include "platform/handles.h"

namespace {

// Byte i is the low eight bits of i * 7 + i / 251, so a read from the wrong offset shows as a
// mismatch; for example, byte 250 is 1750 mod 256 = 214 and byte 251 is 1758 mod 256 = 222.
std::vector<uint8_t> counting(size_t size) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
  return bytes;
}

class FileLayerArchiveTest : public ArchiveFolderTest {
 protected:
  // Every test starts with archives switched on and priority 0, the setting under which a member
  // wins over a plain file at the same path.
  void SetUp() override {
    ArchiveFolderTest::SetUp();
    setUseArchives(1);
    setArchivePriority(0);
  }
  // Both settings go back to off and 0 before the base teardown, so the next test does not inherit
  // this global state.
  void TearDown() override {
    setUseArchives(0);
    setArchivePriority(0);
    ArchiveFolderTest::TearDown();
  }

  void writeArchive(const std::string& relative, const std::vector<ArchiveInputFile>& files) {
    // Packs the files with default options and stores the archive at the given path under the game
    // folder; for example, "Data.kova" then answers for paths under "Data/".
    writeGameFile(relative, packArchive(files, ArchiveWriteOptions{}));
  }

  // The whole file through a file handle; "<missing>" when it does not
  // open. `member` receives what the handle says it is.
  static std::string readThroughHandle(const std::string& path, int* member = nullptr) {
    // fileOpen signals failure with 0, unlike the search calls, which use -1.
    const int32_t handle = fileOpen(path);
    if (handle == 0) return "<missing>";
    if (member) *member = fileIsArchiveMember(handle);
    std::string text;
    // The seven-byte buffer forces several reads per file, so short reads and the stop at zero are
    // exercised.
    char buffer[7];
    for (int64_t got; (got = fileRead(buffer, sizeof buffer, handle)) > 0;) text.append(buffer, static_cast<size_t>(got));
    // After the loop the end flag must read -1, the layer's value for a stream at its end.
    EXPECT_EQ(fileEof(handle), -1);
    // Every handle opened here is released before returning, so the open-file count goes back
    // down.
    EXPECT_EQ(kitReleaseHandle(handle), 0);
    return text;
  }

  // Every name a search yields, or nothing when it finds nothing.
  static std::set<std::string> searchNames(const std::string& pattern) {
    std::set<std::string> names;
    KitFindData info;
    // fileFindFirst fills info with the first match or returns -1, and fileFindNext returns 0 for
    // as long as it yields another name.
    const int32_t search = fileFindFirst(pattern, info);
    if (search == -1) return names;
    do names.insert(info.name);
    while (fileFindNext(search, info) == 0);
    EXPECT_EQ(fileFindClose(search), 0);
    return names;
  }
};

TEST_F(FileLayerArchiveTest, PriorityDecidesAndAMissingSideFallsBackToTheOther) {
  writeArchive("Data.kova", {{"Both.txt", bytesOf("from archive")}, {"ArchiveOnly.txt", bytesOf("only archived")}});
  writeGameFile("Data/Both.txt", bytesOf("from plain"));
  writeGameFile("Data/PlainOnly.txt", bytesOf("only plain"));

  // member is what fileIsArchiveMember must report: 1 for an archive member, 0 for a plain file,
  // and -1, the initial value, which is kept when the open fails.
  struct Case {
    int priority;
    const char* name;
    const char* expected;
    int member;
  };
  // Priority 0 prefers the archive and 1 the plain file. A name that exists on only one side is
  // served from that side under either priority, and Neither.txt fails under both.
  const Case cases[] = {
      {0, "Both.txt", "from archive", 1},       {1, "Both.txt", "from plain", 0},
      {0, "PlainOnly.txt", "only plain", 0},    {1, "PlainOnly.txt", "only plain", 0},
      {0, "ArchiveOnly.txt", "only archived", 1}, {1, "ArchiveOnly.txt", "only archived", 1},
      {0, "Neither.txt", "<missing>", -1},      {1, "Neither.txt", "<missing>", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " with priority " + std::to_string(c.priority));
    setArchivePriority(c.priority);
    // The count is taken before every case, so a stream left open by any open, including a failed
    // one, shows at once.
    const int openBefore = countOpenFiles();
    int member = -1;
    EXPECT_EQ(readThroughHandle(game_ + "Data/" + c.name, &member), c.expected);
    EXPECT_EQ(member, c.member);
    // fileSize gives -1 for a path that opens nowhere and otherwise the size of the content from
    // the side that serves the read.
    EXPECT_EQ(fileSize(game_ + "Data/" + c.name),
              c.member < 0 ? -1 : static_cast<int64_t>(std::string(c.expected).size()));
    // Nothing stays open behind a finished or failed open.
    EXPECT_EQ(countOpenFiles(), openBefore);
  }
  // The archive stays in the open-archive table after all its streams close, and its reference
  // count is back to zero.
  const int archive = findOpenArchive(game_ + "Data.kova");
  ASSERT_GE(archive, 0);
  EXPECT_EQ(archiveReferenceCount(archive), 0);
}

TEST_F(FileLayerArchiveTest, SwitchedOffOnlyPlainFilesAreRead) {
  writeArchive("Data.kova", {{"Both.txt", bytesOf("from archive")}, {"ArchiveOnly.txt", bytesOf("x")}});
  writeGameFile("Data/Both.txt", bytesOf("from plain"));
  // Once archives are switched off, the archive-only name fails to open and a search lists only
  // the plain file.
  setUseArchives(0);
  EXPECT_EQ(readThroughHandle(game_ + "Data/Both.txt"), "from plain");
  EXPECT_EQ(fileOpen(game_ + "Data/ArchiveOnly.txt"), 0);
  EXPECT_TRUE(searchNames(game_ + "Data/*.txt") == std::set<std::string>({"Both.txt"}));
}

TEST_F(FileLayerArchiveTest, MembersMatchInAnyCaseAndPlainFilesThroughTheResolver) {
  writeArchive("Data.kova", {{"Picture/Title.png", bytesOf("member")}});
  writeGameFile("Data/Sound/MixedCase.Ogg", bytesOf("plain"));
  int member = -1;
  // Backslashes and any mix of case in folder and file names still reach the member stored as
  // "Picture/Title.png".
  EXPECT_EQ(readThroughHandle(game_ + "data\\PICTURE\\title.PNG", &member), "member");
  EXPECT_EQ(member, 1);
  // The archive lies along this path too, so the plain file is the fallback
  // and is found whatever case the game wrote.
  EXPECT_EQ(readThroughHandle(game_ + "DATA/sound/mixedcase.ogg", &member), "plain");
  EXPECT_EQ(member, 0);
}

TEST_F(FileLayerArchiveTest, PathsMapToTheFirstArchiveBelowTheGameThroughNestedFoldersAndDots) {
  // No Data.kova: the walk goes on to the nested folders.
  writeArchive("Data/Sound.kova", {{"BGM/a.b.ogg", bytesOf("sound archive")}});
  // A dot in a folder name is kept, so My.Folder/Data.kova answers for My.Folder/Data/.
  writeArchive("My.Folder/Data.kova", {{"x.txt", bytesOf("dotted folder")}});
  // Only the final ".kova" is taken off the archive's name, so Map.v2.kova answers for
  // Data/Map.v2/.
  writeArchive("Data/Map.v2.kova", {{"Map001.mps", bytesOf("dotted archive")}});
  // Above the game: must never serve the game's reads.
  writeGameFile("../Game.kova", packArchive({{"Data/Above.txt", bytesOf("above")}}, ArchiveWriteOptions{}));
  writeGameFile("Data/Above.txt", bytesOf("game's own"));

  // The cases cover case-insensitive matching, "." and ".." segments resolved before matching,
  // dotted names, a missing member inside a covering archive, and the file that the archive above
  // the game also holds.
  const struct {
    const char* path;
    const char* expected;
  } cases[] = {
      {"Data/Sound/BGM/a.b.ogg", "sound archive"},
      {"Data/sound/bgm/A.B.OGG", "sound archive"},
      {"Data/./Picture/../Sound/BGM/a.b.ogg", "sound archive"},
      {"My.Folder/Data/x.txt", "dotted folder"},
      {"Data/Map.v2/Map001.mps", "dotted archive"},
      {"Data/Sound/BGM/missing.ogg", "<missing>"},
      {"Data/Above.txt", "game's own"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(readThroughHandle(game_ + c.path), c.expected);
  }
}

TEST_F(FileLayerArchiveTest, SeekAndTellMoveThroughMembersOfEveryEncoding) {
  // The same 5000 bytes go into every encoding, so seeks also land in the middle of compressed
  // members, not only in stored ones.
  const std::vector<uint8_t> bytes = counting(5000);
  writeArchive("Data.kova", {{"Stored.bin", bytes, ArchiveEncoding::Stored},
                             {"Lz.bin", bytes, ArchiveEncoding::Lz},
                             {"Huffman.bin", bytes, ArchiveEncoding::Huffman},
                             {"Both.bin", bytes, ArchiveEncoding::LzHuffman}});
  for (const char* name : {"Stored.bin", "Lz.bin", "Huffman.bin", "Both.bin"}) {
    SCOPED_TRACE(name);
    const int32_t handle = fileOpen(game_ + "Data/" + name);
    ASSERT_NE(handle, 0);
    EXPECT_EQ(fileIsArchiveMember(handle), 1);
    uint8_t buffer[16];

    // Origins 0, 1 and 2 count from the start, the current position and the end; origin 3 is
    // rejected with -1 below.
    EXPECT_EQ(fileSeek(handle, 1234, 0), 0);
    EXPECT_EQ(fileTell(handle), 1234);
    ASSERT_EQ(fileRead(buffer, 16, handle), 16);
    EXPECT_TRUE(std::equal(buffer, buffer + 16, bytes.begin() + 1234));
    EXPECT_EQ(fileTell(handle), 1250);

    // 1250 - 1000 = 250, a backward relative seek inside the member.
    EXPECT_EQ(fileSeek(handle, -1000, 1), 0);
    EXPECT_EQ(fileTell(handle), 250);
    ASSERT_EQ(fileRead(buffer, 1, handle), 1);
    EXPECT_EQ(buffer[0], bytes[250]);

    // 5000 - 10 = 4990, so a 16-byte read gets only the last 10 bytes, and the next read gets 0
    // and sets the end flag.
    EXPECT_EQ(fileSeek(handle, -10, 2), 0);
    EXPECT_EQ(fileRead(buffer, 16, handle), 10);
    EXPECT_TRUE(std::equal(buffer, buffer + 10, bytes.end() - 10));
    EXPECT_EQ(fileRead(buffer, 16, handle), 0);
    EXPECT_EQ(fileEof(handle), -1);

    // Seeks clamp to the member and clear the end flag.
    EXPECT_EQ(fileSeek(handle, 100, 2), 0);
    EXPECT_EQ(fileTell(handle), 5000);
    EXPECT_EQ(fileEof(handle), 0);
    EXPECT_EQ(fileSeek(handle, -99999, 1), 0);
    EXPECT_EQ(fileTell(handle), 0);
    EXPECT_EQ(fileSeek(handle, 0, 3), -1);

    EXPECT_EQ(kitReleaseHandle(handle), 0);
  }
}

TEST_F(FileLayerArchiveTest, ReleasedHandlesAreDeadAndGiveTheArchiveBack) {
  writeArchive("Data.kova", {{"a.txt", bytesOf("abc")}});
  const int32_t handle = fileOpen(game_ + "Data/a.txt");
  ASSERT_NE(handle, 0);
  // While the handle is open the archive holds one reference, and the release drops it to zero.
  const int archive = findOpenArchive(game_ + "Data.kova");
  ASSERT_GE(archive, 0);
  EXPECT_EQ(archiveReferenceCount(archive), 1);
  EXPECT_EQ(kitReleaseHandle(handle), 0);
  EXPECT_EQ(archiveReferenceCount(archive), 0);

  char buffer[4];
  // A second release and every call on the released handle return -1, as does handle 0, which
  // fileOpen gives only on failure.
  EXPECT_EQ(kitReleaseHandle(handle), -1);
  EXPECT_EQ(fileRead(buffer, 4, handle), -1);
  EXPECT_EQ(fileSeek(handle, 0, 0), -1);
  EXPECT_EQ(fileTell(handle), -1);
  EXPECT_EQ(fileIsArchiveMember(handle), -1);
  EXPECT_EQ(fileIsArchiveMember(0), -1);
  // Archives stay open for the next read until the layer closes.
  EXPECT_EQ(findOpenArchive(game_ + "Data.kova"), archive);
}

TEST_F(FileLayerArchiveTest, SearchesLookInTheArchiveAlongThePathElseInPlainFolders) {
  writeArchive("Data.kova", {{"Picture/Title.png", bytesOf("t")},
                             {"Picture/Face.PNG", bytesOf("f")},
                             {"Picture/readme.txt", bytesOf("r")},
                             {"BasicData/Game.dat", bytesOf("g")}});
  writeGameFile("Data/Picture/PlainOnly.png", bytesOf("p"));
  writeGameFile("Save/Save01.sav", bytesOf("s"));

  // Names come as stored; plain files beside an archive are not listed.
  EXPECT_TRUE(searchNames(game_ + "Data/Picture/*.png") == std::set<std::string>({"Title.png", "Face.PNG"}));
  // A pattern without wildcards matches one member in any case and yields the name as stored.
  EXPECT_TRUE(searchNames(game_ + "data/PICTURE/title.png") == std::set<std::string>({"Title.png"}));
  // A folder inside the archive lists its subfolders and "." but not its files' parent "..", and
  // it lists no plain files.
  EXPECT_TRUE(searchNames(game_ + "Data/*") == std::set<std::string>({"Picture", "BasicData", "."}));
  // An archive along the path that holds no match ends the search, whatever
  // plain files there are (the priority is not consulted).
  EXPECT_TRUE(searchNames(game_ + "Data/Picture/PlainOnly.png").empty());
  setArchivePriority(1);
  EXPECT_TRUE(searchNames(game_ + "Data/Picture/PlainOnly.png").empty());
  // A folder that the archive lacks finds nothing either, since the archive still lies along the
  // path.
  EXPECT_TRUE(searchNames(game_ + "Data/Missing/*").empty());
  // No archive covers the save folder: plain files.
  EXPECT_TRUE(searchNames(game_ + "Save/*.sav") == std::set<std::string>({"Save01.sav"}));
  // A pattern that matches no plain file gives an empty set; searchNames never calls fileFindClose
  // in that case.
  EXPECT_TRUE(searchNames(game_ + "Save/*.txt").empty());

  const int archive = findOpenArchive(game_ + "Data.kova");
  ASSERT_GE(archive, 0);
  // Finished searches have given back every reference they took.
  EXPECT_EQ(archiveReferenceCount(archive), 0);
}

TEST_F(FileLayerArchiveTest, SearchHandlesEndOnceAndAreReleasedLikeAnyHandle) {
  writeArchive("Data.kova", {{"a.txt", bytesOf("a")}});
  KitFindData info;
  // Unlike a finished read, an open search keeps a reference on the archive until it is released.
  const int32_t search = fileFindFirst(game_ + "Data/*.txt", info);
  ASSERT_NE(search, -1);
  EXPECT_EQ(info.name, "a.txt");
  EXPECT_FALSE(info.isFolder);
  EXPECT_EQ(info.size, 1);
  // After the only match fileFindNext returns -1, but the search stays allocated until its
  // release.
  EXPECT_EQ(fileFindNext(search, info), -1);
  EXPECT_EQ(archiveReferenceCount(findOpenArchive(game_ + "Data.kova")), 1);
  EXPECT_EQ(kitReleaseHandle(search), 0);
  EXPECT_EQ(archiveReferenceCount(findOpenArchive(game_ + "Data.kova")), 0);
  // After the release the handle is dead: both next and close return -1.
  EXPECT_EQ(fileFindNext(search, info), -1);
  EXPECT_EQ(fileFindClose(search), -1);
  // A file handle is not a search.
  const int32_t file = fileOpen(game_ + "Data/a.txt");
  ASSERT_NE(file, 0);
  // fileFindClose refuses a file handle with -1 and leaves it open for the proper release.
  EXPECT_EQ(fileFindClose(file), -1);
  EXPECT_EQ(kitReleaseHandle(file), 0);
}

TEST_F(FileLayerArchiveTest, WholeFilesReadFromMembersAndPlainFiles) {
  const std::vector<uint8_t> bytes = counting(70000);
  writeArchive("Data.kova", {{"Picture/Big.png", bytes, ArchiveEncoding::LzHuffman}});
  writeGameFile("Data/Picture/Plain.png", bytesOf("plain"));
  std::vector<uint8_t> read;
  // A large LzHuffman member is read whole through a lower-case name; the plain file next to it is
  // the fallback because the archive does not hold that name.
  EXPECT_TRUE(fileReadWhole(game_ + "Data/Picture/big.png", read));
  EXPECT_EQ(read, bytes);
  EXPECT_TRUE(fileReadWhole(game_ + "Data/Picture/Plain.png", read));
  EXPECT_EQ(read, bytesOf("plain"));
  // A failed read returns false and clears the output, even though it held the plain file's bytes
  // just before.
  EXPECT_FALSE(fileReadWhole(game_ + "Data/Picture/None.png", read));
  EXPECT_TRUE(read.empty());
}

TEST_F(FileLayerArchiveTest, OpenFilesAreLimitedAndAReleaseMakesRoomAgain) {
  writeArchive("Data.kova", {{"a.txt", bytesOf("a"), ArchiveEncoding::Stored}});
  // In memory, so tens of thousands of streams need no file descriptors.
  ASSERT_EQ(preloadArchive(game_ + "Data.kova"), 0);
  std::vector<int32_t> handles;
  // Other open files already count toward kMaxOpenFiles, so handles can end up shorter than the
  // limit.
  while (countOpenFiles() < kMaxOpenFiles) {
    const int32_t handle = fileOpen(game_ + "Data/a.txt");
    ASSERT_NE(handle, 0) << "after " << handles.size();
    handles.push_back(handle);
  }
  // An open past the limit fails with 0 and leaves the count at the limit.
  EXPECT_EQ(fileOpen(game_ + "Data/a.txt"), 0);
  EXPECT_EQ(countOpenFiles(), kMaxOpenFiles);
  // Releasing one handle frees exactly one slot, and the next open takes it.
  ASSERT_EQ(kitReleaseHandle(handles.back()), 0);
  handles.back() = fileOpen(game_ + "Data/a.txt");
  EXPECT_NE(handles.back(), 0);
  // Every handle is released and the preloaded archive is let go, so later tests start with no
  // streams open.
  for (int32_t handle : handles) kitReleaseHandle(handle);
  releaseArchive(game_ + "Data.kova");
}

}  // namespace
