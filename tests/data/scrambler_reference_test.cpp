// The scrambler and checksum run in wide blocks for speed; they must give
// exactly what the plain one-byte-at-a-time definition gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "data/crt_random.h"
#include "data/format_constants.h"
#include "data/scrambler.h"

namespace {

void referenceScramble(std::vector<uint8_t>& buffer, size_t start, size_t end, int seedCount, const uint8_t* seeds) {
  CrtRandom generator;
  for (int k = 0; k < seedCount; ++k) {
    generator.seed(seeds[k]);
    const auto stride = static_cast<size_t>(format::kScrambleStrides[k]);
    for (size_t i = start; i < end; i += stride)
      buffer[i] ^= static_cast<uint8_t>(generator.next() >> format::kScrambleShift);
  }
}

// Every key generator up to the widest the processor has (a wider one
// than that falls back to the widest there is).
class ScramblerReference : public ::testing::TestWithParam<ScramblerKernel> {
 protected:
  void SetUp() override { setScramblerKernelLimit(GetParam()); }
  void TearDown() override { setScramblerKernelLimit(ScramblerKernel::avx512); }
};

TEST_P(ScramblerReference, MatchesTheByteByByteDefinition) {
  std::mt19937 random(12345);
  for (int round = 0; round < 200; ++round) {
    const size_t size = random() % (round < 150 ? 300 : 70000);
    std::vector<uint8_t> buffer(size);
    for (uint8_t& b : buffer) b = static_cast<uint8_t>(random());
    const size_t start = size ? random() % (size + 1) : 0;
    const size_t end = start + (size > start ? random() % (size - start + 1) : 0);
    const int seedCount = 1 + static_cast<int>(random() % 3);
    uint8_t seeds[3] = {static_cast<uint8_t>(1 + random() % 255), static_cast<uint8_t>(random()),
                        static_cast<uint8_t>(random())};

    std::vector<uint8_t> expected = buffer;
    referenceScramble(expected, start, end, seedCount, seeds);
    ASSERT_TRUE(scrambleDataFile(buffer, start, end, seedCount, seeds, 0, nullptr, "")) << round;
    ASSERT_EQ(buffer, expected) << "round " << round << " size " << size << " [" << start << "," << end << ")";

    uint8_t sum = 0;
    for (size_t i = start; i < end; ++i) sum = static_cast<uint8_t>(sum + buffer[i]);
    ASSERT_EQ(dataChecksum(buffer, start, end), sum) << round;
  }
}

// Ranges of several megabytes are split into parts that each start their
// streams part-way; the parts, the rest after them and both sums must
// still give the definition's bytes.
TEST_P(ScramblerReference, LongRangesInPartsMatchTheDefinition) {
  std::mt19937 random(2024);
  for (const size_t size : {size_t{4} << 20, (size_t{9} << 20) + 7777}) {
    std::vector<uint8_t> buffer(size);
    for (uint8_t& b : buffer) b = static_cast<uint8_t>(random());
    const uint8_t seeds[3] = {0x5A, 0xC3, 0x17};
    const size_t start = 10 + random() % 100;
    std::vector<uint8_t> expected = buffer;
    referenceScramble(expected, start, size, 3, seeds);
    uint8_t sumBefore = 0;
    for (size_t i = start; i < size; ++i) sumBefore = static_cast<uint8_t>(sumBefore + buffer[i]);
    uint8_t checks[3] = {};
    ASSERT_TRUE(scrambleDataFile(buffer, start, size, 3, seeds, -1, checks, ""));
    EXPECT_EQ(checks[0], sumBefore) << size;
    ASSERT_TRUE(buffer == expected) << size;
  }
}

// A range unscrambled piece by piece, the pieces in any order, gives the
// bytes of one pass, and the pieces' sums add up to the range's sum. Every
// split point of a short range (each place within the cycle of the
// strides and across the wide units), then long ranges cut at random.
TEST_P(ScramblerReference, PiecesInAnyOrderMatchOnePass) {
  std::mt19937 random(99);
  const uint8_t seeds[3] = {0x5A, 0xC3, 0x17};
  std::vector<uint8_t> buffer(3000);
  for (uint8_t& b : buffer) b = static_cast<uint8_t>(random());
  const size_t rangeStart = 10;
  for (int seedCount = 1; seedCount <= 3; ++seedCount) {
    std::vector<uint8_t> expected = buffer;
    referenceScramble(expected, rangeStart, expected.size(), seedCount, seeds);
    const uint8_t wholeSum = dataChecksum(expected, rangeStart, expected.size());
    for (size_t split = 0; split <= buffer.size(); ++split) {
      std::vector<uint8_t> pieces = buffer;
      const uint8_t second = unscramblePiece(pieces, rangeStart, split, pieces.size(), seedCount, seeds);
      const uint8_t first = unscramblePiece(pieces, rangeStart, 0, split, seedCount, seeds);
      ASSERT_TRUE(pieces == expected) << "streams " << seedCount << " split " << split;
      ASSERT_EQ(static_cast<uint8_t>(first + second), wholeSum) << "streams " << seedCount << " split " << split;
    }
  }
  for (const size_t size : {size_t{70000}, (size_t{5} << 20) + 333}) {
    std::vector<uint8_t> bytes(size);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
    std::vector<uint8_t> expected = bytes;
    referenceScramble(expected, rangeStart, size, 3, seeds);
    std::vector<size_t> cuts = {0, size};
    for (int i = 0; i < 12; ++i) cuts.push_back(random() % size);
    std::sort(cuts.begin(), cuts.end());
    std::vector<size_t> order(cuts.size() - 1);
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), random);
    uint8_t sum = 0;
    for (const size_t piece : order)
      sum = static_cast<uint8_t>(sum + unscramblePiece(bytes, rangeStart, cuts[piece], cuts[piece + 1], 3, seeds));
    ASSERT_TRUE(bytes == expected) << size;
    EXPECT_EQ(sum, dataChecksum(expected, rangeStart, size)) << size;
  }
  // A piece past the buffer's end is clipped to it.
  std::vector<uint8_t> small(100, 1);
  std::vector<uint8_t> expected = small;
  referenceScramble(expected, rangeStart, small.size(), 3, seeds);
  unscramblePiece(small, rangeStart, 0, 1000, 3, seeds);
  EXPECT_EQ(small, expected);
}

