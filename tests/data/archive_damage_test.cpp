// Damaged archives end in refusals: every truncation, flipped bytes, folder
// cycles, self-references and oversized counts. Run under the sanitizers,
// these also show that nothing is read or written outside its buffer.

#include "archive_test_support.h"
#include "data/archive_codecs.h"
#include "data/archive_constants.h"
#include "data/archive_format.h"
#include "i18n/language.h"
#include "memory_growth.h"

namespace {

std::vector<ArchiveInputFile> smallGame() {
  std::vector<uint8_t> text;
  for (int i = 0; i < 40; ++i) text.insert(text.end(), {'M', 'a', 'p', ' ', static_cast<uint8_t>('0' + i % 10)});
  return {
      {"Game.dat", text, ArchiveEncoding::Stored},
      {"Map/A.mps", text, ArchiveEncoding::Lz},
      {"Map/B.mps", text, ArchiveEncoding::Huffman},
      {"Map/Sub/C.txt", text, ArchiveEncoding::LzHuffman},
  };
}

// Opens an image in memory and reads every member; returns whether the
// archive opened. Members of an opened archive may fail or read other bytes
// (nothing checks their contents), but never crash.
bool openAndReadAll(const std::vector<uint8_t>& image) {
  const int index = openArchiveFromMemory("damaged", image);
  if (index < 0) return false;
  for (const char* path : {"Game.dat", "Map/A.mps", "Map/B.mps", "Map/Sub/C.txt"}) {
    std::unique_ptr<ArchiveMemberStream> stream = openArchiveStream(index, path);
    if (!stream) continue;
    char buffer[64];
    while (stream->read(buffer, sizeof buffer) > 0) {
    }
  }
  dropArchiveReference(index);
  closeArchiveLayer();
  return true;
}

class ArchiveDamage : public ArchiveFolderTest {};

TEST_F(ArchiveDamage, EveryTruncationIsRefused) {
  for (bool storeTable : {false, true}) {
    ArchiveWriteOptions options;
    options.storeTable = storeTable;
    options.keyString = "cut";
    setArchiveKeyString("cut");
    const std::vector<uint8_t> whole = packArchive(smallGame(), options);
    ASSERT_TRUE(openAndReadAll(whole));
    for (size_t length = 0; length < whole.size(); ++length) {
      SCOPED_TRACE(std::to_string(length) + (storeTable ? " stored table" : " coded table"));
      const std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(length));
      EXPECT_FALSE(openAndReadAll(cut));
      // The same through the file and through a preload, at the edges of
      // the header and the table and at a stride in between.
      if (length > 80 && length + 80 < whole.size() && length % 16 != 0) continue;
      writeGameFile("Data.kova", cut);
      EXPECT_LT(openArchive(game_ + "Data.kova"), 0);
      EXPECT_EQ(preloadArchive(game_ + "Data.kova"), -1);
      closeArchiveLayer();
    }
  }
  EXPECT_FALSE(capturedArchiveReports().empty());
}

TEST_F(ArchiveDamage, FlippedBytesNeverCrash) {
  for (bool storeTable : {false, true}) {
    ArchiveWriteOptions options;
    options.storeTable = storeTable;
    options.noKey = storeTable;  // a plain table lets flips reach every field
    const std::vector<uint8_t> whole = packArchive(smallGame(), options);
    for (size_t i = 0; i < whole.size(); ++i) {
      for (uint8_t flip : {uint8_t{0xFF}, uint8_t{0x01}}) {
        std::vector<uint8_t> damaged = whole;
        damaged[i] ^= flip;
        openAndReadAll(damaged);
      }
    }
  }
}

TEST_F(ArchiveDamage, RefusalIsReportedInTheGamesLanguage) {
  struct Case {
    int language;
    std::string expected;
  } const cases[] = {
      {0, "アーカイブ「" + game_ + "Data.kova」を読み込めません：アーカイブとしては短すぎるファイルです"},
      {1, "The archive \"" + game_ + "Data.kova\" cannot be read: the file is too short to be an archive."},
  };
  const int languageBefore = currentLanguage;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    currentLanguage = c.language;
    capturedArchiveReports().clear();
    writeGameFile("Data.kova", std::vector<uint8_t>(20, 'D'));
    EXPECT_LT(openArchive(game_ + "Data.kova"), 0);
    ASSERT_EQ(capturedArchiveReports().size(), 1u);
    EXPECT_EQ(capturedArchiveReports()[0], c.expected);
    closeArchiveLayer();
  }
  currentLanguage = languageBefore;
}

TEST_F(ArchiveDamage, MembersWhoseDataLiesOutsideAreRefused) {
  ArchiveWriteOptions options;
  options.storeTable = true;
  options.noKey = true;
  std::vector<uint8_t> image = packArchive(smallGame(), options);
  ArchiveHeader header;
  ASSERT_TRUE(parseArchiveHeader(image, header));
  // Move the data area so every member's data runs past the end.
  header.dataAreaOffset = image.size() - 10;
  const auto headerBytes = serialiseArchiveHeader(header);
  std::copy(headerBytes.begin(), headerBytes.end(), image.begin());
  const int index = openArchiveFromMemory("outside", image);
  ASSERT_GE(index, 0);
  EXPECT_FALSE(openArchiveStream(index, "Game.dat"));
  EXPECT_FALSE(openArchiveStream(index, "Map/Sub/C.txt"));
  EXPECT_NE(lastArchiveRefusal().find("outside"), std::string::npos);
  dropArchiveReference(index);
}

