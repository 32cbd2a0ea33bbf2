/*
 * Builds an archive image in memory from a list of input files. Paths become a tree of folder and
 * file nodes, and a breadth-first pass fixes each node's offset in the file and folder tables.
 * Each member is coded (stored, escape-byte LZ, Huffman, or LZ then Huffman), optionally XORed
 * with a per-member key, and appended to the data area. Names, file table and folder table then
 * form one table block, which is LZ- and Huffman-coded unless stored, and is XORed with the
 * archive key; the output is header, data area, then table. packFolder feeds packArchive from a
 * directory on disk, and makeKeyFile builds a separate key file.
 */
#include "builder/archive_writer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "data/archive_codecs.h"
#include "data/archive_constants.h"
#include "data/archive_format.h"
#include "data/archive_names.h"
#include "data/crt_random.h"

namespace {

// Writes v little-endian into four bytes that must already exist at `at`; it never grows the
// vector, so the caller sizes it first.
void putU32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// ---- LZ

constexpr size_t kLzMaxLength = 8195;
// A length field of at most 8195 - 4 = 8191 splits into 5 bits in the form byte and 8 bits in one
// extra byte. Any distance up to 1 << 24 has v = distance - 1 below 2^24, so it fits in at most
// three distance bytes.
constexpr size_t kLzMaxDistance = size_t{1} << 24;
constexpr int kLzHashBits = 16;
// Bounds how many earlier positions with the same hash are examined per position, trading some
// missed longer matches for search time.
constexpr int kLzChainLimit = 24;

// Hashes the next four bytes into kLzHashBits bits by multiplying and keeping the top bits; four
// bytes must be readable at p.
uint32_t hash4(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return (v * 2654435761u) >> (32 - kLzHashBits);
}

// ---- Huffman

// MSB-first bit writer for the stream header.
class MsbBitWriter {
 public:
  // Appends the low `bits` bits of value, highest first; a fresh zero byte is added at each byte
  // boundary, so the last byte is zero-padded on the right.
  void write(uint64_t value, int bits) {
    for (int i = bits - 1; i >= 0; --i) {
      if (count_ % 8 == 0) bytes_.push_back(0);
      if ((value >> i) & 1u) bytes_.back() |= static_cast<uint8_t>(0x80u >> (count_ % 8));
      ++count_;
    }
  }
  std::vector<uint8_t>& bytes() { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
  // Total bits written; count_ % 8 is the next free bit in the last byte, counted from its top.
  uint64_t count_ = 0;
};

// Number of significant bits, at least 1 so zero still gets a one-bit field; 5 gives 3 and 8 gives
// 4.
int bitLength(uint64_t value) {
  int n = 1;
  while (n < 64 && (value >> n) != 0) ++n;
  return n;
}

struct HuffmanCode {
  uint64_t bits = 0;  // the first bit to write in bit 0
  // huffmanEncode keeps this at most 56 for every byte value that occurs.
  int length = 0;
};

// ---- Tree of the archive's contents

struct Node {
  std::string name;  // UTF-8
  bool folder = false;
  // Index of the containing folder node; -1 only for the root at index 0.
  int parent = -1;
  std::vector<int> children;
  // Points into the caller's files vector, which must outlive packArchive's use of the nodes; null
  // for folders.
  const ArchiveInputFile* file = nullptr;
  // Byte offset of this node's record from the start of the file table; the root's stays 0.
  uint64_t fileEntryOffset = 0;
  // Set for folders only: byte offset of the folder's record in the folder table; the root's stays
  // 0.
  uint64_t directoryOffset = 0;
};

// A member's bytes as placed in the data area, before any key XOR.
struct CodedMember {
  std::vector<uint8_t> stored;
  // Size of the LZ stream when LZ was applied, else archive::kNone.
  uint64_t lzSize = archive::kNone;
  // Size of the Huffman-coded part only; with partial coding the raw middle follows it and is not
  // counted.
  uint64_t huffmanSize = archive::kNone;
};

// When k is a partial size, only the first and last k KiB are Huffman-coded together and the bytes
// between are handed back in rawMiddle; k = 4 with 10000 input bytes codes 8192 bytes and leaves
// 1808 raw. Inputs of at most 2 * k KiB, or k == kWholeHuffman, are coded whole and rawMiddle
// stays empty.
std::vector<uint8_t> huffmanPart(std::span<const uint8_t> input, uint8_t k, std::vector<uint8_t>& rawMiddle) {
  const uint64_t half = uint64_t{k} * 1024;
  if (k == archive::kWholeHuffman || input.size() <= half * 2) return huffmanEncode(input);
  std::vector<uint8_t> ends(input.begin(), input.begin() + static_cast<ptrdiff_t>(half));
  ends.insert(ends.end(), input.end() - static_cast<ptrdiff_t>(half), input.end());
  rawMiddle.assign(input.begin() + static_cast<ptrdiff_t>(half), input.end() - static_cast<ptrdiff_t>(half));
  return huffmanEncode(ends);
}

// Smallest tries all four encodings and replaces the best only on a strictly smaller result, so
// ties keep Stored, then the earlier of Lz, Huffman and LzHuffman.
CodedMember codeMember(const std::vector<uint8_t>& bytes, ArchiveEncoding encoding, uint8_t k) {
  if (encoding == ArchiveEncoding::Smallest) {
    CodedMember best = codeMember(bytes, ArchiveEncoding::Stored, k);
    for (ArchiveEncoding e : {ArchiveEncoding::Lz, ArchiveEncoding::Huffman, ArchiveEncoding::LzHuffman}) {
      CodedMember candidate = codeMember(bytes, e, k);
      if (candidate.stored.size() < best.stored.size()) best = std::move(candidate);
    }
    return best;
  }
  CodedMember out;
  std::vector<uint8_t> input = bytes;
  // For LzHuffman the Huffman stage codes the LZ stream, not the original bytes, and lzSize
  // records that intermediate size.
  if (encoding == ArchiveEncoding::Lz || encoding == ArchiveEncoding::LzHuffman) {
    input = lzEncode(bytes);
    out.lzSize = input.size();
  }
  if (encoding == ArchiveEncoding::Huffman || encoding == ArchiveEncoding::LzHuffman) {
    std::vector<uint8_t> middle;
    out.stored = huffmanPart(input, k, middle);
    out.huffmanSize = out.stored.size();
    // The raw middle follows the Huffman part directly, so it starts at offset huffmanSize in
    // stored.
    out.stored.insert(out.stored.end(), middle.begin(), middle.end());
  } else {
    out.stored = std::move(input);
  }
  return out;
}

// Converts a UTF-8 name to the archive code page and upper-cases it there; packArchive compares
// names and builds key strings in this form, so names differing only in case count as one.
std::string upperArchiveName(const std::string& utf8, int codePage) {
  std::string text = utf8ToArchiveText(utf8, codePage);
  upperCaseArchiveName(text, codePage);
  return text;
}

// Appends one name record: a 16-bit unit count, a 16-bit sum of the upper-cased bytes, then the
// upper-cased name and the stored name, each in units * 4 zero-padded bytes.
void appendNameEntry(std::vector<uint8_t>& names, const std::string& utf8, int codePage) {
  const std::string stored = utf8ToArchiveText(utf8, codePage);
  std::string upper = stored;
  upperCaseArchiveName(upper, codePage);
  // One unit more than size / 4 leaves at least one zero byte after each copy. A 7-byte name gets
  // 2 units and a 4 + 16 = 20-byte record; the root's empty name gets a 12-byte record whose only
  // non-zero byte is the unit count 1.
  const size_t units = stored.size() / 4 + 1;
  uint32_t check = 0;
  // Only the low 16 bits of this sum are stored.
  for (unsigned char c : upper) check += c;
  const size_t at = names.size();
  names.resize(at + 4 + units * 8, 0);
  names[at] = static_cast<uint8_t>(units);
  names[at + 1] = static_cast<uint8_t>(units >> 8);
  names[at + 2] = static_cast<uint8_t>(check);
  names[at + 3] = static_cast<uint8_t>(check >> 8);
  std::memcpy(names.data() + at + 4, upper.data(), upper.size());
  std::memcpy(names.data() + at + 4 + units * 4, stored.data(), stored.size());
}

}  // namespace

// Literals are copied, except the escape byte, which is doubled. A match is the escape byte, a
// form byte, an optional high length byte, then one to three little-endian bytes of distance - 1.
std::vector<uint8_t> lzEncode(std::span<const uint8_t> data) {
  const size_t n = data.size();
  // Both sizes go into 32-bit header fields, so the input must leave room for the header within
  // UINT32_MAX.
  if (n > UINT32_MAX - kLzHeaderBytes) throw std::invalid_argument("LZ input too large");
  std::array<uint64_t, 256> frequency{};
  for (uint8_t b : data) ++frequency[b];
  // The escape is the least frequent byte value (the lowest value on ties), so doubling literal
  // escapes costs as little as possible; a value that never occurs costs nothing.
  const auto escape = static_cast<uint8_t>(std::min_element(frequency.begin(), frequency.end()) - frequency.begin());

  std::vector<uint8_t> out(kLzHeaderBytes, 0);
  out.reserve(n / 2 + 64);
  putU32(out, 0, static_cast<uint32_t>(n));
  // Header: original size at 0, coded size at 4 (filled in at the end), escape at 8.
  out[8] = escape;

  // head holds the newest position for each hash and previous links each position to the one
  // before it with the same hash, forming chains newest first; -1 ends a chain.
  std::vector<int64_t> head(size_t{1} << kLzHashBits, -1);
  std::vector<int64_t> previous(n, -1);
  const uint8_t* p = data.data();
  auto insert = [&](size_t i) {
    // Positions with fewer than four bytes left cannot be hashed and never become match sources.
    if (i + 4 > n) return;
    const uint32_t h = hash4(p + i);
    previous[i] = head[h];
    head[h] = static_cast<int64_t>(i);
  };

  size_t i = 0;
  while (i < n) {
    size_t bestLength = 0;
    size_t bestDistance = 0;
    if (i + 4 <= n) {
      const size_t limit = std::min(kLzMaxLength, n - i);
      int64_t candidate = head[hash4(p + i)];
      for (int chain = 0; candidate >= 0 && chain < kLzChainLimit; ++chain) {
        const size_t distance = i - static_cast<size_t>(candidate);
        // Chains run newest first, so once one candidate is too far all later ones are too.
        if (distance > kLzMaxDistance) break;
        const uint8_t* a = p + candidate;
        // Only a candidate that could beat the best so far is measured.
        if (a[bestLength] == p[i + bestLength]) {
          size_t length = 0;
          while (length < limit && a[length] == p[i + length]) ++length;
          if (length > bestLength) {
            bestLength = length;
            bestDistance = distance;
            // A match that fills the limit cannot be beaten, so the search stops.
            if (length == limit) break;
          }
        }
        candidate = previous[static_cast<size_t>(candidate)];
      }
    }
    const size_t v = bestDistance - 1;
    const size_t distanceBytes = v < 0x100 ? 1 : v < 0x10000 ? 2 : 3;
    const size_t lengthField = bestLength >= 4 ? bestLength - 4 : 0;
    // A match is taken only when its encoded size is below its length. Length 40 at distance 300
    // gives v = 299 (2 bytes), length field 36 (needs the extra byte), cost 5, form (4 << 3) | 4 |
    // 1 = 37, then the extra byte 1 and distance bytes 0x2B 0x01.
    const size_t cost = 2 + distanceBytes + (lengthField >= 32 ? 1 : 0);
    if (bestLength >= 4 && cost < bestLength) {
      const unsigned form = static_cast<unsigned>((lengthField & 31) << 3) | (lengthField >= 32 ? 4u : 0u) |
                            static_cast<unsigned>(distanceBytes - 1);
      out.push_back(escape);
      // The form byte is raised by one at or above the escape, so it never equals the escape;
      // escape followed by escape then only means a literal escape byte.
      out.push_back(static_cast<uint8_t>(form >= escape ? form + 1 : form));
      if (lengthField >= 32) out.push_back(static_cast<uint8_t>(lengthField >> 5));
      for (size_t b = 0; b < distanceBytes; ++b) out.push_back(static_cast<uint8_t>(v >> (8 * b)));
      // Every covered position is hashed so later matches can start inside this one.
      for (size_t j = i; j < i + bestLength; ++j) insert(j);
      i += bestLength;
    } else {
      out.push_back(p[i]);
      if (p[i] == escape) out.push_back(escape);
      insert(i);
      ++i;
    }
  }
  if (out.size() > UINT32_MAX) throw std::invalid_argument("LZ stream too large");
  // The coded size, header included, is known only now.
  putU32(out, 4, static_cast<uint32_t>(out.size()));
  return out;
}

// Produces a header holding both sizes and the 256 byte weights the tree was built from, followed
// by the data coded LSB-first.
std::vector<uint8_t> huffmanEncode(std::span<const uint8_t> data) {
  std::array<uint64_t, 256> frequency{};
  for (uint8_t b : data) ++frequency[b];
  // Weights must fit 16 bits: when the commonest byte occurs more than 65535 times, all counts are
  // scaled by 65535 / largest. Any occurring byte keeps at least weight 1 so it still gets a code,
  // and absent bytes have weight 0.
  const uint64_t largest = *std::max_element(frequency.begin(), frequency.end());
  std::array<uint16_t, 256> weights{};
  for (size_t v = 0; v < 256; ++v) {
    if (frequency[v] == 0) continue;
    const uint64_t scaled = largest > 65535 ? frequency[v] * 65535 / largest : frequency[v];
    weights[v] = static_cast<uint16_t>(std::max<uint64_t>(scaled, 1));
  }

  HuffmanTree tree;
  std::array<HuffmanCode, 256> codes{};
  while (true) {
    tree = buildHuffmanTree(weights);
    int deepest = 0;
    for (int v = 0; v < 256; ++v) {
      HuffmanCode code;
      std::vector<int> path;
      // Walks from leaf v up to the root, recording at each step whether the node is its parent's
      // child 1; leaves are indexed by byte value.
      for (int node = v; node != HuffmanTree::kRoot; node = tree.parent[static_cast<size_t>(node)]) {
        const int up = tree.parent[static_cast<size_t>(node)];
        path.push_back(tree.children[static_cast<size_t>(up)][1] == node ? 1 : 0);
      }
      // `path` runs leaf to root; the stream starts at the root.
      code.length = static_cast<int>(path.size());
      // Bits past 64 cannot be held; only occurring bytes must fit, and the loop below ensures
      // they do.
      for (int b = 0; b < code.length && b < 64; ++b)
        code.bits |= static_cast<uint64_t>(path[path.size() - 1 - static_cast<size_t>(b)]) << b;
      codes[static_cast<size_t>(v)] = code;
      if (frequency[static_cast<size_t>(v)] != 0) deepest = std::max(deepest, code.length);
    }
    // The coding loop leaves up to 7 pending bits in the 64-bit accumulator, so any code of at
    // most 56 bits fits (7 + 56 = 63). Only occurring bytes are checked, as the others are never
    // emitted.
    if (deepest <= 56) break;
    // Codes this long only come from extreme weight ratios: flatten them.
    for (size_t v = 0; v < 256; ++v)
      if (frequency[v] != 0) weights[v] = static_cast<uint16_t>(std::max(1, weights[v] / 2));
  }

  std::vector<uint8_t> coded;
  coded.reserve(data.size() / 2 + 16);
  uint64_t accumulator = 0;
  int count = 0;
  for (uint8_t b : data) {
    const HuffmanCode& code = codes[b];
    // Each code starts at the next free bit, and whole bytes are flushed from the bottom.
    accumulator |= code.bits << count;
    count += code.length;
    while (count >= 8) {
      coded.push_back(static_cast<uint8_t>(accumulator));
      accumulator >>= 8;
      count -= 8;
    }
  }
  // The last partial byte is zero in its unused high bits.
  if (count > 0) coded.push_back(static_cast<uint8_t>(accumulator));

  MsbBitWriter header;
  // Each size is a 6-bit field of its bit length minus one, then the size in that many bits; 1000
  // bytes gives 9, then 1000 in 10 bits.
  const int sizeBits = bitLength(data.size());
  header.write(static_cast<uint64_t>(sizeBits - 1), 6);
  header.write(data.size(), sizeBits);
  const int codedBits = bitLength(coded.size());
  header.write(static_cast<uint64_t>(codedBits - 1), 6);
  header.write(coded.size(), codedBits);
  uint16_t previous = 0;
  for (size_t v = 0; v < 256; ++v) {
    // Each weight is sent as its difference from the previous byte value's weight; the first is
    // sent as is.
    const int delta = v == 0 ? weights[0] : static_cast<int>(weights[v]) - static_cast<int>(previous);
    const auto magnitude = static_cast<uint32_t>(delta < 0 ? -delta : delta);
    int w = 0;
    while ((magnitude >> (2 * w + 2)) != 0) ++w;
    // The magnitude takes 2w + 2 bits, with w the smallest width that holds it: -5 gives w = 1,
    // sign bit 1, then 5 in 4 bits. The largest difference, 65535, needs w = 7, the most 3 bits
    // hold.
    header.write(static_cast<uint64_t>(w), 3);
    header.write(delta < 0 ? 1 : 0, 1);
    header.write(magnitude, 2 * w + 2);
    previous = weights[v];
  }
  std::vector<uint8_t> out = std::move(header.bytes());
  out.insert(out.end(), coded.begin(), coded.end());
  return out;
}

// Also throws std::invalid_argument when a path passes through a file. An empty path, a leading
// "/" or a doubled "/" count as empty components, and names are compared case-insensitively in the
// archive code page.
std::vector<uint8_t> packArchive(const std::vector<ArchiveInputFile>& files, const ArchiveWriteOptions& options) {
  const int codePage = archiveCodePage(options.codePage);
  // Node 0 is the root folder, with an empty name and no parent.
  std::vector<Node> nodes(1);
  nodes[0].folder = true;

  // ---- The tree, from the paths.
  auto childNamed = [&](int folder, const std::string& name) -> int {
    const std::string upper = upperArchiveName(name, codePage);
    for (int child : nodes[static_cast<size_t>(folder)].children)
      if (upperArchiveName(nodes[static_cast<size_t>(child)].name, codePage) == upper) return child;
    // -1 means the folder has no child with that name.
    return -1;
  };
  for (const ArchiveInputFile& file : files) {
    std::vector<std::string> parts;
    size_t start = 0;
    // Because the loop also runs at start == size, a final empty part is kept: "a/b/" yields a, b
    // and an empty part that is removed next, while "a/b" yields a and b.
    while (start <= file.path.size()) {
      size_t end = file.path.find('/', start);
      if (end == std::string::npos) end = file.path.size();
      parts.push_back(file.path.substr(start, end - start));
      start = end + 1;
    }
    const bool emptyFolder = !file.path.empty() && file.path.back() == '/';
    // A trailing "/" makes the last real part a folder; naming an existing folder this way again
    // adds nothing.
    if (emptyFolder) parts.pop_back();
    int folder = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
      if (parts[i].empty()) throw std::invalid_argument("empty path component in \"" + file.path + "\"");
      const bool last = i + 1 == parts.size();
      int child = childNamed(folder, parts[i]);
      // Only the last part of a file path becomes a file node, and it may not clash with any
      // existing child, file or folder.
      if (last && !emptyFolder) {
        if (child >= 0) throw std::invalid_argument("\"" + file.path + "\" is given twice");
        Node node;
        node.name = parts[i];
        node.parent = folder;
        node.file = &file;
        nodes.push_back(node);
        nodes[static_cast<size_t>(folder)].children.push_back(static_cast<int>(nodes.size() - 1));
        break;
      }
      // Missing intermediate folders are created on the way, so a file path alone is enough to
      // make its folders.
      if (child < 0) {
        Node node;
        node.name = parts[i];
        node.folder = true;
        node.parent = folder;
        nodes.push_back(node);
        child = static_cast<int>(nodes.size() - 1);
        nodes[static_cast<size_t>(folder)].children.push_back(child);
      } else if (!nodes[static_cast<size_t>(child)].folder) {
        throw std::invalid_argument("\"" + file.path + "\" runs through a file");
      }
      folder = child;
    }
  }

