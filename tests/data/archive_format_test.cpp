// Keys, XOR, search names and wildcards of ".kova" archives.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/archive_constants.h"
#include "data/archive_format.h"
#include "data/archive_names.h"

namespace {

// Checks the stateless format helpers of the archives: the seven-byte key derived from a key
// string, XOR with that key from any archive position, the padded upper-case search names built
// from path parts in several code pages, the reading of stored code-page numbers, single-pass
// wildcard matching, the 64-byte header, and the checks that place a member's stored bytes inside
// the archive. keyOf, searchName and searchBytes only adapt arguments and results, so each case
// can state its expected bytes directly. The tests share no state.
ArchiveKey keyOf(std::initializer_list<uint8_t> bytes) {
  ArchiveKey key;
  // Every call here passes exactly seven bytes, the key length the XOR test below cycles through.
  std::copy(bytes.begin(), bytes.end(), key.bytes.begin());
  return key;
}

TEST(ArchiveKeyDerivation, CrcOfEvenAndOddBytes) {
  // crc32("aceg") = 0x2313511A, crc32("bdfh") = 0x..7BA623: four bytes of the
  // first and the three low bytes of the second, least significant first.
  EXPECT_EQ(makeArchiveKey(std::string("abcdefgh")), keyOf({0x1A, 0x51, 0x13, 0x23, 0x23, 0xA6, 0x7B}));
  // A length of 0 measures the text up to its zero.
  EXPECT_EQ(makeArchiveKey(reinterpret_cast<const uint8_t*>("abcdefgh"), 0),
            keyOf({0x1A, 0x51, 0x13, 0x23, 0x23, 0xA6, 0x7B}));
}

TEST(ArchiveKeyDerivation, ShortKeysAreExtendedByTheDefault) {
  // The explicit byte count keeps the whole default string, even if it holds a zero byte.
  const std::string suffix(archive::kDefaultKeyString, archive::kDefaultKeyStringBytes);
  // An empty key string yields the same key as the default string alone, so the default fills the
  // whole gap.
  EXPECT_EQ(makeArchiveKey(std::string()), makeArchiveKey(suffix));
  // Keys of one to three bytes get the default string appended before the CRCs are taken.
  for (const std::string shortKey : {"a", "ab", "abc"}) {
    SCOPED_TRACE(shortKey);
    EXPECT_EQ(makeArchiveKey(shortKey), makeArchiveKey(shortKey + suffix));
  }
  // Four bytes are already long enough: appending the default now changes the key.
  EXPECT_NE(makeArchiveKey(std::string("abcd")), makeArchiveKey("abcd" + suffix));
}

TEST(ArchiveXor, FollowsTheKeyPositionModuloSeven) {
  const ArchiveKey key = keyOf({1, 2, 4, 8, 16, 32, 64});
  std::vector<uint8_t> bytes(300);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 37);
  // Position 7003 starts at key byte 7003 % 7 = 3. The largest position starts at byte 1, since
  // 2^64 − 1 leaves 1 modulo 7. The expected value reduces the position before adding i, so it
  // never overflows.
  for (uint64_t position : {uint64_t{0}, uint64_t{5}, uint64_t{7} * 1000 + 3, ~uint64_t{0}}) {
    SCOPED_TRACE(position);
    // 56 is 7 × 8, a whole number of key cycles and of 8-byte words. 55 and 57 end one byte short
    // and one byte over, and 0 must change nothing.
    for (size_t count : {size_t{0}, size_t{1}, size_t{55}, size_t{56}, size_t{57}, size_t{300}}) {
      std::vector<uint8_t> fast = bytes;
      xorWithArchiveKey(fast.data(), count, position, key);
      // Bytes at or after count must come out untouched.
      for (size_t i = 0; i < bytes.size(); ++i) {
        const uint8_t expected =
            i < count ? static_cast<uint8_t>(bytes[i] ^ key.bytes[(position % 7 + i) % 7]) : bytes[i];
        ASSERT_EQ(fast[i], expected) << "count " << count << " byte " << i;
      }
      // XOR is its own inverse, so a second pass from the same position restores the input.
      xorWithArchiveKey(fast.data(), count, position, key);
      EXPECT_EQ(fast, bytes);
    }
  }
}

std::string searchBytes(const ArchiveSearchName& name) {
  // A name takes units four-byte groups, so the view ends after the zero padding.
  return std::string(reinterpret_cast<const char*>(name.bytes.data()), size_t{name.units} * 4);
}

ArchiveSearchName searchName(const std::string& path, int codePage, int64_t* consumed = nullptr) {
  ArchiveSearchName name;
  // makeSearchName returns how many input bytes it used, stopping before a separator, or -1 when
  // the part is too long.
  const int64_t used =
      makeSearchName(reinterpret_cast<const uint8_t*>(path.data()), path.size(), codePage, name);
  if (consumed) *consumed = used;
  return name;
}

