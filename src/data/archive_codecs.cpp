/*
 * Decodes the two member encodings without trusting any size in them. For LZ, lzDecodedSize checks
 * the 9-byte header, and lzDecode or lzDecodeGrowing wrap their destination in an LzOutput before
 * decodeLzTokens checks each token against the stream and the output. The LzOutput is either a
 * fixed span or a vector that grows only up to the decoded size. For Huffman, readHuffmanHeader
 * reads the size and 256 delta-coded weights most significant bit first, buildHuffmanTree turns
 * the weights into the tree, and huffmanDecode reads codes least significant bit first through an
 * 11-bit lookup table. The expansion limits bound what a stream of a given size may claim to
 * decode to.
 */
#include "data/archive_codecs.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// Little-endian: the bytes 01 00 00 00 give 1. Callers make sure four bytes are there.
uint32_t codecLoadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// The header of a Huffman stream is read most significant bit first.
class MsbBitReader {
 public:
  explicit MsbBitReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  // Bits come from the top of each byte down; running out sets failed_ and returns 0, and every
  // later read then fails the same way at once.
  uint64_t read(int count) {
    uint64_t value = 0;
    for (int i = 0; i < count; ++i) {
      if (position_ >= bytes_.size() * 8) {
        failed_ = true;
        return 0;
      }
      const uint8_t byte = bytes_[position_ >> 3];
      value = value << 1 | ((byte >> (7 - (position_ & 7))) & 1u);
      ++position_;
    }
    return value;
  }
  bool failed() const { return failed_; }
  // Rounded up, so a header that ends inside a byte leaves the rest of that byte unused and the
  // codes start at the next whole byte.
  size_t nextByte() const { return (position_ + 7) / 8; }

 private:
  std::span<const uint8_t> bytes_;
  uint64_t position_ = 0;
  bool failed_ = false;
};

struct HuffmanHeader {
  uint64_t decodedSize = 0;
  std::array<uint16_t, 256> weights{};
  size_t codeStart = 0;
};

bool readHuffmanHeader(std::span<const uint8_t> stream, HuffmanHeader& header) {
  MsbBitReader reader(stream);
  // A 6-bit field gives the width, 1 to 64 bits, of the decoded size that follows.
  header.decodedSize = reader.read(static_cast<int>(reader.read(6)) + 1);
  reader.read(static_cast<int>(reader.read(6)) + 1);  // coded size: not needed to decode
  uint16_t previous = 0;
  for (int value = 0; value < 256; ++value) {
    // Each weight is a 3-bit code for a width of 2 to 16 bits (code 1 gives 4), a sign bit and
    // that many bits of magnitude. The first weight is stored as it is and each later one as a
    // difference from the one before, wrapping modulo 65536; the first one's sign bit is read and
    // ignored.
    const int width = static_cast<int>(reader.read(3)) * 2 + 2;
    const bool negative = reader.read(1) != 0;
    const auto magnitude = static_cast<uint16_t>(reader.read(width));
    uint16_t weight = magnitude;
    if (value > 0) weight = static_cast<uint16_t>(negative ? previous - magnitude : previous + magnitude);
    header.weights[static_cast<size_t>(value)] = weight;
    previous = weight;
  }
  header.codeStart = reader.nextByte();
  // Checked once after all reads, since a failed read only yields zeros.
  return !reader.failed();
}

// Decoding looks up this many code bits at once; longer codes continue bit
// by bit from the inner node reached.
constexpr int kTableBits = 11;

struct TableEntry {
  uint16_t node;  // a byte value (< 256) when the code ended, else the inner node reached
  // The code bits this entry consumes: the whole code when node is a byte value, else all 11.
  uint8_t bits;
};

}  // namespace

int64_t lzDecodedSize(std::span<const uint8_t> stream) {
  if (stream.size() < kLzHeaderBytes) return -1;
  const uint32_t streamSize = codecLoadU32(stream.data() + 4);
  // The stream size counts the header and may be less than the bytes given; bytes after it are
  // ignored.
  if (streamSize < kLzHeaderBytes || streamSize > stream.size()) return -1;
  return codecLoadU32(stream.data());
}