  // ---- Places in the file and folder tables, breadth first: each folder's
  // entries lie together.
  std::vector<int> order;  // folders in the order their records are made
  // Breadth first, each folder's children get consecutive file-table entries starting at
  // firstEntry. With entry size E and a root holding folder A and file f, the root is at 0, A at
  // E, f at 2E, and A's children start at 3E.
  std::deque<int> pending{0};
  // The cursors are next offsets and end as the full byte sizes of both tables.
  uint64_t fileCursor = archive::kFileEntryBytes;  // the root's own entry is first
  uint64_t folderCursor = archive::kDirectoryEntryBytes;
  std::vector<uint64_t> firstEntry(nodes.size(), 0);
  while (!pending.empty()) {
    const int folder = pending.front();
    pending.pop_front();
    order.push_back(folder);
    firstEntry[static_cast<size_t>(folder)] = fileCursor;
    for (int child : nodes[static_cast<size_t>(folder)].children) {
      Node& node = nodes[static_cast<size_t>(child)];
      node.fileEntryOffset = fileCursor;
      fileCursor += archive::kFileEntryBytes;
      if (node.folder) {
        node.directoryOffset = folderCursor;
        folderCursor += archive::kDirectoryEntryBytes;
        pending.push_back(child);
      }
    }
  }

