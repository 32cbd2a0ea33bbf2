// The scrambler and checksum run in wide blocks for speed; they must give
// exactly what the plain one-byte-at-a-time definition gives.
#include <gtest/gtest.h>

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

TEST(ScramblerReference, MatchesTheByteByByteDefinition) {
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

}  // namespace