namespace {

// Where the LZ tokens write. A fixed buffer has all its room from the start;
// a growing list gains room as the tokens ask for it, never beyond the
// decoded size.
class LzOutput {
 public:
  explicit LzOutput(std::span<uint8_t> fixed)
      : start_(fixed.data()), out_(fixed.data()), end_(fixed.data() + fixed.size()), limit_(fixed.size()) {}
  // `expected`: room to start with, so that honest streams seldom grow.
  LzOutput(std::vector<uint8_t>& grown, size_t limit, size_t expected) : grown_(&grown), limit_(limit) {
    // The vector starts zero-filled at the smaller of the limit and the guess.
    grown.assign(std::min(limit, expected), 0);
    start_ = out_ = grown.data();
    end_ = start_ + grown.size();
  }

  // Room for `count` more bytes; false when the decoded size has none.
  bool room(size_t count) {
    if (static_cast<size_t>(end_ - out_) >= count) return true;
    const size_t used = written();
    // The subtraction cannot wrap, because written never exceeds the limit; a fixed buffer never
    // grows.
    if (!grown_ || count > limit_ - used) return false;
    // Grows to at least what is asked, by doubling where that stays under the limit: 1 MiB used, a
    // limit of 10 MiB and 100 more bytes asked give 2 MiB.
    const size_t size = std::max(used + count, std::min(limit_, used * 2));
    grown_->resize(size);
    // Resizing may move the data, so all three pointers are rebuilt from the offset `used`.
    start_ = grown_->data();
    out_ = start_ + used;
    end_ = start_ + size;
    return true;
  }
  // The next byte to write; valid for as many bytes as room() granted.
  uint8_t* cursor() const { return out_; }
  void advance(size_t count) { out_ += count; }
  size_t written() const { return static_cast<size_t>(out_ - start_); }
  // Exactly the decoded size; fewer bytes mean the tokens ended early.
  bool complete() const { return written() == limit_; }

 private:
  uint8_t* start_ = nullptr;
  uint8_t* out_ = nullptr;
  uint8_t* end_ = nullptr;
  std::vector<uint8_t>* grown_ = nullptr;
  size_t limit_ = 0;
};

bool decodeLzTokens(std::span<const uint8_t> stream, LzOutput& output) {
  // Precondition: lzDecodedSize accepted the stream, so byte 8 and the stream size lie within the
  // given bytes.
  const uint8_t escape = stream[8];
  const uint8_t* in = stream.data() + kLzHeaderBytes;
  const uint8_t* const inEnd = stream.data() + codecLoadU32(stream.data() + 4);
  while (in < inEnd) {
    if (*in != escape) {
      // A run of literals up to the next escape byte.
      const auto* found = static_cast<const uint8_t*>(std::memchr(in, escape, static_cast<size_t>(inEnd - in)));
      const size_t run = static_cast<size_t>((found ? found : inEnd) - in);
      if (!output.room(run)) return false;
      std::memcpy(output.cursor(), in, run);
      output.advance(run);
      in += run;
      continue;
    }
    // An escape byte needs the code byte after it.
    if (inEnd - in < 2) return false;
    const uint8_t code = in[1];
    in += 2;
    if (code == escape) {
      if (!output.room(1)) return false;
      *output.cursor() = escape;
      output.advance(1);
      continue;
    }
    // Codes above the escape are shifted down by one, because the escape value itself means a
    // literal escape byte; forms thus run 0 to 254.
    const unsigned form = code > escape ? code - 1u : code;
    // Low two bits give 1 to 3 distance bytes, bit 2 an extra length byte, bits 3 to 7 the length.
    const unsigned distanceBytes = (form & 3u) + 1;
    if (distanceBytes == 4) return false;  // never written
    // Example with escape 0x20 and code 0x09: form 9 has two distance bytes and length 1 with no
    // extra byte, so 1 + 4 = 5 bytes are copied.
    size_t length = form >> 3;
    if (form & 4u) {
      if (in == inEnd) return false;
      // The extra byte adds multiples of 32, so the longest copy is 31 + 255 * 32 + 4 = 8195
      // bytes.
      length += static_cast<size_t>(*in++) << 5;
    }
    length += 4;
    if (static_cast<size_t>(inEnd - in) < distanceBytes) return false;
    size_t distance = 0;
    for (unsigned i = 0; i < distanceBytes; ++i) distance |= static_cast<size_t>(in[i]) << (8 * i);
    // Distances are little-endian and stored minus one, so a stored 0 means the previous byte.
    distance += 1;
    in += distanceBytes;
    // A copy may only reach back into bytes already written.
    if (distance > output.written() || !output.room(length)) return false;
    uint8_t* out = output.cursor();
    const uint8_t* from = out - distance;
    if (distance >= length) {
      std::memcpy(out, from, length);
    } else {
      // Overlapping: repeats the last `distance` bytes.
      for (size_t i = 0; i < length; ++i) out[i] = from[i];
    }
    output.advance(length);
  }
  return output.complete();
}

}  // namespace