  // ---- Names and member data.
  const std::string keyString =
      options.keyString ? options.keyString->substr(0, archive::kMaxKeyStringBytes)
                        : std::string(archive::kDefaultKeyString, archive::kDefaultKeyStringBytes);
  // One name record per node, in node order rather than table order; entries find theirs through
  // nameOffset.
  std::vector<uint8_t> names;
  std::vector<uint64_t> nameOffset(nodes.size(), 0);
  std::vector<uint8_t> dataArea;
  std::vector<ArchiveFileEntry> entries(nodes.size());
  for (size_t i = 0; i < nodes.size(); ++i) {
    const Node& node = nodes[i];
    nameOffset[i] = names.size();
    appendNameEntry(names, node.name, codePage);
    ArchiveFileEntry& entry = entries[i];
    entry.nameOffset = nameOffset[i];
    if (node.folder) {
      entry.attributes = archive::kFolderAttribute;
      // A folder's entry points at its record in the folder table instead of at data.
      entry.dataOffset = node.directoryOffset;
      continue;
    }
    entry.attributes = 0x20;  // archive bit, as files carry it
    // All three times come from the single lastWriteTime.
    entry.lastWriteTime = entry.creationTime = entry.lastAccessTime = node.file->lastWriteTime;
    entry.size = node.file->bytes.size();
    CodedMember coded = codeMember(node.file->bytes, node.file->encoding, options.partialHuffmanKiB);
    entry.lzSize = coded.lzSize;
    entry.huffmanSize = coded.huffmanSize;
    // Offsets are relative to the start of the data area, which the header places right after
    // itself.
    entry.dataOffset = dataArea.size();
    // Empty coded members are not XORed. The per-member key includes the folder path, so the same
    // file in another folder is keyed differently.
    if (!options.noKey && !coded.stored.empty()) {
      // The member's key string: the key string, its upper-cased name, then
      // its folders' names innermost first, the root's left out.
      std::string fileKeyString = keyString + upperArchiveName(node.name, codePage);
      for (int folder = node.parent; folder > 0; folder = nodes[static_cast<size_t>(folder)].parent)
        fileKeyString += upperArchiveName(nodes[static_cast<size_t>(folder)].name, codePage);
      if (fileKeyString.size() > archive::kMaxFileKeyStringBytes)
        fileKeyString.resize(archive::kMaxFileKeyStringBytes);
      // XORs the coded bytes in place, so coding always sees the plain member data.
      xorWithArchiveKey(coded.stored.data(), coded.stored.size(), entry.size, makeArchiveKey(fileKeyString));
    }
    dataArea.insert(dataArea.end(), coded.stored.begin(), coded.stored.end());
  }

