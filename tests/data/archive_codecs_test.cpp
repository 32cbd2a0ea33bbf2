// The LZ and Huffman streams of ".kova" archive members: hand-built streams
// decode to known bytes, damage is refused, and the builder's encoders
// round-trip through the decoders.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "builder/archive_writer.h"
#include "data/archive_codecs.h"
#include "data_test_support.h"

namespace {

// Damaged headers may claim any size: the tests do not allocate beyond this.
constexpr int64_t kLargestTestOutput = int64_t{1} << 24;

std::vector<uint8_t> decodeLz(const std::vector<uint8_t>& stream, bool& ok) {
  int64_t size = lzDecodedSize(stream);
  if (size > kLargestTestOutput) size = -1;
  std::vector<uint8_t> out(size < 0 ? 0 : static_cast<size_t>(size));
  ok = size >= 0 && lzDecode(stream, out);
  return out;
}

std::vector<uint8_t> decodeHuffman(const std::vector<uint8_t>& stream, bool& ok) {
  int64_t size = huffmanDecodedSize(stream);
  if (size > kLargestTestOutput) size = -1;
  std::vector<uint8_t> out(size < 0 ? 0 : static_cast<size_t>(size));
  ok = size >= 0 && huffmanDecode(stream, out);
  return out;
}

struct LzCase {
  const char* what;
  std::vector<uint8_t> stream;
  std::string expected;
};

TEST(ArchiveLzDecode, HandBuiltStreamsGiveKnownBytes) {
  const std::vector<LzCase> cases = {
      {"copy longer than its distance",
       {
           10, 0, 0, 0,       // decoded size 10
           16, 0, 0, 0,       // stream size 16, header included
           0xF0,              // escape byte
           'A', 'B', 'C',     // literals
           0xF0, 0x10, 0x02,  // escape, form 0x10: length field 2 (+4 = 6), 1 distance byte; v = 2 (distance 3)
           'X',
       },
       "ABCABCABCX"},
      {"code byte above the escape, E E, distance 1",
       {
           12, 0, 0, 0,       // decoded size 12
           15, 0, 0, 0,       // stream size 15
           0x05,              // escape byte
           'Z',
           0x05, 0x31, 0x00,  // 0x31 > escape: form 0x30 = length field 6 (+4 = 10), distance 1
           0x05, 0x05,        // E E: one literal escape byte
       },
       std::string(11, 'Z') + "\x05"},
      {"length with its extra byte",
       {
           45, 0, 0, 0,             // decoded size 45
           14, 0, 0, 0,             // stream size 14
           0xF0,                    // escape byte
           'a',
           0xF0, 0x44, 0x01, 0x00,  // form 0x44: length field 8 + (1 << 5) = 40 (+4 = 44), distance 1
       },
       std::string(45, 'a')},
      {"two distance bytes",
       {
           8, 0, 0, 0,              // decoded size 8
           17, 0, 0, 0,             // stream size 17
           0xF0,                    // escape byte
           'w', 'x', 'y', 'z',
           0xF0, 0x01, 0x03, 0x00,  // form 0x01: length 4, 2 distance bytes; v = 3 (distance 4)
       },
       "wxyzwxyz"},
      {"empty", {0, 0, 0, 0, 9, 0, 0, 0, 0x00}, ""},
  };
  for (const LzCase& c : cases) {
    SCOPED_TRACE(c.what);
    bool ok = false;
    const std::vector<uint8_t> out = decodeLz(c.stream, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(std::string(out.begin(), out.end()), c.expected);
  }
}

TEST(ArchiveLzDecode, DamageIsRefused) {
  const std::vector<LzCase> cases = {
      {"form with both low bits set (never written)", {4, 0, 0, 0, 12, 0, 0, 0, 0xF0, 'A', 0xF0, 0x03}, ""},
      {"copy from before the start", {5, 0, 0, 0, 12, 0, 0, 0, 0xF0, 0xF0, 0x08, 0x00}, ""},
      {"copy past the decoded size", {5, 0, 0, 0, 13, 0, 0, 0, 0xF0, 'A', 0xF0, 0x08, 0x00}, ""},
      {"literals past the decoded size", {1, 0, 0, 0, 11, 0, 0, 0, 0xF0, 'A', 'B'}, ""},
      {"output shorter than the decoded size", {3, 0, 0, 0, 10, 0, 0, 0, 0xF0, 'A'}, ""},
      {"escape at the end", {1, 0, 0, 0, 11, 0, 0, 0, 0xF0, 'A', 0xF0}, ""},
      {"distance bytes cut off", {8, 0, 0, 0, 13, 0, 0, 0, 0xF0, 'A', 'B', 0xF0, 0x01}, ""},
      {"stream size beyond the bytes", {1, 0, 0, 0, 200, 0, 0, 0, 0xF0, 'A'}, ""},
      {"stream size below the header", {0, 0, 0, 0, 3, 0, 0, 0, 0xF0}, ""},
      {"header cut short", {1, 0, 0, 0, 10}, ""},
  };
  for (const LzCase& c : cases) {
    SCOPED_TRACE(c.what);
    bool ok = true;
    decodeLz(c.stream, ok);
    EXPECT_FALSE(ok);
  }
}

TEST(ArchiveLzDecode, OutputMustMatchTheDecodedSize) {
  const std::vector<uint8_t> stream = {2, 0, 0, 0, 11, 0, 0, 0, 0xF0, 'h', 'i'};
  std::vector<uint8_t> bigger(3);
  EXPECT_FALSE(lzDecode(stream, bigger));
}

// All 256 weights equal make a perfectly balanced tree in which the code of
// byte v is its 8 bits, most significant first; written least significant
// bit first into the code bytes, each byte is coded as its bit reversal.
std::vector<uint8_t> balancedHuffmanStream(const std::vector<uint8_t>& codeBytes) {
  std::vector<uint8_t> stream = {
      0x07,  // 000001 11: size field of 2 bits, decoded size 3
      0x07,  // 000001 11: coded-size field of 2 bits, coded size 3
      0x04,  // weight of value 0: 000 0 01 (width 2, +, 1); then value 1: 00...
  };
  // Values 1 to 255: 000 0 00 each (difference 0), 6 bits apiece; with the
  // last two bits of the byte above they fill 191 zero bytes.
  stream.insert(stream.end(), 191, 0x00);
  stream.insert(stream.end(), codeBytes.begin(), codeBytes.end());
  return stream;
}

TEST(ArchiveHuffmanDecode, HandBuiltStreamGivesKnownBytes) {
  // 'H' 0x48 = 01001000 -> 0x12; 'i' 0x69 = 01101001 -> 0x96; '!' 0x21 = 00100001 -> 0x84.
  const std::vector<uint8_t> stream = balancedHuffmanStream({0x12, 0x96, 0x84});
  EXPECT_EQ(huffmanDecodedSize(stream), 3);
  bool ok = false;
  const std::vector<uint8_t> out = decodeHuffman(stream, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(std::string(out.begin(), out.end()), "Hi!");
}

TEST(ArchiveHuffmanDecode, DamageIsRefused) {
  const std::vector<uint8_t> whole = balancedHuffmanStream({0x12, 0x96, 0x84});
  for (size_t length = 0; length < whole.size(); ++length) {
    SCOPED_TRACE(length);
    const std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(length));
    bool ok = true;
    decodeHuffman(cut, ok);
    EXPECT_FALSE(ok);
  }
  std::vector<uint8_t> out(4);  // the header says 3
  EXPECT_FALSE(huffmanDecode(whole, out));
}

TEST(ArchiveHuffmanTree, EqualWeightsPutTheLowerValueFirst) {
  std::array<uint16_t, 256> weights;
  weights.fill(5);
  weights[7] = 1;
  weights[3] = 1;
  HuffmanTree tree = buildHuffmanTree(weights);
  EXPECT_EQ(tree.children[256][0], 3);
  EXPECT_EQ(tree.children[256][1], 7);

  weights.fill(0);
  tree = buildHuffmanTree(weights);
  EXPECT_EQ(tree.children[256][0], 0);
  EXPECT_EQ(tree.children[256][1], 1);
  EXPECT_EQ(tree.parent[3], 257);
}

TEST(ArchiveHuffmanTree, LighterNodeIsChildZero) {
  std::array<uint16_t, 256> weights;
  weights.fill(100);
  weights[200] = 2;  // lightest, though higher-numbered
  weights[10] = 3;   // second lightest
  const HuffmanTree tree = buildHuffmanTree(weights);
  EXPECT_EQ(tree.children[256][0], 200);
  EXPECT_EQ(tree.children[256][1], 10);
}

std::vector<std::vector<uint8_t>> sampleInputs() {
  std::mt19937 random(12345);
  std::vector<std::vector<uint8_t>> inputs = {{}, {0x42}, std::vector<uint8_t>(10000, 0xAB)};
  std::vector<uint8_t> noise(70000);
  for (uint8_t& b : noise) b = static_cast<uint8_t>(random());
  inputs.push_back(noise);
  std::vector<uint8_t> text;
  const std::string words[] = {"map ", "event ", "picture ", "\r\n", "hero", "0123"};
  while (text.size() < 200000) {
    const std::string& w = words[random() % 6];
    text.insert(text.end(), w.begin(), w.end());
  }
  inputs.push_back(text);
  std::vector<uint8_t> skewed(50000);
  for (uint8_t& b : skewed) b = static_cast<uint8_t>(random() % 100 == 0 ? random() : 7);
  inputs.push_back(skewed);
  return inputs;
}

TEST(ArchiveCodecs, EncodersRoundTrip) {
  for (const std::vector<uint8_t>& input : sampleInputs()) {
    SCOPED_TRACE(input.size());
    bool ok = false;
    EXPECT_EQ(decodeLz(lzEncode(input), ok), input);
    EXPECT_TRUE(ok);
    EXPECT_EQ(decodeHuffman(huffmanEncode(input), ok), input);
    EXPECT_TRUE(ok);
    EXPECT_EQ(decodeLz(decodeHuffman(huffmanEncode(lzEncode(input)), ok), ok), input);
    EXPECT_TRUE(ok);
  }
}

TEST(ArchiveCodecs, EncodersCompressRedundantData) {
  const std::vector<uint8_t> input(100000, 'k');
  EXPECT_LT(lzEncode(input).size(), 200u);
  EXPECT_LT(huffmanEncode(input).size(), 100000u / 8 + 300);
}

TEST(ArchiveCodecs, FlippedBitsNeverOverrun) {
  const std::vector<uint8_t> input = bytesOf("the quick brown fox jumps over the lazy dog, the quick brown fox");
  const std::vector<uint8_t> lz = lzEncode(input);
  const std::vector<uint8_t> huffman = huffmanEncode(input);
  for (const std::vector<uint8_t>* stream : {&lz, &huffman}) {
    for (size_t i = 0; i < stream->size() * 8; ++i) {
      std::vector<uint8_t> damaged = *stream;
      damaged[i / 8] ^= static_cast<uint8_t>(1u << (i % 8));
      bool ok = false;
      // Only memory safety matters here (checked under the sanitizers):
      // some flips still decode, to other bytes.
      if (stream == &lz) decodeLz(damaged, ok);
      else decodeHuffman(damaged, ok);
    }
  }
}

}  // namespace