uint64_t lzExpansionLimit(uint64_t streamBytes) {
  constexpr uint64_t kLongestCopy = 8195;
  // The longest copy takes four token bytes: escape, code, extra length byte and one distance
  // byte.
  constexpr uint64_t kLongestCopyToken = 4;
  if (streamBytes <= kLzHeaderBytes) return 0;
  const uint64_t tokens = streamBytes - kLzHeaderBytes;
  // Keeps tokens * 8195 from overflowing.
  if (tokens > UINT64_MAX / kLongestCopy) return UINT64_MAX;
  // Rounded up. Example: a 109-byte stream has 100 token bytes and may decode to at most 204,875
  // bytes.
  return (tokens * kLongestCopy + kLongestCopyToken - 1) / kLongestCopyToken;
}

bool lzDecode(std::span<const uint8_t> stream, std::span<uint8_t> output) {
  const int64_t decodedSize = lzDecodedSize(stream);
  // The caller's span fixes the room, so its size must be the header's decoded size.
  if (decodedSize < 0 || static_cast<uint64_t>(decodedSize) != output.size()) return false;
  LzOutput out(output);
  return decodeLzTokens(stream, out);
}

bool lzDecodeGrowing(std::span<const uint8_t> stream, std::vector<uint8_t>& output) {
  output.clear();
  const int64_t decodedSize = lzDecodedSize(stream);
  // The claimed size must be reachable from the claimed stream size; codecLoadU32 is only reached
  // once lzDecodedSize has found a header there.
  if (decodedSize < 0 || static_cast<uint64_t>(decodedSize) > lzExpansionLimit(codecLoadU32(stream.data() + 4)))
    return false;
  // Room for what streams of this size usually give; a header that claims
  // far more costs nothing until its tokens really produce it.
  constexpr size_t kUsualRatio = 8;
  constexpr size_t kLeastRoom = size_t{1} << 20;
  const size_t tokenBytes = codecLoadU32(stream.data() + 4) - kLzHeaderBytes;
  // Example: 50,000 token bytes start with 1 MiB of room and 1,000,000 start with 8,000,000 bytes,
  // both cut to the decoded size.
  LzOutput out(output, static_cast<size_t>(decodedSize), std::max(kLeastRoom, tokenBytes * kUsualRatio));
  if (decodeLzTokens(stream, out)) return true;
  // Swapping with an empty vector frees the memory a failed stream took, which clear would keep as
  // capacity.
  std::vector<uint8_t>().swap(output);
  return false;
}

// Each of the 255 inner nodes joins the two lightest nodes that still have no parent, so the 256
// leaves end in one root at 510. A zero weight is still a leaf, so every byte value gets a code.
HuffmanTree buildHuffmanTree(const std::array<uint16_t, 256>& weights) {
  HuffmanTree tree;
  std::array<uint64_t, HuffmanTree::kNodes> weight{};
  std::array<bool, HuffmanTree::kNodes> hasParent{};
  for (int i = 0; i < HuffmanTree::kLeaves; ++i) weight[static_cast<size_t>(i)] = weights[static_cast<size_t>(i)];
  for (int node = HuffmanTree::kLeaves; node < HuffmanTree::kNodes; ++node) {
    int lightest = -1;
    int second = -1;
    for (int i = 0; i < node; ++i) {
      const auto index = static_cast<size_t>(i);
      if (hasParent[index]) continue;
      // Strict comparisons: among equal weights the lower index wins, so the tree depends on the
      // weights alone.
      if (lightest < 0 || weight[index] < weight[static_cast<size_t>(lightest)]) {
        second = lightest;
        lightest = i;
      } else if (second < 0 || weight[index] < weight[static_cast<size_t>(second)]) {
        second = i;
      }
    }
    const auto n = static_cast<size_t>(node);
    // The lightest node becomes child 0 and the second child 1; decoding follows child 0 on a 0
    // bit.
    tree.children[n] = {static_cast<uint16_t>(lightest), static_cast<uint16_t>(second)};
    hasParent[static_cast<size_t>(lightest)] = hasParent[static_cast<size_t>(second)] = true;
    tree.parent[static_cast<size_t>(lightest)] = tree.parent[static_cast<size_t>(second)] = static_cast<uint16_t>(node);
    // Sums are 64-bit, and 256 weights of at most 65535 cannot overflow them.
    weight[n] = weight[static_cast<size_t>(lightest)] + weight[static_cast<size_t>(second)];
  }
  // The root is the only node whose parent is itself.
  tree.parent[HuffmanTree::kRoot] = HuffmanTree::kRoot;
  return tree;
}

