#pragma once
// Writes ".kova" archives and archive key files, for tests, benchmarks and
// packing the demo game. Everything the reader checks comes from the same
// constants (data/archive_constants.h), so what is written here opens there.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

enum class ArchiveEncoding {
  Stored,
  Lz,
  Huffman,
  LzHuffman,
  Smallest,  // whichever of the four comes out smallest
};

struct ArchiveInputFile {
  std::string path;  // UTF-8, "/" separated, below the archive's root; a trailing "/" makes an empty folder
  std::vector<uint8_t> bytes;
  ArchiveEncoding encoding = ArchiveEncoding::Smallest;
  uint64_t lastWriteTime = 0;  // Windows FILETIME
};

struct ArchiveWriteOptions {
  std::optional<std::string> keyString;  // none: the format's default string
  bool noKey = false;                    // nothing is XORed
  bool storeTable = false;               // table block stored as is, not LZ- and Huffman-coded
  uint32_t codePage = 932;               // of every name
  uint8_t partialHuffmanKiB = 255;       // 255: Huffman codes whole members
  int variant = 0;                       // header flags bits 16-31
};

// The escape-byte LZ stream of `data` (9-byte header included).
std::vector<uint8_t> lzEncode(std::span<const uint8_t> data);
// The Huffman stream of `data` (weight header included).
std::vector<uint8_t> huffmanEncode(std::span<const uint8_t> data);

// The whole archive. Folders come from the paths; entries keep the order of
// `files` within each folder. Throws std::invalid_argument for an empty or
// doubled path.
std::vector<uint8_t> packArchive(const std::vector<ArchiveInputFile>& files, const ArchiveWriteOptions& options);

// Every file below `folder` (names in sorted order), each coded with
// `encoding`. False when the folder cannot be read.
bool packFolder(const std::string& folder, const ArchiveWriteOptions& options, ArchiveEncoding encoding,
                std::vector<uint8_t>& archive);

// The key file that holds `keyString` (1 to 127 bytes; the reader ends the
// key at a zero byte) and selects archive extension `extensionIndex` (0 to
// 7). `seed` drives the scrambling and the filler. Empty when the arguments
// are out of range.
std::vector<uint8_t> makeKeyFile(const std::string& keyString, int extensionIndex, uint8_t seed);

// Writes bytes to a file (replacing it). False on any failure.
bool writeBytesToFile(const std::string& path, std::span<const uint8_t> bytes);
