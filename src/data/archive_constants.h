#pragma once
// Constants of the ".kova" archives and of the archive key file that the
// original program kept built in. The reader, the start-up probe and the
// game builder all take them from here, so an archive or key file written by
// one side always opens on the other. Key strings are secrets of the format:
// they are never logged.

#include <cstddef>
#include <cstdint>

namespace archive {

// ---- Header
inline constexpr uint16_t kMagic = 0x5844;  // "DX"
inline constexpr uint16_t kVersion = 8;
inline constexpr size_t kHeaderBytes = 64;
inline constexpr uint32_t kFlagNoKey = 1u << 0;
inline constexpr uint32_t kFlagTableStored = 1u << 1;
inline constexpr int kVariantShift = 16;
inline constexpr uint8_t kWholeHuffman = 255;  // partial-Huffman size meaning "code it all"
inline constexpr uint64_t kNone = ~uint64_t{0};
inline constexpr uint64_t kFolderAttribute = 0x10;

// ---- Tables
inline constexpr size_t kFileEntryBytes = 72;
inline constexpr size_t kDirectoryEntryBytes = 32;
inline constexpr size_t kMaxNameBytes = 1024;     // one path component
inline constexpr size_t kMaxFileKeyStringBytes = 2040;
inline constexpr size_t kMaxKeyStringBytes = 63;

// ---- Key derivation: the 8 bytes that stand for a missing key string and
// extend one shorter than 4 bytes.
inline constexpr char kDefaultKeyString[9] = "Kv8#pQ2z";
inline constexpr size_t kDefaultKeyStringBytes = 8;

// Key strings of the three archive variants found by the start-up probe
// (header flags bits 16-31 = 0, 300 and 314): the first two are texts of 30
// and 40 characters; the third is 45 characters drawn from the C run time's
// generator seeded with a fixed value (variantKeyString builds it), each
// draw giving one printable character from '!' on.
inline constexpr int kVariants[3] = {0, 300, 314};
inline constexpr const char* kVariantKeyStrings[2] = {
    "kova8v0:Wn3Lr7Tq-Xb2Kd9Pm4Hs6Z",            // 30 characters
    "kova8v300:Hd5Ym2Xe-Qa8Ju1Ct7Gk3Nw6Rf9Bz0",   // 40 characters
};
inline constexpr size_t kVariantKeyLengths[3] = {30, 40, 45};
inline constexpr uint32_t kDrawnVariantKeySeed = 0x314C0DE5u;
inline constexpr int kDrawnVariantKeyFirstChar = '!';
inline constexpr int kDrawnVariantKeyCharCount = 94;  // '!' to '~'

// ---- Limits that keep damaged archives from making us allocate without
// bound. Honest archives stay far below them.
inline constexpr uint64_t kMaxTableBytes = uint64_t{256} << 20;
inline constexpr uint64_t kMaxDecodedMemberBytes = uint64_t{1} << 30;
inline constexpr int kMaxOpenArchives = 4096;
inline constexpr size_t kDefaultExtensionMaxChars = 63;
inline constexpr const char* kDefaultExtension = "DXA";

// ---- Preloading at start-up
inline constexpr uint64_t kPreloadMaxArchiveBytes = uint64_t{1} << 27;  // 134,217,728, excluded
inline constexpr uint64_t kPreloadBudgetCap = 3145728000ull;
inline constexpr uint64_t kPreloadBudgetPercent = 60;  // of available physical memory

// ---- The key file beside the game.
// Header bytes (plain), the scrambled region [kKeyFileRegionStart,
// kKeyFileRegionEnd), the key characters spread over it from
// kKeyFileFirstChar in steps of kKeyFileSpan / n, and the marker byte right
// after the region. The region is XORed with (rand() >> kKeyFileShift) & 0xFF
// of the C run time's generator seeded with the seed byte.
inline constexpr size_t kKeyFileExtensionIndexOffset = 5;
inline constexpr size_t kKeyFileSeedOffset = 9;
inline constexpr size_t kKeyFileKeyLengthOffset = 13;
inline constexpr size_t kKeyFileRegionStart = 16;
inline constexpr size_t kKeyFileRegionEnd = 1040;
inline constexpr size_t kKeyFileFirstChar = 20;
inline constexpr size_t kKeyFileSpan = 1000;
inline constexpr int kKeyFileShift = 4;
inline constexpr size_t kKeyFileMarkerOffset = kKeyFileRegionEnd;
inline constexpr uint8_t kKeyFileMarker = 0xA7;
inline constexpr size_t kKeyFileMinBytes = kKeyFileMarkerOffset + 1;
inline constexpr int kKeyFileMaxKeyLength = 127;
static_assert(kKeyFileFirstChar + kKeyFileSpan <= kKeyFileRegionEnd,
              "every key character must lie inside the scrambled region");

// Key-file candidates beside the game, base names outer, extensions inner.
inline constexpr const char* kKeyFileBaseNames[5] = {"Game", "List", "Data2", "GameFile", "BasicData2"};
inline constexpr const char* kArchiveExtensions[8] = {".kova", ".data", ".pak",     ".bin",
                                                      ".assets", ".content", ".res", ".resource"};

}  // namespace archive