int64_t huffmanDecodedSize(std::span<const uint8_t> stream) {
  HuffmanHeader header;
  // Sizes above INT64_MAX are rejected, since -1 is the mark of damage.
  if (!readHuffmanHeader(stream, header) || header.decodedSize > static_cast<uint64_t>(INT64_MAX)) return -1;
  return static_cast<int64_t>(header.decodedSize);
}

bool huffmanDecode(std::span<const uint8_t> stream, std::span<uint8_t> output) {
  HuffmanHeader header;
  if (!readHuffmanHeader(stream, header) || header.decodedSize != output.size()) return false;
  // An empty output needs no code bits, so the rest of the stream is not read.
  if (output.empty()) return true;
  if (header.codeStart > stream.size()) return false;

  const HuffmanTree tree = buildHuffmanTree(header.weights);
  std::array<TableEntry, size_t{1} << kTableBits> table;
  // Each 11-bit pattern walks the tree from the root, first code bit in bit 0, until it reaches a
  // leaf or uses 11 bits; a 3-bit code thus fills the 256 entries that share those 3 low bits.
  for (uint32_t pattern = 0; pattern < table.size(); ++pattern) {
    uint16_t node = HuffmanTree::kRoot;
    uint8_t bits = 0;
    while (bits < kTableBits && node >= HuffmanTree::kLeaves) {
      node = tree.children[node][(pattern >> bits) & 1u];
      ++bits;
    }
    table[pattern] = {node, bits};
  }

  const uint8_t* data = stream.data();
  const size_t size = stream.size();
  size_t position = header.codeStart;
  uint64_t buffer = 0;
  int count = 0;
  // Past the end the stream reads as zero bits; whether that happened is
  // checked once at the end, and a stream far past its end stops early.
  auto refill = [&] {
    // Fast path: eight bytes at once, read little-endian on every host.
    if (position + 8 <= size) {
      uint64_t word;
      std::memcpy(&word, data + position, 8);
      if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
      buffer |= word << count;
      // Only whole bytes that fit above count are counted. The loaded bits above the new count are
      // the low bits of the next byte, and the next load ORs them again with the same values.
      // Example: count 10 takes 6 bytes and becomes 58, as 10 | 56 does.
      position += static_cast<size_t>((63 - count) >> 3);
      count |= 56;
    } else {
      // Near the end: one byte at a time, zeros past the end, until more than 56 bits are held.
      while (count <= 56) {
        const uint64_t byte = position < size ? data[position] : 0;
        buffer |= byte << count;
        ++position;
        count += 8;
      }
    }
  };

  constexpr uint64_t kMask = (uint64_t{1} << kTableBits) - 1;
  for (uint8_t& out : output) {
    // At least 32 bits after a refill cover the 11-bit lookup.
    if (count < 32) {
      refill();
      // More than 16 bytes past the end means the codes ran far beyond the stream.
      if (position > size + 16) return false;
    }
    const TableEntry entry = table[buffer & kMask];
    buffer >>= entry.bits;
    count -= entry.bits;
    uint16_t node = entry.node;
    while (node >= HuffmanTree::kLeaves) {
      // Codes longer than the table continue one bit at a time from the inner node reached.
      if (count == 0) {
        refill();
        if (position > size + 16) return false;
      }
      node = tree.children[node][buffer & 1u];
      buffer >>= 1;
      --count;
    }
    out = static_cast<uint8_t>(node);
  }
  // Bits loaded minus bits still unused. Any use of the zero bits past the stream's end makes this
  // exceed the real code bits, and decoding fails.
  const uint64_t consumedBits = (static_cast<uint64_t>(position) - header.codeStart) * 8 - static_cast<uint64_t>(count);
  return consumedBits <= static_cast<uint64_t>(size - header.codeStart) * 8;
}
