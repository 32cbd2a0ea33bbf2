// Reading a data file in pieces (on helper threads for large files) must
// give exactly what one read followed by one unscramble gives, with the
// sum the reader's check takes, whatever the size and wherever the file
// comes up short.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "data/data_file_pieces.h"
#include "data/file_layer.h"
#include "data/scrambler.h"
#include "data_test_support.h"

namespace {

constexpr uint8_t kSeeds[3] = {0x5A, 0xC3, 0x17};
constexpr size_t kStart = 10;

// A file served from memory; it reads at offsets unless `inOrder`. A read
// that reaches [shortFrom, shortTo) stops at shortFrom although the size
// says more: a file that shrank, or a disk that fails there (reads beyond
// the bad place still work).
struct ServedBytes {
  std::string path;
  std::vector<uint8_t> bytes;
  bool inOrder = false;
  size_t shortFrom = SIZE_MAX;
  size_t shortTo = SIZE_MAX;
};
ServedBytes served;

class ServedStream final : public FileStream {
 public:
  int64_t read(void* buffer, int64_t count) override {
    const int64_t got = readAt(buffer, count, position_);
    position_ += got;
    return got;
  }
  int seek(int64_t offset, int origin) override {
    const int64_t base = origin == 0 ? 0 : origin == 1 ? position_ : size();
    position_ = std::clamp<int64_t>(base + offset, 0, size());
    return 0;
  }
  int64_t tell() const override { return position_; }
  int64_t size() const override { return static_cast<int64_t>(served.bytes.size()); }
  bool atEnd() const override { return position_ >= size(); }
  bool readsAtOffsets() const override { return !served.inOrder; }
  int64_t readAt(void* buffer, int64_t count, int64_t offset) override {
    auto end = static_cast<int64_t>(served.bytes.size());
    if (offset < static_cast<int64_t>(served.shortTo)) end = std::min(end, static_cast<int64_t>(served.shortFrom));
    const int64_t got = std::max<int64_t>(0, std::min(count, end - offset));
    if (got > 0) std::memcpy(buffer, served.bytes.data() + offset, static_cast<size_t>(got));
    return got;
  }

 private:
  int64_t position_ = 0;
};

std::unique_ptr<FileStream> serveBytes(const std::string& path) {
  return path == served.path ? std::make_unique<ServedStream>() : nullptr;
}

DataFileScrambling scrambledFromTen(const DataFileBuffer& head) {
  DataFileScrambling scrambling;
  // A file whose first byte is 'P' counts as plain here.
  if (head.byteAt(0) == 'P') return scrambling;
  scrambling.start = kStart;
  scrambling.seedCount = 3;
  std::copy(std::begin(kSeeds), std::end(kSeeds), scrambling.seeds);
  return scrambling;
}

class DataFilePiecesTest : public DataFileTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    DataFileTest::SetUp();
    setArchiveStreamOpener(serveBytes);
    setDataFileReadHelpers(GetParam());
  }
  void TearDown() override {
    setDataFileReadHelpers(-1);
    setArchiveStreamOpener(nullptr);
    served = {};
    DataFileTest::TearDown();
  }

  // Serves `size` random bytes; returns them unscrambled in one pass.
  std::vector<uint8_t> serve(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    served.path = dataPath + "pieces.dat";
    served.bytes.resize(size);
    for (uint8_t& b : served.bytes) b = static_cast<uint8_t>(random());
    if (size > 0 && served.bytes[0] == 'P') served.bytes[0] = 'Q';
    std::vector<uint8_t> plain = served.bytes;
    uint8_t checks[3] = {};
    scrambleDataFile(plain, kStart, plain.size(), 3, kSeeds, 0, checks, "");
    forgetUnscrambledRange();
    return plain;
  }

  // The reader's check of [kStart, end) passes with the right sum and
  // fails with another.
  void expectCheckOf(DataFileBuffer& in, size_t end, const std::vector<uint8_t>& plain) {
    if (end <= kStart) return;
    uint8_t right = 0;
    for (size_t i = kStart; i < end; ++i) right = static_cast<uint8_t>(right + plain[i]);
    uint8_t checks[3] = {right, 0, 0};
    CaughtMessages::get().clear();
    EXPECT_TRUE(scrambleDataFile(in.bytes, kStart, end, 0, kSeeds, 3, checks, ""));
    EXPECT_EQ(exits(), 0);
  }
  int exits() { return CaughtMessages::get().exits; }
};

TEST_P(DataFilePiecesTest, EverySizeGivesOneReadAndOneUnscramble) {
  const size_t piece = kDataFilePieceBytes;
  const size_t chunk = kDataFileChunkBytes;
  const size_t sizes[] = {0,
                          1,
                          9,
                          10,
                          11,
                          kDataFileHeadBytes,
                          piece - 1,
                          piece,
                          piece + 1,
                          chunk - 1,
                          chunk + 3,
                          2 * chunk + 640 + 7,
                          kDataFileThreadedFrom + 12345};
  for (const bool inOrder : {false, true}) {
    for (const size_t size : sizes) {
      const std::vector<uint8_t> plain = serve(size, static_cast<uint32_t>(size));
      served.inOrder = inOrder;
      DataFileBuffer in;
      in.position = 3;
      ASSERT_TRUE(loadScrambledDataFile(served.path, in, scrambledFromTen)) << size;
      ASSERT_TRUE(std::equal(in.bytes.begin(), in.bytes.end(), plain.begin(), plain.end()))
          << "size " << size << (inOrder ? " in order" : " at offsets");
      EXPECT_EQ(in.position, 0u);
      // The check sums only what was parsed, and may stop short of the end.
      expectCheckOf(in, size, plain);
      if (size > 100) {
        uint8_t checks[3] = {0, 0, 0};
        for (size_t i = kStart; i < size; ++i) checks[0] = static_cast<uint8_t>(checks[0] + plain[i]);
        ++checks[0];
        EXPECT_FALSE(scrambleDataFile(in.bytes, kStart, size, 0, kSeeds, 3, checks, "")) << size;
        EXPECT_EQ(exits(), 1) << size;
      }
    }
  }
}