TEST(ArchiveSearchNames, UnitsPaddingAndCheck) {
  // Four letters plus a terminating zero need five bytes, rounded up to two units of four; "A.B"
  // plus its zero fits exactly in one.
  ArchiveSearchName four = searchName("abcd", 932);
  EXPECT_EQ(four.units, 2);
  EXPECT_EQ(searchBytes(four), std::string("ABCD\0\0\0\0", 8));
  // The check is the sum of the upper-cased bytes, 65 + 66 + 67 + 68 = 266.
  EXPECT_EQ(four.check, 'A' + 'B' + 'C' + 'D');

  ArchiveSearchName three = searchName("a.b", 932);
  EXPECT_EQ(three.units, 1);
  EXPECT_EQ(searchBytes(three), std::string("A.B\0", 4));

  int64_t consumed = 0;
  ArchiveSearchName first = searchName("map\\x.png", 932, &consumed);
  // Either kind of slash ends the part and is not counted, so only "map" is used.
  EXPECT_EQ(consumed, 3);
  EXPECT_EQ(searchBytes(first), std::string("MAP\0", 4));
  searchName("map/x.png", 932, &consumed);
  EXPECT_EQ(consumed, 3);

  // A 1025-byte part is refused outright, with no units and a result of -1.
  EXPECT_EQ(searchName(std::string(1025, 'a'), 932, &consumed).units, 0);
  EXPECT_EQ(consumed, -1);
}

TEST(ArchiveSearchNames, DoubleByteCharactersStayWhole) {
  int64_t consumed = 0;
  // 0x95 0x5C is one character in code page 932: its trail byte is not a
  // separator. 0x82 0x61 is another: its trail byte is not a letter.
  const ArchiveSearchName name = searchName("\x95\x5C\x82\x61z/q", 932, &consumed);
  // Two two-byte characters and "z" make five bytes, padded to eight.
  EXPECT_EQ(consumed, 5);
  EXPECT_EQ(searchBytes(name), std::string("\x95\x5C\x82\x61Z\0\0\0", 8));
  // In code page 1252 the same bytes are single characters.
  EXPECT_EQ(searchName("\x95\x5C\x82\x61z/q", 1252, &consumed).length, 1u);
  // Here the second byte is taken as a backslash, so the name stops after one byte.
  EXPECT_EQ(consumed, 1);
}

TEST(ArchiveSearchNames, WideCodePages) {
  int64_t consumed = 0;
  // In 1200 each character is two bytes, low byte first. "/\0" stops the name after four bytes,
  // and the two-byte terminator pads it to eight.
  const ArchiveSearchName le = searchName(std::string("a\0b\0/\0", 6), 1200, &consumed);
  EXPECT_EQ(consumed, 4);
  EXPECT_EQ(searchBytes(le), std::string("A\0B\0\0\0\0\0", 8));
  // 1201 puts the high byte first, so "\0\\" is the separator; only the letter byte is
  // upper-cased.
  const ArchiveSearchName be = searchName(std::string("\0a\0\\", 4), 1201, &consumed);
  EXPECT_EQ(consumed, 2);
  EXPECT_EQ(searchBytes(be), std::string("\0A\0\0", 4));
}

TEST(ArchiveCodePages, UnknownValuesReadAs932) {
  for (uint32_t known : {932u, 936u, 949u, 950u, 1252u, 65001u, 1200u, 1201u, 32766u, 32767u, 32764u})
    EXPECT_EQ(archiveCodePage(known), static_cast<int>(known));
  // Values outside that list, such as 0, 437 and the largest 32-bit value, read as 932.
  for (uint32_t unknown : {0u, 437u, 65000u, 0xFFFFFFFFu}) EXPECT_EQ(archiveCodePage(unknown), 932);
}

TEST(ArchiveWildcards, NoBacktracking) {
  struct Case {
    const char* name;
    const char* pattern;
    bool matches;
  };
  // "*" consumes characters up to the first "." of the name and is never retried at a later dot,
  // so "A.B.PNG" fails. An empty pattern matches only an empty name, and "**" acts like one "*".
  const Case cases[] = {
      {"A.PNG", "*.PNG", true},
      {"A.B.PNG", "*.PNG", false},  // "*" stops at the first "."
      {".", "*.PNG", false},
      {"..", "*.PNG", false},
      {"A.PNG", "*", true},
      {".", "*", true},
      {"", "*", true},
      {"ABC", "A?C", true},
      {"AC", "A?C", false},
      {"ABCD", "A?C", false},
      {"MAP001.MPS", "MAP???.MPS", true},
      {"X", "", false},
      {"", "", true},
      {"A.PNG", "A**.PNG", true},
      {"A.PNG", "a.png", false},  // names and patterns arrive upper-cased
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " ~ " + c.pattern);
    EXPECT_EQ(matchWildcard(c.name, c.pattern, 932), c.matches);
  }
  // "?" takes a whole double-byte character.
  EXPECT_TRUE(matchWildcard("\x82\xA0.TXT", "?.TXT", 932));
  // Two "?" need two characters before ".TXT", and the name has only one.
  EXPECT_FALSE(matchWildcard("\x82\xA0.TXT", "??.TXT", 932));
}

