/*
 * Reads and writes the archive's fixed header, derives the seven-byte XOR key from a key string,
 * and turns the table block and member data from their stored bytes into decoded ones. A reader
 * parses the header, sizes the stored table with storedTableBytes, unscrambles and decompresses it
 * with decodeTableBlock, then wraps the result in ArchiveTables and runs validate. The table
 * accessors read raw fields at the offsets validate proved in range, with no bounds checks of
 * their own. Members go through describeArchiveMember to locate and bound their stored bytes, then
 * through decodeArchiveMember to undo Huffman and LZ coding. Every multi-byte field is
 * little-endian whatever the host's byte order.
 */
#include "data/archive_format.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "data/archive_codecs.h"
#include "i18n/translate.h"

namespace {

// Little-endian loads with no bounds checks; the caller guarantees the bytes exist. For example,
// the bytes 0x34 0x12 load as 0x1234.
uint16_t loadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t loadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
// The low 32-bit half comes first, so eight bytes form two little-endian words.
uint64_t loadU64(const uint8_t* p) { return loadU32(p) | static_cast<uint64_t>(loadU32(p + 4)) << 32; }

// The stores mirror the loads, so serialising a header or an entry and parsing it back returns the
// same field values.
void storeU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void storeU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void storeU64(uint8_t* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// a + b, false when it overflows.
bool addChecked(uint64_t a, uint64_t b, uint64_t& sum) {
  // Unsigned addition wraps, so an overflowed sum is smaller than a: a = 2^64-1 and b = 2 give sum
  // 1, and 1 < a reports the overflow.
  sum = a + b;
  return sum >= a;
}

uint32_t crcOf(const std::vector<uint8_t>& bytes) {
  // crc32 with Z_NULL returns zlib's initial CRC, and the second call folds the bytes into it. An
  // empty vector therefore yields that initial value.
  uLong crc = ::crc32(0L, Z_NULL, 0);
  // zlib takes 32-bit lengths; key strings are far shorter.
  return static_cast<uint32_t>(::crc32(crc, bytes.data(), static_cast<uInt>(bytes.size())));
}

}  // namespace

bool parseArchiveHeader(std::span<const uint8_t> bytes, ArchiveHeader& header) {
  // Magic and version are checked before anything else is read. On a mismatch, only those two
  // fields of header have been overwritten.
  if (bytes.size() < archive::kHeaderBytes) return false;
  const uint8_t* p = bytes.data();
  header.magic = loadU16(p);
  header.version = loadU16(p + 2);
  if (header.magic != archive::kMagic || header.version != archive::kVersion) return false;
  header.tableSize = loadU32(p + 4);
  header.dataAreaOffset = loadU64(p + 8);
  header.tableOffset = loadU64(p + 16);
  header.fileTableOffset = loadU64(p + 24);
  header.directoryTableOffset = loadU64(p + 32);
  header.codePage = loadU32(p + 40);
  header.flags = loadU32(p + 44);
  // The remaining header bytes after offset 48, up to kHeaderBytes, are never read.
  header.partialHuffmanKiB = p[48];
  return true;
}

std::array<uint8_t, archive::kHeaderBytes> serialiseArchiveHeader(const ArchiveHeader& header) {
  // Value-initialised, so the unused bytes after offset 48 are written as zeros.
  std::array<uint8_t, archive::kHeaderBytes> out{};
  uint8_t* p = out.data();
  storeU16(p, header.magic);
  storeU16(p + 2, header.version);
  storeU32(p + 4, header.tableSize);
  storeU64(p + 8, header.dataAreaOffset);
  storeU64(p + 16, header.tableOffset);
  storeU64(p + 24, header.fileTableOffset);
  storeU64(p + 32, header.directoryTableOffset);
  storeU32(p + 40, header.codePage);
  storeU32(p + 44, header.flags);
  p[48] = header.partialHuffmanKiB;
  return out;
}

// A null text gives an empty source, which is then filled by the default string. The even-position
// bytes and the odd-position bytes are CRC'd separately. The key takes all four little-endian
// bytes of the even CRC, then the low three bytes of the odd CRC. For example, "abcdef" splits
// into "ace" and "bdf".
ArchiveKey makeArchiveKey(const uint8_t* text, size_t length) {
  std::vector<uint8_t> source;
  if (text && length == 0) length = std::strlen(reinterpret_cast<const char*>(text));
  if (text) source.assign(text, text + length);
  // The default string is appended, not substituted: "ab" becomes "ab" followed by the whole
  // default key string.
  if (source.size() < 4)
    source.insert(source.end(), archive::kDefaultKeyString,
                  archive::kDefaultKeyString + archive::kDefaultKeyStringBytes);
  std::vector<uint8_t> even;
  std::vector<uint8_t> odd;
  even.reserve(source.size() / 2 + 1);
  odd.reserve(source.size() / 2 + 1);
  for (size_t i = 0; i < source.size(); ++i) (i % 2 == 0 ? even : odd).push_back(source[i]);
  const uint32_t c1 = crcOf(even);
  const uint32_t c2 = crcOf(odd);
  ArchiveKey key;
  for (int i = 0; i < 4; ++i) key.bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(c1 >> (8 * i));
  // The odd CRC's top byte is dropped, because the key has only seven bytes.
  for (int i = 0; i < 3; ++i) key.bytes[static_cast<size_t>(4 + i)] = static_cast<uint8_t>(c2 >> (8 * i));
  return key;
}

// Only keyPosition mod 7 matters. For example, keyPosition 10 gives start 3, so bytes[0] is XORed
// with key[3], bytes[4] with key[0], and so on. The caller must supply count writable bytes.
void xorWithArchiveKey(uint8_t* bytes, uint64_t count, uint64_t keyPosition, const ArchiveKey& key) {
  // 56 bytes hold the key a whole number of times, so a run can be XORed
  // eight bytes at a time with seven fixed words.
  const uint64_t start = keyPosition % 7;
  uint8_t pattern[56];
  for (size_t i = 0; i < sizeof pattern; ++i) pattern[i] = key.bytes[(start + i) % 7];
  uint64_t words[7];
  // Both the words and the data are moved with memcpy in host byte order, so the word-wide XOR
  // matches the byte-wise one on any endianness and any alignment.
  std::memcpy(words, pattern, sizeof pattern);
  // Since 56 is a multiple of 7, every full block starts at the same key phase, and the same seven
  // words serve every block.
  while (count >= sizeof pattern) {
    for (int w = 0; w < 7; ++w) {
      uint64_t value;
      std::memcpy(&value, bytes + 8 * w, 8);
      value ^= words[w];
      std::memcpy(bytes + 8 * w, &value, 8);
    }
    bytes += sizeof pattern;
    count -= sizeof pattern;
  }
  // Fewer than 56 bytes remain, still at phase start, so the pattern bytes apply one to one.
  for (uint64_t i = 0; i < count; ++i) bytes[i] ^= pattern[i];
}

// ---- Tables

void serialiseFileEntry(const ArchiveFileEntry& e, uint8_t* out) {
  // Writes nine 8-byte fields, 72 bytes in all, in the order fileEntry reads them back.
  storeU64(out, e.nameOffset);
  storeU64(out + 8, e.attributes);
  storeU64(out + 16, e.creationTime);
  storeU64(out + 24, e.lastAccessTime);
  storeU64(out + 32, e.lastWriteTime);
  storeU64(out + 40, e.dataOffset);
  storeU64(out + 48, e.size);
  storeU64(out + 56, e.lzSize);
  storeU64(out + 64, e.huffmanSize);
}

void serialiseDirectoryEntry(const ArchiveDirectoryEntry& d, uint8_t* out) {
  // Writes four 8-byte fields, 32 bytes in all, in the order directory reads them back.
  storeU64(out, d.ownEntry);
  storeU64(out + 8, d.parent);
  storeU64(out + 16, d.entryCount);
  storeU64(out + 24, d.firstEntry);
}

// A name record is a 16-bit unit count, a 16-bit check, then units×4 upper-cased bytes and units×4
// stored bytes. For example, units 3 at offset 100 needs bytes up to 100+4+24 = 128. units×8
// cannot overflow, because units is at most 65535.
bool ArchiveTables::nameInBlock(uint64_t nameOffset) const {
  uint64_t end;
  if (!addChecked(nameOffset, 4, end) || end > block_.size()) return false;
  const uint64_t units = loadU16(block_.data() + nameOffset);
  return addChecked(end, units * 8, end) && end <= block_.size();
}

// The offset is relative to the file table. True only when the whole entry lies in the block, with
// every sum overflow-checked.
bool ArchiveTables::fileEntryInBlock(uint64_t offset) const {
  uint64_t start, end;
  return addChecked(fileTable_, offset, start) && addChecked(start, archive::kFileEntryBytes, end) &&
         end <= block_.size();
}

bool ArchiveTables::directoryInBlock(uint64_t offset) const {
  uint64_t start, end;
  return addChecked(directoryTable_, offset, start) && addChecked(start, archive::kDirectoryEntryBytes, end) &&
         end <= block_.size();
}

ArchiveFileEntry ArchiveTables::fileEntry(uint64_t offset) const {
  // No bounds check is made here; this relies on validate having proved the offset.
  const uint8_t* p = block_.data() + fileTable_ + offset;
  ArchiveFileEntry e;
  e.nameOffset = loadU64(p);
  e.attributes = loadU64(p + 8);
  e.creationTime = loadU64(p + 16);
  e.lastAccessTime = loadU64(p + 24);
  e.lastWriteTime = loadU64(p + 32);
  e.dataOffset = loadU64(p + 40);
  e.size = loadU64(p + 48);
  e.lzSize = loadU64(p + 56);
  e.huffmanSize = loadU64(p + 64);
  return e;
}

ArchiveDirectoryEntry ArchiveTables::directory(uint64_t offset) const {
  const uint8_t* p = block_.data() + directoryTable_ + offset;
  return {loadU64(p), loadU64(p + 8), loadU64(p + 16), loadU64(p + 24)};
}

namespace {

// Scans whole units of unitBytes and stops at the first all-zero unit or where the next unit would
// pass `bytes`; a trailing partial unit is dropped. For example, with 2-byte units, "A\0B\0\0\0"
// gives 4 bytes. The raw code-page bytes are returned unconverted.
std::string nameCopy(const uint8_t* start, size_t bytes, size_t unitBytes) {
  size_t length = 0;
  while (length + unitBytes <= bytes) {
    bool zero = true;
    for (size_t i = 0; i < unitBytes; ++i) zero = zero && start[length + i] == 0;
    if (zero) break;
    length += unitBytes;
  }
  return std::string(reinterpret_cast<const char*>(start), length);
}

}  // namespace

std::string ArchiveTables::upperName(const ArchiveFileEntry& entry) const {
  const uint8_t* p = block_.data() + entry.nameOffset;
  return nameCopy(p + 4, size_t{loadU16(p)} * 4, unitBytes_);
}

std::string ArchiveTables::storedName(const ArchiveFileEntry& entry) const {
  const uint8_t* p = block_.data() + entry.nameOffset;
  const size_t copyBytes = size_t{loadU16(p)} * 4;
  // The stored name follows the 4-byte head and the units×4 upper-cased copy.
  return nameCopy(p + 4 + copyBytes, copyBytes, unitBytes_);
}

bool ArchiveTables::nameMatches(const ArchiveFileEntry& entry, const ArchiveSearchName& key) const {
  const uint8_t* p = block_.data() + entry.nameOffset;
  // The unit count and the checksum reject most mismatches before any bytes are compared. The
  // compare covers the zero padding too, which makeSearchName leaves zeroed.
  if (loadU16(p) != key.units || loadU16(p + 2) != key.check) return false;
  return std::memcmp(p + 4, key.bytes.data(), size_t{key.units} * 4) == 0;
}

std::string ArchiveTables::buildFileKeyString(const std::string& keyString, const ArchiveFileEntry& entry,
                                              uint64_t enclosingFolder) const {
  // The key string is cut first so the names still fit. For example, "K" with member "A.TXT" in
  // folder "SUB" under the root gives "KA.TXTSUB".
  std::string text = keyString.substr(0, archive::kMaxKeyStringBytes);
  text += upperName(entry);
  uint64_t folder = enclosingFolder;
  // validate() proved every chain ends; the bound only guards misuse.
  for (size_t steps = 0; folder != 0 && steps < block_.size(); ++steps) {
    const ArchiveDirectoryEntry record = directory(folder);
    text += upperName(fileEntry(record.ownEntry));
    // Stops once the limit is reached or the chain has no parent. Any overshoot from the last name
    // is trimmed just below.
    if (text.size() >= archive::kMaxFileKeyStringBytes || record.parent == archive::kNone) break;
    folder = record.parent;
  }
  if (text.size() > archive::kMaxFileKeyStringBytes) text.resize(archive::kMaxFileKeyStringBytes);
  return text;
}

bool ArchiveTables::validate(std::string& error) const {
  // Without this check, the table-capacity subtractions below would wrap around.
  if (fileTable_ > block_.size() || directoryTable_ > block_.size()) {
    error = translateUtf8(u"アーカイブのテーブルがテーブルブロックの外にあります");
    return false;
  }
  if (!directoryInBlock(0)) {
    error = translateUtf8(u"アーカイブにルートフォルダがありません");
    return false;
  }
  // These are capacity bounds. For example, a 1000-byte block with the file table at 280 and
  // 72-byte entries allows (1000-280)/72 = 10 entries.
  const uint64_t maxEntries = (block_.size() - fileTable_) / archive::kFileEntryBytes;
  const uint64_t maxFolders = (block_.size() - directoryTable_) / archive::kDirectoryEntryBytes;

  std::unordered_set<uint64_t> visited{0};
  std::vector<uint64_t> pending{0};
  uint64_t totalEntries = 0;
  while (!pending.empty()) {
    const uint64_t folderOffset = pending.back();
    pending.pop_back();
    const ArchiveDirectoryEntry folder = directory(folderOffset);
    // Written as a subtraction so the running total never overflows. totalEntries stays at or
    // below maxEntries, which bounds the total loop work even for huge claimed counts.
    if (folder.entryCount > maxEntries - totalEntries) {
      error = translateUtf8(u"アーカイブのフォルダの項目数がファイルテーブルに収まりません");
      return false;
    }
    totalEntries += folder.entryCount;
    for (uint64_t i = 0; i < folder.entryCount; ++i) {
      const uint64_t offset = entryOffset(folder, i);
      // An offset below firstEntry means the index product or the addition in entryOffset wrapped.
      if (offset < folder.firstEntry || !fileEntryInBlock(offset)) {
        error = translateUtf8(u"アーカイブのフォルダの項目がファイルテーブルの外にあります");
        return false;
      }
      const ArchiveFileEntry entry = fileEntry(offset);
      if (!nameInBlock(entry.nameOffset)) {
        error = translateUtf8(u"アーカイブの項目の名前がテーブルブロックの外にあります");
        return false;
      }
      if (!entry.isFolder()) continue;
      if (!directoryInBlock(entry.dataOffset)) {
        error = translateUtf8(u"アーカイブのフォルダ情報がテーブルブロックの外にあります");
        return false;
      }
      // visited starts with the root, so an entry leading back to the root is also refused. Each
      // record is queued at most once, which ends the walk.
      if (!visited.insert(entry.dataOffset).second) {
        error = translateUtf8(u"アーカイブの同じフォルダに二度たどり着きます（フォルダの循環）");
        return false;
      }
      pending.push_back(entry.dataOffset);
    }
  }

  // Member keys walk from a folder up through its parents: every chain must
  // reach the root through records whose own entry and name are readable.
  std::unordered_set<uint64_t> reachesRoot{0};
  // Parent links may point at records the downward walk never reached. Each chain is therefore
  // checked record by record. The maxFolders bound stops a parent loop that never meets a proven
  // folder.
  for (uint64_t start : visited) {
    std::vector<uint64_t> chain;
    uint64_t folder = start;
    while (!reachesRoot.count(folder)) {
      if (chain.size() > maxFolders || !directoryInBlock(folder)) {
        error = translateUtf8(u"アーカイブのフォルダの親をたどってもルートに着きません（フォルダの循環）");
        return false;
      }
      chain.push_back(folder);
      const ArchiveDirectoryEntry record = directory(folder);
      if (!fileEntryInBlock(record.ownEntry) || !nameInBlock(fileEntry(record.ownEntry).nameOffset)) {
        error = translateUtf8(u"アーカイブのフォルダ自身の項目がテーブルブロックの外にあります");
        return false;
      }
      // A record with no parent ends its chain and is accepted, just as buildFileKeyString stops
      // there.
      if (record.parent == archive::kNone) break;
      folder = record.parent;
    }
    // Memoised, so later chains stop at the first folder already proven.
    reachesRoot.insert(chain.begin(), chain.end());
  }
  return true;
}

int64_t storedTableBytes(const ArchiveHeader& header, uint64_t archiveSize) {
  if (header.tableOffset > archiveSize) return -1;
  const uint64_t tail = archiveSize - header.tableOffset;
  // A compressed block runs to the end of the archive. For example, with a 1000-byte archive and
  // tableOffset 900, it is 100 bytes; a stored block with tableSize 120 gives -1 instead.
  if (!header.tableStored()) return static_cast<int64_t>(tail);
  return header.tableSize <= tail ? static_cast<int64_t>(header.tableSize) : -1;
}

// stored is taken by value so it can be unscrambled in place. The block starts the key stream at
// key[0].
bool decodeTableBlock(const ArchiveHeader& header, std::vector<uint8_t> stored, const ArchiveKey& baseKey,
                      std::vector<uint8_t>& block, std::string& error) {
  if (header.tableSize > archive::kMaxTableBytes) {
    error = translateUtf8(u"アーカイブのテーブルブロックが大きすぎます");
    return false;
  }
  if (!header.noKey()) xorWithArchiveKey(stored.data(), stored.size(), 0, baseKey);
  if (header.tableStored()) {
    if (stored.size() != header.tableSize) {
      error = translateUtf8(u"アーカイブのテーブルブロックが途中で切れています");
      return false;
    }
    block = std::move(stored);
    return true;
  }
  const int64_t lzBytes = huffmanDecodedSize(stored);
  // An LZ stream is at most its header plus two bytes per decoded byte.
  if (lzBytes < 0 || static_cast<uint64_t>(lzBytes) > uint64_t{header.tableSize} * 2 + kLzHeaderBytes) {
    error = translateUtf8(u"アーカイブのテーブルブロックが破損しています");
    return false;
  }
  // And every size the streams claim is held to what their bytes can give,
  // so a short block cannot make us allocate for a large one.
  if (static_cast<uint64_t>(lzBytes) > huffmanExpansionLimit(stored.size()) ||
      header.tableSize > lzExpansionLimit(static_cast<uint64_t>(lzBytes))) {
    error = translateUtf8(u"アーカイブのテーブルブロックが破損しています");
    return false;
  }
  // Allocation happens only after every claimed size has passed the checks above.
  std::vector<uint8_t> lz(static_cast<size_t>(lzBytes));
  if (!huffmanDecode(stored, lz) || lzDecodedSize(lz) != int64_t{header.tableSize} ||
      !lzDecodeGrowing(lz, block)) {
    error = translateUtf8(u"アーカイブのテーブルブロックが破損しています");
    return false;
  }
  return true;
}

// ---- Member data

bool describeArchiveMember(const ArchiveHeader& header, const ArchiveFileEntry& entry, uint64_t archiveSize,
                           ArchiveMemberLayout& layout, std::string& error) {
  // In partial mode, only k KiB at each end of the Huffman input are coded, and the middle follows
  // the stream raw. For example, k = 4 and huffmanInput 20000 code 8192 bytes and leave 11808 raw,
  // so storedLength = huffmanSize + 11808.
  layout = ArchiveMemberLayout{};
  layout.lz = entry.lzCoded();
  layout.huffman = entry.huffmanCoded();
  layout.huffmanInput = layout.lz ? entry.lzSize : entry.size;
  const uint64_t k = header.partialHuffmanKiB;
  // The input must be strictly larger than both coded ends. An input of exactly k×2048 bytes is
  // coded whole.
  layout.partial = layout.huffman && k != archive::kWholeHuffman && layout.huffmanInput > k * 2048;

  if (layout.coded() && (entry.size > archive::kMaxDecodedMemberBytes ||
                         (layout.lz && entry.lzSize > archive::kMaxDecodedMemberBytes))) {
    error = translateUtf8(u"アーカイブの格納ファイルが大きすぎます");
    return false;
  }
  bool fits = true;
  if (layout.huffman) {
    layout.storedLength = entry.huffmanSize;
    if (layout.partial) fits = addChecked(entry.huffmanSize, layout.huffmanInput - k * 2048, layout.storedLength);
  } else {
    layout.storedLength = layout.lz ? entry.lzSize : entry.size;
  }
  uint64_t end = 0;
  // The stored range must start and end inside the archive, with each sum overflow-checked.
  fits = fits && addChecked(header.dataAreaOffset, entry.dataOffset, layout.storedOffset) &&
         addChecked(layout.storedOffset, layout.storedLength, end) && end <= archiveSize;
  if (!fits) {
    error = translateUtf8(u"アーカイブの格納ファイルのデータがアーカイブの外にあります");
    return false;
  }
  return true;
}

bool decodeArchiveMember(std::span<const uint8_t> stored, const ArchiveMemberLayout& layout,
                         const ArchiveFileEntry& entry, uint8_t partialHuffmanKiB, std::vector<uint8_t>& output,
                         std::string& error) {
  // The sizes a coded member claims must be ones its stored bytes can give,
  // before anything is allocated for them.
  const uint64_t huffmanOutput = layout.partial ? uint64_t{partialHuffmanKiB} * 2048 : layout.huffmanInput;
  if ((layout.huffman && huffmanOutput > huffmanExpansionLimit(entry.huffmanSize)) ||
      (layout.lz && entry.size > lzExpansionLimit(entry.lzSize))) {
    error = translateUtf8(u"アーカイブの格納ファイルが大きすぎます");
    return false;
  }
  // Set before decoding so each bare `return false` below reports corruption. It is also left set
  // when decoding succeeds.
  error = translateUtf8(u"アーカイブの格納ファイルの圧縮データが破損しています");
  std::vector<uint8_t> afterHuffman;
  std::span<const uint8_t> lzInput = stored;
  if (layout.huffman) {
    const uint64_t half = uint64_t{partialHuffmanKiB} * 1024;
    const uint64_t expected = layout.partial ? half * 2 : layout.huffmanInput;
    // stored is expected to span layout.storedLength bytes, so the Huffman stream and any raw
    // middle both lie in it.
    const std::span<const uint8_t> huffman = stored.first(static_cast<size_t>(entry.huffmanSize));
    if (huffmanDecodedSize(huffman) != static_cast<int64_t>(expected)) return false;
    std::vector<uint8_t> decoded(static_cast<size_t>(expected));
    if (!huffmanDecode(huffman, decoded)) return false;
    if (layout.partial) {
      // The coded ends around the raw middle that follows the Huffman stream.
      const size_t n = static_cast<size_t>(layout.huffmanInput);
      const size_t h = static_cast<size_t>(half);
      afterHuffman.resize(n);
      std::copy_n(decoded.begin(), h, afterHuffman.begin());
      std::copy_n(decoded.begin() + static_cast<ptrdiff_t>(h), h, afterHuffman.begin() + static_cast<ptrdiff_t>(n - h));
      std::copy_n(stored.begin() + static_cast<ptrdiff_t>(entry.huffmanSize), n - 2 * h,
                  afterHuffman.begin() + static_cast<ptrdiff_t>(h));
    } else {
      afterHuffman = std::move(decoded);
    }
    if (!layout.lz) {
      output = std::move(afterHuffman);
      return true;
    }
    // The span views afterHuffman, which stays alive to the end of the function.
    lzInput = afterHuffman;
  }
  if (layout.lz) {
    // After Huffman decoding, the span already holds exactly lzSize bytes; for an LZ-only member,
    // stored is cut to lzSize.
    lzInput = lzInput.first(static_cast<size_t>(entry.lzSize));
    return lzDecodedSize(lzInput) == static_cast<int64_t>(entry.size) && lzDecodeGrowing(lzInput, output);
  }
  // Uncoded members are copied as stored.
  output.assign(stored.begin(), stored.end());
  return true;
}