  // ---- The table block: names, file table, folder table.
  while (names.size() % 8 != 0) names.push_back(0);
  std::vector<uint8_t> block = names;
  const uint64_t fileTableOffset = block.size();
  block.resize(block.size() + fileCursor, 0);
  // The root's entry goes at the table start; every other node uses its breadth-first offset.
  serialiseFileEntry(entries[0], block.data() + fileTableOffset);  // the root's own entry
  for (size_t i = 1; i < nodes.size(); ++i)
    serialiseFileEntry(entries[i], block.data() + fileTableOffset + nodes[i].fileEntryOffset);
  const uint64_t directoryTableOffset = block.size();
  block.resize(block.size() + folderCursor, 0);
  for (int folder : order) {
    const Node& node = nodes[static_cast<size_t>(folder)];
    ArchiveDirectoryEntry record;
    record.ownEntry = node.fileEntryOffset;
    // The root has no parent record; its direct children point to offset 0, the root's own record.
    record.parent = folder == 0 ? archive::kNone : nodes[static_cast<size_t>(node.parent)].directoryOffset;
    record.entryCount = node.children.size();
    record.firstEntry = firstEntry[static_cast<size_t>(folder)];
    serialiseDirectoryEntry(record, block.data() + directoryTableOffset + node.directoryOffset);
  }