// Patches the plain table block of an archive written with a stored table
// and no key.
class TablePatch {
 public:
  explicit TablePatch(std::vector<uint8_t> image) : image_(std::move(image)) {
    EXPECT_TRUE(parseArchiveHeader(image_, header_));
  }
  uint8_t* fileEntry(uint64_t offset) {
    return image_.data() + header_.tableOffset + header_.fileTableOffset + offset;
  }
  uint8_t* directory(uint64_t offset) {
    return image_.data() + header_.tableOffset + header_.directoryTableOffset + offset;
  }
  static void setU64(uint8_t* at, uint64_t value) {
    for (int i = 0; i < 8; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
  }
  static uint64_t getU64(const uint8_t* at) {
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = value << 8 | at[i];
    return value;
  }
  // The file entry of the root folder's entry number `index`.
  uint8_t* rootEntry(uint64_t index) { return fileEntry(getU64(directory(0) + 24) + index * 72); }
  const std::vector<uint8_t>& image() const { return image_; }

 private:
  std::vector<uint8_t> image_;
  ArchiveHeader header_;
};

TEST_F(ArchiveDamage, FolderCyclesAndOversizedCountsAreRefused) {
  ArchiveWriteOptions options;
  options.storeTable = true;
  options.noKey = true;
  // Root: Game.dat (entry 0), Map (entry 1); Map: A.mps, B.mps, Sub.
  const std::vector<uint8_t> whole = packArchive(smallGame(), options);
  {
    TablePatch patch(whole);
    ASSERT_EQ(TablePatch::getU64(patch.rootEntry(1) + 8) & 0x10, 0x10u);
  }
  struct Case {
    const char* what;
    void (*apply)(TablePatch&);
    const char* reason;
  };
  const Case cases[] = {
      {"a folder entry leading back to the root",
       [](TablePatch& p) { TablePatch::setU64(p.rootEntry(1) + 40, 0); }, "cycle"},
      {"a folder listing its own entry",
       [](TablePatch& p) {
         const uint64_t map = TablePatch::getU64(p.rootEntry(1) + 40);
         // Map's entries start at the root's Map entry: Map, then ...
         TablePatch::setU64(p.directory(map) + 24, TablePatch::getU64(p.directory(0) + 24) + 72);
       },
       "cycle"},
      {"a parent chain that loops",
       [](TablePatch& p) {
         const uint64_t map = TablePatch::getU64(p.rootEntry(1) + 40);
         TablePatch::setU64(p.directory(map) + 8, map);
       },
       "parents"},
      {"an oversized entry count",
       [](TablePatch& p) { TablePatch::setU64(p.directory(0) + 16, uint64_t{1} << 40); }, "more entries"},
      {"a count that wraps the entry offsets",
       [](TablePatch& p) { TablePatch::setU64(p.directory(0) + 16, ~uint64_t{0} / 72 + 2); }, "more entries"},
      {"a first entry far outside",
       [](TablePatch& p) { TablePatch::setU64(p.directory(0) + 24, ~uint64_t{0} - 10); }, "outside"},
      {"a folder record outside the block",
       [](TablePatch& p) { TablePatch::setU64(p.rootEntry(1) + 40, uint64_t{1} << 50); }, "outside"},
      {"a name outside the block",
       [](TablePatch& p) { TablePatch::setU64(p.rootEntry(0), uint64_t{1} << 33); }, "outside"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TablePatch patch(whole);
    c.apply(patch);
    EXPECT_EQ(openArchiveFromMemory("patched", patch.image()), -1);
    EXPECT_NE(lastArchiveRefusal().find(c.reason), std::string::npos) << lastArchiveRefusal();
    closeArchiveLayer();
  }
}

// A Huffman stream that claims `decodedSize` bytes and holds a few code
// bytes: its header, most significant bit first (n - 1 in 6 bits, then the
// size in n bits, the same for the coded size, then the 256 weights, all 1),
// then 16 bytes of code.
std::vector<uint8_t> huffmanClaim(uint64_t decodedSize) {
  std::vector<uint8_t> out;
  int bits = 0;
  auto put = [&](uint64_t value, int count) {
    for (int i = count - 1; i >= 0; --i, ++bits) {
      if (bits % 8 == 0) out.push_back(0);
      if ((value >> i) & 1u) out.back() |= static_cast<uint8_t>(0x80 >> (bits % 8));
    }
  };
  put(63, 6);
  put(decodedSize, 64);
  put(63, 6);
  put(16, 64);
  for (int value = 0; value < 256; ++value) {
    put(0, 3);  // a 2-bit magnitude
    put(0, 1);  // added
    put(value == 0 ? 1 : 0, 2);
  }
  out.insert(out.end(), 16, 0x55);
  return out;
}

// One member claiming 1 GiB in a file of a few hundred bytes, LZ- or
// Huffman-coded: refused by what its stored bytes can give, on every open,
// before anything is allocated for the claim.
TEST_F(ArchiveDamage, MembersClaimingMoreThanTheirBytesCanHoldAreRefusedBeforeAllocating) {
  constexpr uint64_t kGiB = uint64_t{1} << 30;
  std::vector<uint8_t> content(260);
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<uint8_t>(i * 7);
  ArchiveWriteOptions options;
  options.storeTable = true;
  options.noKey = true;
  struct Case {
    const char* what;
    ArchiveEncoding encoding;
  } const cases[] = {{"LZ", ArchiveEncoding::Lz}, {"Huffman", ArchiveEncoding::Stored}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TablePatch patch(packArchive({{"Big.bin", content, c.encoding}}, options));
    uint8_t* entry = patch.rootEntry(0);
    const uint64_t dataOffset = TablePatch::getU64(entry + 40);
    TablePatch::setU64(entry + 48, kGiB);
    const std::vector<uint8_t> claim = huffmanClaim(kGiB);
    ASSERT_LE(claim.size(), content.size());
    if (c.encoding == ArchiveEncoding::Stored) TablePatch::setU64(entry + 64, claim.size());  // now Huffman-coded
    std::vector<uint8_t> image = patch.image();
    ArchiveHeader header;
    ASSERT_TRUE(parseArchiveHeader(image, header));
    uint8_t* data = image.data() + header.dataAreaOffset + dataOffset;
    if (c.encoding == ArchiveEncoding::Lz) {
      for (int i = 0; i < 4; ++i) data[i] = static_cast<uint8_t>(kGiB >> (8 * i));  // the LZ header agrees
    } else {
      std::copy(claim.begin(), claim.end(), data);
    }
    ASSERT_LT(image.size(), 1024u);
    writeGameFile("Data.kova", image);
    const std::string path = game_ + "Data/Big.bin";
    for (int open = 0; open < 2; ++open) {
      EXPECT_FALSE(openArchiveMember(path));
      EXPECT_NE(lastArchiveRefusal().find("larger than any member can be"), std::string::npos)
          << lastArchiveRefusal();
    }
    EXPECT_LT(peakMemoryGrowth([&] { openArchiveMember(path); }), kRefusalMemoryLimit);
    closeArchiveLayer();
  }
}

// A coded table block of a few hundred bytes whose streams claim 256 MiB
// of table or 512 MiB of LZ stream.
TEST_F(ArchiveDamage, TableBlocksClaimingMoreThanTheirBytesCanHoldAreRefusedBeforeAllocating) {
  constexpr uint32_t kTableClaim = uint32_t{256} << 20;
  ArchiveWriteOptions options;
  options.noKey = true;
  const std::vector<uint8_t> whole = packArchive(smallGame(), options);
  ArchiveHeader header;
  ASSERT_TRUE(parseArchiveHeader(whole, header));
  const std::span<const uint8_t> stored = std::span(whole).subspan(header.tableOffset);
  std::vector<uint8_t> lz(static_cast<size_t>(huffmanDecodedSize(stored)));
  ASSERT_TRUE(huffmanDecode(stored, lz));

  std::vector<uint8_t> lzClaim = lz;
  for (int i = 0; i < 4; ++i) lzClaim[static_cast<size_t>(i)] = static_cast<uint8_t>(kTableClaim >> (8 * i));
  struct Case {
    const char* what;
    std::vector<uint8_t> storedTable;
  } const cases[] = {
      {"the LZ stream claims 256 MiB", huffmanEncode(lzClaim)},
      {"the Huffman stream claims 512 MiB", huffmanClaim(uint64_t{2} * kTableClaim)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ArchiveHeader claimed = header;
    claimed.tableSize = kTableClaim;
    std::vector<uint8_t> image(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(header.tableOffset));
    const auto headerBytes = serialiseArchiveHeader(claimed);
    std::copy(headerBytes.begin(), headerBytes.end(), image.begin());
    image.insert(image.end(), c.storedTable.begin(), c.storedTable.end());
    ASSERT_LT(image.size(), 4096u);
    EXPECT_EQ(openArchiveFromMemory("claims", image), -1);
    EXPECT_NE(lastArchiveRefusal().find("table block is damaged"), std::string::npos)
        << lastArchiveRefusal();
    EXPECT_LT(peakMemoryGrowth([&] { openArchiveFromMemory("claims", image); }), kRefusalMemoryLimit);
  }
}

TEST_F(ArchiveDamage, HugeTableSizeIsRefusedBeforeAllocating) {
  std::vector<uint8_t> image = packArchive(smallGame(), {});
  ArchiveHeader header;
  ASSERT_TRUE(parseArchiveHeader(image, header));
  header.tableSize = 0xFFFFFFFFu;
  const auto bytes = serialiseArchiveHeader(header);
  std::copy(bytes.begin(), bytes.end(), image.begin());
  EXPECT_EQ(openArchiveFromMemory("huge", image), -1);
}

}  // namespace
