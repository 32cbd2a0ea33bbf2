/*
 * Tests the tile-set loader against files put at BasicData/TileSetData.dat: hand-made byte files
 * for the oldest layout and for damage, and buildTileSetFile output for the rest. Each test writes
 * a file through put, calls loadTileSets on a list and checks the list, the returned 1 or 0,
 * tileSetFileVersion and the boxes, exits or silence the fixture recorded. Old versions must come
 * back in the current shape: 32 image names, with zeros inserted into the tag and attribute lists.
 */
#include <gtest/gtest.h>

#include "builder/tile_set_writer.h"
#include "data/tile_sets.h"
#include "data_test_support.h"

namespace {

class TileSetsTest : public DataFileTest {
 protected:
  void put(const std::vector<uint8_t>& file) { putDataFile("BasicData/TileSetData.dat", file); }
};

// Ten fixed bytes, then the version byte, so f[10] of any file built on it is the version; 0xCF
// reads back as version 1 and 0xD0 as version 2.
std::vector<uint8_t> tileHeader(uint8_t version) {
  std::vector<uint8_t> f = {0x00, 'K', 0x00, 0x00, 'O', 'V', 'U', 'A', 'M', 0x00};
  f.push_back(version);
  return f;
}

// Version 1, made by hand: 8 images, 40 tags and 40 attribute bytes.
std::vector<uint8_t> versionOneFile(uint8_t marker = 0xFF) {
  // After the header come the record count, the name, the eight image names, a record marker, the
  // counted tags, one skipped byte, the counted attributes and a closing 0xCF.
  std::vector<uint8_t> f = tileHeader(0xCF);
  le32(f, 1);
  str(f, "Old");
  for (int i = 0; i < 8; ++i) str(f, "img" + std::to_string(i));
  f.push_back(marker);
  le32(f, 40);
  for (uint8_t i = 0; i < 40; ++i) f.push_back(i);
  f.push_back(0x00);                                  // skipped
  le32(f, 40);
  for (uint8_t i = 0; i < 40; ++i) f.push_back(i == 8 ? 0x10 : i == 9 ? 0x05 : 0x01);
  f.push_back(0xCF);
  return f;
}

TEST_F(TileSetsTest, VersionOneRecordIsUpgradedToTheCurrentShape) {
  put(versionOneFile());
  std::vector<TileSet> list(1);
  ASSERT_EQ(loadTileSets(list), 1);
  EXPECT_TRUE(quiet());
  EXPECT_EQ(tileSetFileVersion, 1);
  ASSERT_EQ(list.size(), 1u);
  const TileSet& t = list[0];
  EXPECT_EQ(t.name, "Old");
  EXPECT_EQ(t.imageNames[7], "img7");
  EXPECT_EQ(t.imageNames[8], "");
  EXPECT_EQ(t.imageNames.size(), 32u);
  ASSERT_EQ(t.tileTags.size(), 64u);
  ASSERT_EQ(t.tileAttributes.size(), 64u);
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(t.tileTags[i], i);
  for (size_t i = 8; i < 32; ++i) {
    EXPECT_EQ(t.tileTags[i], 0) << i;
    EXPECT_EQ(t.tileAttributes[i], 0) << i;
  }
  // The 24 inserted zeros fill 8..31, so stored tag k from 8 up lands at k + 24: stored 8 at 32,
  // stored 39 at 63.
  for (size_t i = 32; i < 64; ++i) EXPECT_EQ(t.tileTags[i], i - 24);
  // The stored 0x10 comes back as 0x210, while 0x05 and 0x01 stay as written.
  EXPECT_EQ(t.tileAttributes[32], 0x210);
  EXPECT_EQ(t.tileAttributes[33], 0x05);
  EXPECT_EQ(t.tileAttributes[34], 0x01);
}

TEST_F(TileSetsTest, OlderVersionsInsertOnlyWhatTheyLack) {
  struct Case {
    int version;
    size_t storedImages;
    int32_t attribute, wantAttribute;
  } const cases[] = {{2, 8, 0x100, 0x300}, {3, 16, 0x100, 0x100}, {4, 32, 0x110, 0x110}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    TileSet written;
    written.name = "v" + std::to_string(c.version);
    for (size_t i = 0; i < 32; ++i) written.imageNames[i] = "image" + std::to_string(i);
    written.tileTags.assign(48, 7);
    written.tileAttributes.assign(48, c.attribute);
    TileSetFileOptions options;
    options.version = c.version;
    put(buildTileSetFile({written}, options));
    std::vector<TileSet> list;
    ASSERT_EQ(loadTileSets(list), 1);
    const TileSet& t = list[0];
    EXPECT_EQ(t.imageNames[c.storedImages - 1], "image" + std::to_string(c.storedImages - 1));
    if (c.storedImages < 32) {
      EXPECT_EQ(t.imageNames[c.storedImages], "");
    }
    // Tags inserted on upgrade are 24 below version 3, 16 at version 3 and none at 4, so 48
    // written tags read back as 72, 64 or 48.
    size_t inserted = c.version < 3 ? 24 : c.version < 4 ? 16 : 0;
    EXPECT_EQ(t.tileTags.size(), 48 + inserted);
    EXPECT_EQ(t.tileAttributes.back(), c.wantAttribute);
    if (inserted) {
      // Index 16 falls among the inserted zeros for both version 2 and version 3, since every
      // written attribute is nonzero.
      EXPECT_EQ(t.tileAttributes[16], 0);
    }
  }
}

TEST_F(TileSetsTest, RichListRoundTripsInEveryForm) {
  std::vector<TileSet> written(3);
  for (size_t n = 0; n < written.size(); ++n) {
    written[n].name = "タイル" + std::to_string(n);
    for (size_t i = 0; i < 32; ++i) written[n].imageNames[i] = "MapChip/画像" + std::to_string(n * 100 + i) + ".png";
    written[n].tileTags.assign(32 + 64, static_cast<uint8_t>(n + 1));
    written[n].tileAttributes.assign(32 + 64, static_cast<int32_t>(0x12345 * (n + 1)));
    // A negative attribute checks that values keep their sign in every form.
    written[n].tileAttributes[5] = -1;
  }
  // All four pairings of scrambled and utf8 output must read back equal to what was written,
  // Japanese names included.
  for (bool scrambled : {false, true}) {
    for (bool utf8 : {true, false}) {
      SCOPED_TRACE(testing::Message() << "scrambled " << scrambled << " utf8 " << utf8);
      TileSetFileOptions options;
      options.scrambled = scrambled;
      options.utf8 = utf8;
      put(buildTileSetFile(written, options));
      std::vector<TileSet> list(5);  // a longer list ends as long as the file's
      ASSERT_EQ(loadTileSets(list), 1);
      EXPECT_TRUE(quiet());
      EXPECT_EQ(list, written);
    }
  }
}

TEST_F(TileSetsTest, WrongTrailerKeepsTheRecordsAndFails) {
  TileSet written;
  written.name = "kept";
  TileSetFileOptions options;
  options.trailer = 0xD2;
  put(buildTileSetFile({written}, options));
  std::vector<TileSet> list(4);
  // The trailer is checked only after the records are read, so the list already holds the file's
  // one record when the load returns 0 with one box.
  EXPECT_EQ(loadTileSets(list), 0);
  EXPECT_EQ(boxes().size(), 1u);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].name, "kept");
}

