#pragma once
// The byte layout of a ".kova" archive: the 64-byte header, the table block
// (names, file entries, folder records), the keys that scramble it, and how
// a member's stored bytes become its contents.
//
// Archives are outside input. ArchiveTables::validate walks the whole tree
// once when an archive opens and refuses anything a later lookup could trip
// over (entries outside the block, a folder reached twice, a parent chain
// that never reaches the root), so lookups after it need no checks of their
// own. Member data is checked when a member opens.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "data/archive_constants.h"
#include "data/archive_names.h"

struct ArchiveHeader {
  uint16_t magic = archive::kMagic;
  uint16_t version = archive::kVersion;
  uint32_t tableSize = 0;
  uint64_t dataAreaOffset = 0;
  uint64_t tableOffset = 0;
  uint64_t fileTableOffset = 0;
  uint64_t directoryTableOffset = 0;
  uint32_t codePage = 932;
  uint32_t flags = 0;
  uint8_t partialHuffmanKiB = archive::kWholeHuffman;

  bool noKey() const { return (flags & archive::kFlagNoKey) != 0; }
  bool tableStored() const { return (flags & archive::kFlagTableStored) != 0; }
  int variant() const { return static_cast<int>(flags >> archive::kVariantShift); }
};

// False when the magic or the version is wrong. The code page is taken as
// written; archiveCodePage turns it into the one a reader uses.
bool parseArchiveHeader(std::span<const uint8_t> bytes, ArchiveHeader& header);
std::array<uint8_t, archive::kHeaderBytes> serialiseArchiveHeader(const ArchiveHeader& header);

// ---- Keys
struct ArchiveKey {
  std::array<uint8_t, 7> bytes{};
  bool operator==(const ArchiveKey&) const = default;
};

// A length of 0 measures the text up to its first zero; texts shorter than
// 4 bytes are extended by the default key string first.
ArchiveKey makeArchiveKey(const uint8_t* text, size_t length);
inline ArchiveKey makeArchiveKey(const std::string& text) {
  return makeArchiveKey(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// bytes[i] ^= key[(keyPosition + i) mod 7].
void xorWithArchiveKey(uint8_t* bytes, uint64_t count, uint64_t keyPosition, const ArchiveKey& key);

// ---- Tables
struct ArchiveFileEntry {
  uint64_t nameOffset = 0;
  uint64_t attributes = 0;
  uint64_t creationTime = 0;
  uint64_t lastAccessTime = 0;
  uint64_t lastWriteTime = 0;
  uint64_t dataOffset = 0;
  uint64_t size = 0;
  uint64_t lzSize = archive::kNone;
  uint64_t huffmanSize = archive::kNone;

  bool isFolder() const { return (attributes & archive::kFolderAttribute) != 0; }
  bool lzCoded() const { return lzSize != archive::kNone; }
  bool huffmanCoded() const { return huffmanSize != archive::kNone; }
};

struct ArchiveDirectoryEntry {
  uint64_t ownEntry = 0;
  uint64_t parent = archive::kNone;
  uint64_t entryCount = 0;
  uint64_t firstEntry = 0;
};

void serialiseFileEntry(const ArchiveFileEntry& entry, uint8_t* out);
void serialiseDirectoryEntry(const ArchiveDirectoryEntry& entry, uint8_t* out);

// The decoded table block and the positions of its three tables.
class ArchiveTables {
 public:
  ArchiveTables() = default;
  // `unitBytes` is the code unit of the archive's code page (1, 2 or 4):
  // names end at their first zero unit.
  ArchiveTables(std::vector<uint8_t> block, uint64_t fileTableOffset, uint64_t directoryTableOffset,
                size_t unitBytes = 1)
      : block_(std::move(block)),
        fileTable_(fileTableOffset),
        directoryTable_(directoryTableOffset),
        unitBytes_(unitBytes) {}

  // Walks every folder from the root; false with a message on damage.
  bool validate(std::string& error) const;

  // The accessors below assume validate() passed and the offset came from
  // the tables themselves.
  ArchiveFileEntry fileEntry(uint64_t offset) const;
  ArchiveDirectoryEntry directory(uint64_t offset) const;
  // The upper-cased and the stored name of an entry, each up to its first
  // zero within the name's units.
  std::string upperName(const ArchiveFileEntry& entry) const;
  std::string storedName(const ArchiveFileEntry& entry) const;
  bool nameMatches(const ArchiveFileEntry& entry, const ArchiveSearchName& key) const;
  // The folder record a folder entry leads to.
  uint64_t folderOf(const ArchiveFileEntry& entry) const { return entry.dataOffset; }
  uint64_t entryOffset(const ArchiveDirectoryEntry& folder, uint64_t index) const {
    return folder.firstEntry + index * archive::kFileEntryBytes;
  }
  // The key string of one member: the key string, the member's upper-cased
  // name, then the names of its enclosing folders innermost first (the
  // root's excluded), cut to 2040 bytes.
  std::string buildFileKeyString(const std::string& keyString, const ArchiveFileEntry& entry,
                                 uint64_t enclosingFolder) const;

  const std::vector<uint8_t>& block() const { return block_; }

 private:
  bool nameInBlock(uint64_t nameOffset) const;
  bool fileEntryInBlock(uint64_t offset) const;
  bool directoryInBlock(uint64_t offset) const;

  std::vector<uint8_t> block_;
  uint64_t fileTable_ = 0;
  uint64_t directoryTable_ = 0;
  size_t unitBytes_ = 1;
};

// Turns the stored table block (the table-size bytes at the table offset
// when the block is stored, else every byte from the table offset to the end
// of the archive) into the decoded block: XOR with the base key unless the
// archive is keyless, then Huffman and LZ unless it is stored. False with a
// message on damage.
bool decodeTableBlock(const ArchiveHeader& header, std::vector<uint8_t> stored, const ArchiveKey& baseKey,
                      std::vector<uint8_t>& block, std::string& error);
// Size in bytes of the stored table block for an archive of `archiveSize`
// bytes, or -1 when it does not lie inside the archive.
int64_t storedTableBytes(const ArchiveHeader& header, uint64_t archiveSize);

// ---- Member data
struct ArchiveMemberLayout {
  uint64_t storedOffset = 0;   // in the archive file
  uint64_t storedLength = 0;   // every stored byte, a raw middle included
  uint64_t huffmanInput = 0;   // bytes the Huffman stream stands for (LZ size or size)
  bool partial = false;
  bool coded() const { return lz || huffman; }
  bool lz = false;
  bool huffman = false;
};

// Where a member's bytes lie and how they are coded; false with a message
// when they do not lie inside an archive of `archiveSize` bytes or a decoded
// size passes the limits.
bool describeArchiveMember(const ArchiveHeader& header, const ArchiveFileEntry& entry, uint64_t archiveSize,
                           ArchiveMemberLayout& layout, std::string& error);

// Decodes a coded member from its unscrambled stored bytes into `output`
// (the member's size). False with a message on damage, and before anything
// is allocated when the member claims sizes its stored bytes cannot give.
bool decodeArchiveMember(std::span<const uint8_t> stored, const ArchiveMemberLayout& layout,
                         const ArchiveFileEntry& entry, uint8_t partialHuffmanKiB, std::vector<uint8_t>& output,
                         std::string& error);