  ArchiveHeader header;
  // tableSize is the size of the plain block, not of the coded table written below.
  header.tableSize = static_cast<uint32_t>(block.size());
  header.dataAreaOffset = archive::kHeaderBytes;
  header.tableOffset = archive::kHeaderBytes + dataArea.size();
  header.fileTableOffset = fileTableOffset;
  header.directoryTableOffset = directoryTableOffset;
  header.codePage = options.codePage;
  header.flags = static_cast<uint32_t>(options.variant) << archive::kVariantShift;
  if (options.noKey) header.flags |= archive::kFlagNoKey;
  if (options.storeTable) header.flags |= archive::kFlagTableStored;
  header.partialHuffmanKiB = options.partialHuffmanKiB;

  // Unless stored, the block is LZ-coded and then Huffman-coded whole.
  std::vector<uint8_t> table = options.storeTable ? block : huffmanEncode(lzEncode(block));
  // The table is keyed with the archive key string alone and 0 where members pass their size.
  if (!options.noKey) xorWithArchiveKey(table.data(), table.size(), 0, makeArchiveKey(keyString));

  const auto headerBytes = serialiseArchiveHeader(header);
  std::vector<uint8_t> out(headerBytes.begin(), headerBytes.end());
  out.insert(out.end(), dataArea.begin(), dataArea.end());
  out.insert(out.end(), table.begin(), table.end());
  return out;
}

