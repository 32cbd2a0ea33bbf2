// Finding the game's data: the key file beside the game and the probe of
// the data path.

#include "archive_test_support.h"
#include "data/archive_constants.h"
#include "data/game_data_location.h"

namespace {

// Tests how the game's data is located before any archive is read. keyFileCandidates lists forty
// key-file names beside the game, and listedKeyFileCandidates keeps those a single folder listing
// shows, matched in any letter case. locateGameData reads the first of them, returns its key
// string and sets the archive extension it names; when no key file reads, it leaves the extension
// as passed. probeGameArchive classifies the data path by its header or as a plain folder, and
// variantKeyString gives the key string for a probe result. kitForgetPathCache must follow any
// change on disk that an earlier look-up may have cached.
class GameDataLocation : public ArchiveFolderTest {};

TEST_F(GameDataLocation, KeyFileCandidateOrder) {
  // Five base names take eight extensions each: Game takes 0–7, List 8–15, Data2 16–23, GameFile
  // 24–31 and BasicData2 32–39.
  const std::vector<std::string> candidates = keyFileCandidates("/g/");
  ASSERT_EQ(candidates.size(), 40u);
  EXPECT_EQ(candidates[0], "/g/Game.kova");
  EXPECT_EQ(candidates[1], "/g/Game.data");
  EXPECT_EQ(candidates[7], "/g/Game.resource");
  EXPECT_EQ(candidates[8], "/g/List.kova");
  EXPECT_EQ(candidates[16], "/g/Data2.kova");
  EXPECT_EQ(candidates[24], "/g/GameFile.kova");
  EXPECT_EQ(candidates[39], "/g/BasicData2.resource");
}

TEST_F(GameDataLocation, FirstCandidateWins) {
  writeGameFile("List.data", makeKeyFile("from list", 1, 7));
  // Game.kova is written second yet still wins, because it comes first among the candidates.
  writeGameFile("Game.kova", makeKeyFile("from game", 0, 9));
  std::string extension = ".kova";
  EXPECT_EQ(locateGameData(game_, extension), "from game");
  // Extension index 0 gives ".kova"; index 2 later gives ".pak".
  EXPECT_EQ(extension, ".kova");

  // Removing both earlier files leaves only the last of the forty candidates.
  std::filesystem::remove(game_ + "Game.kova");
  std::filesystem::remove(game_ + "List.data");
  writeGameFile("BasicData2.resource", makeKeyFile("last candidate", 2, 200));
  EXPECT_EQ(locateGameData(game_, extension), "last candidate");
  EXPECT_EQ(extension, ".pak");
}

TEST_F(GameDataLocation, CandidatesMatchInAnyLetterCase) {
  writeGameFile("game.KOVA", makeKeyFile("cased", 3, 1));
  std::string extension = ".kova";
  EXPECT_EQ(locateGameData(game_, extension), "cased");
  // Index 3 gives ".bin", and the upper-case "KOVA" on disk still matched.
  EXPECT_EQ(extension, ".bin");
}

// The folder is read once for a key file in another letter case: the
// look-up of the candidate that follows the search finds it in the same
// listing.
TEST_F(GameDataLocation, KeyFileInAnotherCaseReadsTheFolderOnce) {
  writeGameFile("gAME.kova", makeKeyFile("cased", 0, 1));
  // kitFolderListingsRead counts folder reads, so the differences show one listing for the search
  // and none for the resolve that follows.
  const uint64_t before = kitFolderListingsRead();
  ASSERT_EQ(listedKeyFileCandidates(game_), std::vector<std::string>{game_ + "Game.kova"});
  const uint64_t searched = kitFolderListingsRead();
  EXPECT_EQ(searched - before, 1u);
  // The resolve returns the spelling on disk.
  EXPECT_EQ(kitResolvePath(game_ + "Game.kova"), game_ + "gAME.kova");
  EXPECT_EQ(kitFolderListingsRead(), searched);
}

// Only names the folder shows are tried, in candidate order, whatever their
// letter case; names that merely start like a key file's are not candidates.
TEST_F(GameDataLocation, ListedCandidatesAreThoseTheFolderShows) {
  EXPECT_TRUE(listedKeyFileCandidates(game_).empty());
  writeGameFile("BASICDATA2.res", {1});
  writeGameFile("game.Pak", {1});
  writeGameFile("Game.kova.old", {1});
  writeGameFile("Games.kova", {1});
  writeGameFile("List.dat", {1});
  std::filesystem::create_directories(game_ + "Data2.bin");
  // Candidates come back in candidate order and spelled as candidates, whatever the case on disk.
  // A folder named Data2.bin is listed too, since only names count here. "Game.kova.old",
  // "Games.kova" and "List.dat" are not exact candidate names.
  EXPECT_EQ(listedKeyFileCandidates(game_),
            (std::vector<std::string>{game_ + "Game.pak", game_ + "Data2.bin", game_ + "BasicData2.res"}));
  // A missing game folder lists nothing.
  EXPECT_TRUE(listedKeyFileCandidates(root_ + "/nowhere/").empty());
}

TEST_F(GameDataLocation, EveryKeyLengthAndExtension) {
  for (int length : {1, 2, 63, 64, 126, 127}) {
    for (int index = 0; index < 8; ++index) {
      SCOPED_TRACE(std::to_string(length) + " " + std::to_string(index));
      std::string key;
      // Characters cycle through codes 33 to 122, so every key is printable and differs with the
      // index.
      for (int i = 0; i < length; ++i) key += static_cast<char>(33 + (i * 7 + index) % 90);
      writeGameFile("Game.kova", makeKeyFile(key, index, static_cast<uint8_t>(length * 3 + index)));
      std::string extension = ".kova";
      EXPECT_EQ(locateGameData(game_, extension), key);
      EXPECT_EQ(extension, archive::kArchiveExtensions[index]);
    }
  }
  // makeKeyFile refuses a 128-byte key, an empty key and extension index 8, leaving keys of 1–127
  // bytes and indexes 0–7.
  EXPECT_TRUE(makeKeyFile(std::string(128, 'k'), 0, 1).empty());
  EXPECT_TRUE(makeKeyFile("", 0, 1).empty());
  EXPECT_TRUE(makeKeyFile("k", 8, 1).empty());
}

TEST_F(GameDataLocation, MalformedKeyFilesGiveNoKey) {
  const std::vector<uint8_t> good = makeKeyFile("secret", 2, 5);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  std::vector<uint8_t> marker = good;
  // Flipping one bit is enough to spoil the marker.
  marker[archive::kKeyFileMarkerOffset] ^= 1;
  cases.push_back({"wrong marker", marker});
  std::vector<uint8_t> index = good;
  index[archive::kKeyFileExtensionIndexOffset] = 8;
  cases.push_back({"extension index 8", index});
  // 0, and anything from 128 up, lie outside the accepted 1–127.
  for (uint8_t length : {uint8_t{0}, uint8_t{128}, uint8_t{255}}) {
    std::vector<uint8_t> bad = good;
    bad[archive::kKeyFileKeyLengthOffset] = length;
    cases.push_back({"key length out of range", bad});
  }
  cases.push_back({"cut before the marker", {good.begin(), good.begin() + archive::kKeyFileMarkerOffset}});
  cases.push_back({"empty", {}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeGameFile("Game.kova", c.bytes);
    std::string extension = ".kova";
    // Each malformed file gives an empty key and leaves the extension as passed.
    EXPECT_EQ(locateGameData(game_, extension), "");
    EXPECT_EQ(extension, ".kova");
  }
  // A folder with a candidate's name is found but cannot be read.
  std::filesystem::remove(game_ + "Game.kova");
  // A folder under the first candidate's name ends the search there, so the good List.kova after
  // it is not read.
  std::filesystem::create_directories(game_ + "Game.kova");
  writeGameFile("List.kova", good);
  // Cached listings would still show the file removed above.
  kitForgetPathCache();
  std::string extension = ".kova";
  EXPECT_EQ(locateGameData(game_, extension), "");
  std::filesystem::remove(game_ + "Game.kova");
  kitForgetPathCache();
  // With the folder gone, List.kova is next in order and its key reads.
  EXPECT_EQ(locateGameData(game_, extension), "secret");
  // A game folder that does not exist yields no key.
  EXPECT_EQ(locateGameData(root_ + "/nowhere/", extension), "");
}

TEST_F(GameDataLocation, KeyFileOpensTheArchivesItNames) {
  writeGameFile("Game.kova", makeKeyFile("from the key file", 4, 77));
  std::string extension = ".kova";
  const std::string key = locateGameData(game_, extension);
  ArchiveWriteOptions options;
  options.keyString = "from the key file";
  writeGameFile("Data" + extension, packArchive({{"a.txt", bytesOf("opened")}}, options));
  // setArchiveExtension takes the extension without its dot, and the key read from the file opens
  // the archive packed with the same string.
  setArchiveExtension(extension.substr(1));
  setArchiveKeyString(key.c_str());
  std::vector<uint8_t> read;
  EXPECT_TRUE(readMember(game_ + "Data/a.txt", read));
  EXPECT_EQ(read, bytesOf("opened"));
}

TEST_F(GameDataLocation, ProbeResults) {
  auto headerWith = [](uint16_t version, uint32_t flags) {
    // Builds a bare 64-byte header: magic in bytes 0–1, version in byte 2, and the flags
    // little-endian in bytes 44–47.
    std::vector<uint8_t> bytes(64, 0);
    bytes[0] = 'D';
    bytes[1] = 'X';
    bytes[2] = static_cast<uint8_t>(version);
    for (int i = 0; i < 4; ++i) bytes[44 + static_cast<size_t>(i)] = static_cast<uint8_t>(flags >> (8 * i));
    return bytes;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int expected;
  };
  // Variants 0, 300 and 314 probe as 10, 11 and 12, whatever the low flag bits. An unknown variant
  // gives -3, another version 9, and no readable header -2. A freshly packed archive is variant 0.
  const Case cases[] = {
      {"variant 0", headerWith(8, 0), 10},
      {"variant 300", headerWith(8, 300u << 16 | 3), 11},
      {"variant 314", headerWith(8, 314u << 16), 12},
      {"another variant", headerWith(8, 5u << 16), -3},
      {"version 7", headerWith(7, 314u << 16), 9},
      {"version 9", headerWith(9, 0), 9},
      {"no magic", std::vector<uint8_t>(64, 'x'), -2},
      {"shorter than a header", {'D', 'X', 8, 0, 0, 0}, -2},
      {"empty file", {}, -2},
      {"a packed archive", packArchive({{"a", {1}}}, {}), 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeGameFile("Data.kova", c.bytes);
    EXPECT_EQ(probeGameArchive(game_ + "Data.kova"), c.expected);
  }
  // Only probe results that name a variant have a key string; 9 and 13 give none.
  EXPECT_EQ(variantKeyString(10), archive::kVariantKeyStrings[0]);
  EXPECT_EQ(variantKeyString(11), archive::kVariantKeyStrings[1]);
  EXPECT_EQ(variantKeyString(9), "");
  EXPECT_EQ(variantKeyString(13), "");
}

TEST_F(GameDataLocation, VariantKeyStringsHaveTheirLengths) {
  struct Case {
    int probe;
    size_t length;
  } const cases[] = {{10, 30}, {11, 40}, {12, 45}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.probe);
    const std::string key = variantKeyString(c.probe);
    EXPECT_EQ(key.size(), c.length);
    // Handed on as a zero-terminated text of at most 63 characters.
    EXPECT_LE(key.size(), archive::kMaxKeyStringBytes);
    for (char ch : key) EXPECT_TRUE(ch >= '!' && ch <= '~') << static_cast<int>(ch);
  }
  // The drawn key is the same at every start: archives were written with it.
  EXPECT_EQ(variantKeyString(12), variantKeyString(12));
}

TEST_F(GameDataLocation, AZeroByteEndsTheKeyStringAndTheExtensionStillApplies) {
  struct Case {
    const char* what;
    std::string stored;
    std::string key;
  } const cases[] = {
      {"zero inside", std::string("ab\0cd", 5), "ab"},
      {"zero first", std::string("\0key", 4), ""},
      {"zero last", std::string("key\0", 4), "key"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> file = makeKeyFile(c.stored, 2, 41);
    ASSERT_FALSE(file.empty());
    writeGameFile("Game.kova", file);
    std::string extension = ".kova";
    EXPECT_EQ(locateGameData(game_, extension), c.key);
    EXPECT_EQ(extension, ".pak");
  }
}

TEST_F(GameDataLocation, ProbeFallsBackToThePlainFolder) {
  const std::string games = root_ + "/My.Games/";
  std::filesystem::create_directories(games);
  kitForgetPathCache();
  // With neither Data.kova nor a Data folder the probe gives -1; once the folder exists it gives
  // 0.
  EXPECT_EQ(probeGameArchive(games + "Data.kova"), -1);
  std::filesystem::create_directories(games + "Data");
  kitForgetPathCache();
  EXPECT_EQ(probeGameArchive(games + "Data.kova"), 0);
  // A dot in a folder above is not the extension.
  EXPECT_EQ(probeGameArchive(games + "Data"), 0);
  // root_/My names neither a folder nor an archive, so the folder My.Games beside it is not taken
  // for it.
  EXPECT_EQ(probeGameArchive(root_ + "/My"), -1);
  // A plain file of that name is not a data folder.
  ASSERT_TRUE(writeBytesToFile(games + "Other", {}));
  kitForgetPathCache();
  EXPECT_EQ(probeGameArchive(games + "Other.kova"), -1);
}

}  // namespace