TEST_F(TileSetsTest, RecordMarkerDamageIsShownAndReadingGoesOn) {
  // 0xFE in place of the record marker gives one box, yet the record still loads and the result is
  // 1.
  put(versionOneFile(0xFE));
  std::vector<TileSet> list;
  EXPECT_EQ(loadTileSets(list), 1);
  EXPECT_EQ(boxes().size(), 1u);
  EXPECT_EQ(list.at(0).name, "Old");
}

TEST_F(TileSetsTest, MissingFileOrUnknownVersionLeavesTheListSilently) {
  std::vector<TileSet> list(2);
  list[1].name = "untouched";
  // With no file put yet, the load returns 0 and shows nothing.
  EXPECT_EQ(loadTileSets(list), 0);
  std::vector<uint8_t> f = versionOneFile();
  // Byte 10 is the version, and 0xD3 is not one the loader knows, so it stops without a box and
  // leaves the list as it was.
  f[10] = 0xD3;
  put(f);
  EXPECT_EQ(loadTileSets(list), 0);
  EXPECT_TRUE(quiet());
  EXPECT_EQ(list[1].name, "untouched");
}

TEST_F(TileSetsTest, ShortOldListsArePaddedBeforeTheInsertion) {
  // Three stored tags and no attributes still come back as 32 entries each, with the stored 7 at
  // index 2, so the padding comes before the 24 zeros are inserted.
  std::vector<uint8_t> f = tileHeader(0xD0);  // version 2
  le32(f, 1);
  for (int i = 0; i < 9; ++i) str(f, "");
  f.push_back(0xFF);
  le32(f, 3);
  bytes(f, {5, 6, 7});
  f.push_back(0);
  le32(f, 0);
  f.push_back(0xCF);
  put(f);
  std::vector<TileSet> list;
  ASSERT_EQ(loadTileSets(list), 1);
  EXPECT_EQ(list[0].tileTags.size(), 32u);
  EXPECT_EQ(list[0].tileTags[2], 7);
  EXPECT_EQ(list[0].tileAttributes.size(), 32u);
}

TEST_F(TileSetsTest, DamagedFilesAreRefusedWithoutTouchingTheList) {
  std::vector<uint8_t> hugeCount = tileHeader(0xD2);
  // A record count of 0x7FFFFFFF with no records behind it.
  le32(hugeCount, 0x7FFFFFFF);
  hugeCount.push_back(0xCF);
  std::vector<uint8_t> truncated = versionOneFile();
  truncated.erase(truncated.end() - 10, truncated.end());
  for (const auto& f : {hugeCount, truncated}) {
    // Cleared each round, so the box count belongs to that file alone.
    CaughtMessages::get().clear();
    put(f);
    std::vector<TileSet> list(2);
    EXPECT_EQ(loadTileSets(list), 0);
    EXPECT_EQ(boxes().size(), 1u);
    EXPECT_EQ(list.size(), 2u);
  }
}

TEST_F(TileSetsTest, ChecksumMismatchEndsTheRun) {
  TileSetFileOptions options;
  options.scrambled = true;
  std::vector<uint8_t> f = buildTileSetFile({TileSet{}}, options);
  // One flipped bit in a scrambled file makes the load end the run, which exits() counts once.
  f[2] ^= 0x01;
  put(f);
  std::vector<TileSet> list;
  EXPECT_EQ(loadTileSets(list), 0);
  EXPECT_EQ(exits(), 1);
}

TEST(TileSetRecordTest, NewTileSetAndList) {
  TileSet t;
  // A fresh record has 32 tags numbered 0..31 and 32 zero attributes, and initTileSetList cuts the
  // list to one record.
  ASSERT_EQ(t.tileTags.size(), 32u);
  EXPECT_EQ(t.tileTags[31], 31);
  EXPECT_EQ(t.tileAttributes, std::vector<int32_t>(32, 0));
  std::vector<TileSet> list(3);
  initTileSetList(list);
  EXPECT_EQ(list.size(), 1u);
}

}  // namespace