int exitCalls = 0;
void countExit(int) { ++exitCalls; }

// Readers unscramble to the end of the file, parse, then check the bytes
// up to where parsing stopped; the check takes its sum from the unscramble.
TEST_P(ScramblerReference, CheckAfterUnscrambleSumsOnlyTheParsedBytes) {
  std::mt19937 random(777);
  setDataFileExitHook(countExit);
  for (int round = 0; round < 40; ++round) {
    const size_t size = 20 + random() % 30000;
    std::vector<uint8_t> buffer(size);
    for (uint8_t& b : buffer) b = static_cast<uint8_t>(random());
    const uint8_t seeds[3] = {static_cast<uint8_t>(1 + random() % 255), static_cast<uint8_t>(random()),
                              static_cast<uint8_t>(random())};
    const size_t parsedEnd = 10 + random() % (size - 9);
    std::vector<uint8_t> plain = buffer;
    referenceScramble(plain, 10, size, 3, seeds);
    uint8_t sum = 0;
    for (size_t i = 10; i < parsedEnd; ++i) sum = static_cast<uint8_t>(sum + plain[i]);

    for (const bool damaged : {false, true}) {
      std::vector<uint8_t> copy = buffer;
      ASSERT_TRUE(scrambleDataFile(copy, 10, size, 3, seeds, 0, nullptr, ""));
      uint8_t checks[3] = {static_cast<uint8_t>(sum + (damaged ? 1 : 0)), 0, 0};
      exitCalls = 0;
      EXPECT_EQ(scrambleDataFile(copy, 10, parsedEnd, 0, seeds, 3, checks, ""), !damaged) << round;
      EXPECT_EQ(exitCalls, damaged ? 1 : 0) << round;
    }
  }
  // A buffer changed in between is summed afresh: only the very next call
  // may use the kept sum, and another load forgets it.
  std::vector<uint8_t> bytes(5000, 7);
  const uint8_t seeds[3] = {3, 4, 5};
  ASSERT_TRUE(scrambleDataFile(bytes, 10, bytes.size(), 3, seeds, 0, nullptr, ""));
  forgetUnscrambledRange();
  bytes[20] = static_cast<uint8_t>(bytes[20] + 1);
  uint8_t checks[3] = {dataChecksum(bytes, 10, 4000), 0, 0};
  exitCalls = 0;
  EXPECT_TRUE(scrambleDataFile(bytes, 10, 4000, 0, seeds, 3, checks, ""));
  EXPECT_EQ(exitCalls, 0);
  setDataFileExitHook(nullptr);
}

// A write sums the plain bytes and scrambles them in the same pass.
TEST_P(ScramblerReference, WritingSumsThePlainBytes) {
  std::vector<uint8_t> bytes(12345);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
  const uint8_t seeds[3] = {9, 0, 200};
  std::vector<uint8_t> expected = bytes;
  referenceScramble(expected, 4, bytes.size(), 3, seeds);
  uint8_t checks[3] = {};
  ASSERT_TRUE(scrambleDataFile(bytes, 4, bytes.size(), 3, seeds, -1, checks, ""));
  EXPECT_EQ(bytes, expected);
  std::vector<uint8_t> plain = bytes;
  referenceScramble(plain, 4, bytes.size(), 3, seeds);
  EXPECT_EQ(checks[0], dataChecksum(plain, 4, plain.size()));
}

INSTANTIATE_TEST_SUITE_P(KeyGenerators, ScramblerReference,
                         ::testing::Values(ScramblerKernel::portable, ScramblerKernel::avx2, ScramblerKernel::avx512),
                         [](const auto& info) {
                           switch (info.param) {
                             case ScramblerKernel::portable: return "Portable";
                             case ScramblerKernel::avx2: return "Avx2";
                             default: return "Avx512";
                           }
                         });

}  // namespace