// Returns false when the directory walk or a file read fails; exceptions from packArchive
// propagate. Every file gets lastWriteTime 0.
bool packFolder(const std::string& folder, const ArchiveWriteOptions& options, ArchiveEncoding encoding,
                std::vector<uint8_t>& archive) {
  namespace fs = std::filesystem;
  std::error_code error;
  std::vector<fs::path> paths;
  // The error_code form of the walk stops at the first error instead of throwing.
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    paths.push_back(it->path());
  if (error) return false;
  // Sorting makes child order, and so table order, the same on every run.
  std::sort(paths.begin(), paths.end());
  std::vector<ArchiveInputFile> files;
  for (const fs::path& path : paths) {
    ArchiveInputFile file;
    // generic_string gives the "/" separators packArchive splits on.
    file.path = fs::relative(path, folder).generic_string();
    file.encoding = encoding;
    if (fs::is_directory(path)) {
      // Non-empty directories are implied by their files' paths; only empty ones need a
      // trailing-"/" entry.
      if (fs::is_empty(path)) files.push_back({file.path + "/", {}, encoding, 0});
      continue;
    }
    std::ifstream in(path, std::ios::binary);
    file.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A failed stream that did not reach end of file means the file could not be opened or read.
    if (!in && !in.eof()) return false;
    files.push_back(std::move(file));
  }
  archive = packArchive(files, options);
  return true;
}