TEST(ArchiveHeaderLayout, RoundTripsAndRefusesOtherVersions) {
  ArchiveHeader header;
  header.tableSize = 1234;
  header.dataAreaOffset = 64;
  header.tableOffset = 0x123456789ull;
  header.fileTableOffset = 40;
  header.directoryTableOffset = 400;
  header.codePage = 65001;
  // The variant sits in the high 16 bits; the low value 3 sets both flags read back by noKey and
  // tableStored.
  header.flags = 314u << 16 | 3;
  header.partialHuffmanKiB = 9;
  auto bytes = serialiseArchiveHeader(header);
  // The serialised header begins with the magic "DX" and carries the version in byte 2; the
  // version parse accepts here is 8.
  EXPECT_EQ(bytes[0], 'D');
  EXPECT_EQ(bytes[1], 'X');
  ArchiveHeader read;
  ASSERT_TRUE(parseArchiveHeader(bytes, read));
  EXPECT_EQ(read.tableOffset, header.tableOffset);
  EXPECT_EQ(read.variant(), 314);
  EXPECT_TRUE(read.noKey());
  EXPECT_TRUE(read.tableStored());
  EXPECT_EQ(read.partialHuffmanKiB, 9);
  // Version 7, a lower-case magic and a 63-byte buffer are each refused.
  bytes[2] = 7;
  EXPECT_FALSE(parseArchiveHeader(bytes, read));
  bytes[2] = 8;
  bytes[0] = 'd';
  EXPECT_FALSE(parseArchiveHeader(bytes, read));
  EXPECT_FALSE(parseArchiveHeader(std::span<const uint8_t>(bytes).first(63), read));
}

TEST(ArchiveMemberLayouts, PartialHuffmanThreshold) {
  ArchiveHeader header;
  header.dataAreaOffset = 64;
  header.partialHuffmanKiB = 1;  // partial above 2048 input bytes
  ArchiveFileEntry entry;
  entry.huffmanSize = 100;
  ArchiveMemberLayout layout;
  std::string error;
  // 2048 input bytes are not above the threshold, so the whole member is Huffman-coded and only
  // its 100-byte stream is stored.
  entry.size = 2048;
  ASSERT_TRUE(describeArchiveMember(header, entry, 1 << 20, layout, error));
  EXPECT_FALSE(layout.partial);
  EXPECT_EQ(layout.storedLength, 100u);
  entry.size = 2049;
  ASSERT_TRUE(describeArchiveMember(header, entry, 1 << 20, layout, error));
  EXPECT_TRUE(layout.partial);
  EXPECT_EQ(layout.storedLength, 101u);  // the Huffman stream and one raw byte
  // 255 gives no partial member even for 524288 bytes, though 255 × 2048 is only 522240, so 255
  // does not follow the same rule as 1.
  header.partialHuffmanKiB = 255;
  entry.size = 1 << 19;
  ASSERT_TRUE(describeArchiveMember(header, entry, 1 << 20, layout, error));
  EXPECT_FALSE(layout.partial);

  // Data beyond the archive, and offsets that wrap, are refused.
  entry = ArchiveFileEntry{};
  entry.size = 10;
  entry.dataOffset = 1000;
  // Offsets count from dataAreaOffset: 64 + 1000 + 10 = 1074, so a 1073-byte archive is one byte
  // short and a 1074-byte one fits exactly.
  EXPECT_FALSE(describeArchiveMember(header, entry, 1073, layout, error));
  EXPECT_TRUE(describeArchiveMember(header, entry, 1074, layout, error));
  // Adding this offset to the data area would wrap past 2^64.
  entry.dataOffset = ~uint64_t{0} - 20;
  EXPECT_FALSE(describeArchiveMember(header, entry, 1 << 20, layout, error));
  entry.dataOffset = 0;
  entry.lzSize = uint64_t{1} << 40;
  // An LZ size of 2^40 is refused even when the archive size allows every offset.
  EXPECT_FALSE(describeArchiveMember(header, entry, ~uint64_t{0}, layout, error));
}

}  // namespace