TEST_P(DataFilePiecesTest, AFileThatComesUpShortKeepsWhatCameBeforeTheGap) {
  const size_t piece = kDataFilePieceBytes;
  const size_t chunk = kDataFileChunkBytes;
  const size_t size = kDataFileThreadedFrom + 3 * chunk + 100;
  for (const size_t shortFrom :
       {size_t{0}, size_t{5}, size_t{10}, size_t{700}, piece + 3, chunk, chunk + 1, 2 * chunk + 17, size - 1}) {
    for (const size_t gap : {size_t{1000}, size}) {
      const std::vector<uint8_t> plain = serve(size, 7);
      served.shortFrom = shortFrom;
      served.shortTo = shortFrom + gap;
      DataFileBuffer in;
      ASSERT_TRUE(loadScrambledDataFile(served.path, in, scrambledFromTen)) << shortFrom;
      ASSERT_EQ(in.size(), shortFrom);
      ASSERT_TRUE(std::equal(in.bytes.begin(), in.bytes.end(), plain.begin())) << shortFrom;
      expectCheckOf(in, shortFrom, plain);
    }
  }
}

TEST_P(DataFilePiecesTest, APlainFileIsLeftAsItIsAndAMissingOneRefused) {
  serve(kDataFileThreadedFrom + 5000, 3);
  served.bytes[0] = 'P';
  DataFileBuffer in;
  ASSERT_TRUE(loadScrambledDataFile(served.path, in, scrambledFromTen));
  EXPECT_TRUE(std::equal(in.bytes.begin(), in.bytes.end(), served.bytes.begin(), served.bytes.end()));
  ASSERT_TRUE(loadDataFile(served.path, in));
  EXPECT_TRUE(std::equal(in.bytes.begin(), in.bytes.end(), served.bytes.begin(), served.bytes.end()));

  DataFileBuffer untouched;
  untouched.bytes = {7};
  EXPECT_FALSE(loadScrambledDataFile(dataPath + "missing.dat", untouched, scrambledFromTen));
  EXPECT_EQ(untouched.size(), 1u);
}

TEST_P(DataFilePiecesTest, BytesAreParsedInOrderAsTheyComeAndAStoppedReadLetsGoOfTheBuffer) {
  const size_t piece = kDataFilePieceBytes;
  const size_t chunk = kDataFileChunkBytes;
  const size_t size = kDataFileThreadedFrom + 3 * chunk + 100;
  const std::vector<uint8_t> plain = serve(size, 11);
  {
    DataFileBuffer in;
    DataFileArrival arrival;
    ASSERT_TRUE(startScrambledDataFile(served.path, in, scrambledFromTen, arrival));
    ASSERT_EQ(in.size(), size);
    for (const size_t end : {size_t{1}, size_t{11}, piece - 1, piece + 1, chunk, 2 * chunk + 5, size}) {
      ASSERT_GE(arrival.waitFor(end), end);
      ASSERT_TRUE(std::equal(in.bytes.begin(), in.bytes.begin() + static_cast<std::ptrdiff_t>(end), plain.begin()))
          << end;
    }
    EXPECT_EQ(arrival.waitFor(size + 1), size);
    arrival.finish();
    ASSERT_TRUE(std::equal(in.bytes.begin(), in.bytes.end(), plain.begin(), plain.end()));
    expectCheckOf(in, size, plain);
  }
  // A file that comes short: waiting past the gap gives what came before
  // it, with the buffer cut there.
  served.shortFrom = chunk + piece + 3;
  served.shortTo = served.shortFrom + 1000;
  {
    DataFileBuffer in;
    DataFileArrival arrival;
    ASSERT_TRUE(startScrambledDataFile(served.path, in, scrambledFromTen, arrival));
    EXPECT_GE(arrival.waitFor(100), 100u);
    EXPECT_EQ(arrival.waitFor(3 * chunk), served.shortFrom);
    ASSERT_EQ(in.size(), served.shortFrom);
    EXPECT_TRUE(std::equal(in.bytes.begin(), in.bytes.end(), plain.begin()));
  }
  // A reader that gives up early: the helpers stop before the buffer goes
  // (the sanitizer runs would see a write into freed memory).
  served.shortFrom = served.shortTo = SIZE_MAX;
  for (int round = 0; round < 8; ++round) {
    DataFileBuffer in;
    DataFileArrival arrival;
    ASSERT_TRUE(startScrambledDataFile(served.path, in, scrambledFromTen, arrival));
    ASSERT_GE(arrival.waitFor(static_cast<size_t>(round) * piece), static_cast<size_t>(round) * piece);
  }
}

// With no helper and with three (which then take part of every large file).
INSTANTIATE_TEST_SUITE_P(Helpers, DataFilePiecesTest, ::testing::Values(0, 3),
                         [](const auto& info) { return "Helpers" + std::to_string(info.param); });

}  // namespace