// Fills a buffer with pseudo-random filler, writes the extension index, seed, key length, key
// characters and marker at fixed offsets, then XORs a region with a second generator seeded from
// seed alone.
std::vector<uint8_t> makeKeyFile(const std::string& keyString, int extensionIndex, uint8_t seed) {
  if (keyString.empty() || keyString.size() > static_cast<size_t>(archive::kKeyFileMaxKeyLength) || extensionIndex < 0 ||
      extensionIndex >= static_cast<int>(std::size(archive::kArchiveExtensions)))
    return {};
  // Filler, so the key's characters do not stand out among zeros.
  CrtRandom filler;
  // The filler seed seed * 7919 + 17 never equals seed, because 7918 * seed is even and cannot
  // equal -17 modulo 2^32.
  filler.seed(seed * 7919u + 17u);
  std::vector<uint8_t> bytes(archive::kKeyFileMinBytes + 23);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(filler.next() >> 3);
  bytes[archive::kKeyFileExtensionIndexOffset] = static_cast<uint8_t>(extensionIndex);
  bytes[archive::kKeyFileSeedOffset] = seed;
  bytes[archive::kKeyFileKeyLengthOffset] = static_cast<uint8_t>(keyString.size());
  // Characters are spread evenly: character i lands at kKeyFileFirstChar + i * (kKeyFileSpan /
  // length), with integer division.
  const size_t step = archive::kKeyFileSpan / keyString.size();
  for (size_t i = 0; i < keyString.size(); ++i)
    bytes[archive::kKeyFileFirstChar + i * step] = static_cast<uint8_t>(keyString[i]);
  bytes[archive::kKeyFileMarkerOffset] = archive::kKeyFileMarker;
  CrtRandom scramble;
  scramble.seed(seed);
  // Scrambling runs last, over whatever fields lie in the region, so every field must be placed
  // before it.
  for (size_t i = archive::kKeyFileRegionStart; i < archive::kKeyFileRegionEnd; ++i)
    bytes[i] ^= static_cast<uint8_t>(scramble.next() >> archive::kKeyFileShift);
  return bytes;
}

bool writeBytesToFile(const std::string& path, std::span<const uint8_t> bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  // A failure to open, write or close leaves the stream failed; checking after close also catches
  // a failed flush.
  return static_cast<bool>(out);
}
