/*
 * Checks the save buffer's basic readers and writers. Writing takes two passes started with
 * beginSaveWrite: the counting pass (true) only advances position so the size is known, and the
 * second pass, given that size, fills data. Reading starts with beginSaveRead on a byte vector and
 * a format version. A reader that lacks the bytes it needs returns false, sets overrun and leaves
 * its target and the position as they were. A text carries a length, two bytes for Text16 and four
 * for Text32, that counts its trailing zero.
 */
#include <gtest/gtest.h>

#include "core/globals.h"
#include "save_bytes.h"
#include "state/save_buffer.h"

namespace {

TEST(SaveBufferTest, CountingPassStoresNothingAndSizesExactly) {
  auto writeAll = [] {
    saveWriteByte(0xAB);
    saveWriteInt16(-2);
    saveWriteInt32(0x12345678);
    saveWriteText16("hi");
    saveWriteText32("");
  };
  beginSaveWrite(true);
  writeAll();
  EXPECT_TRUE(saveBuffer.data.empty());
  // 1 + 2 + 4 bytes for the numbers, then "hi" as a two-byte length, two characters and a zero,
  // then "" as a four-byte length and a zero: 17 in all.
  EXPECT_EQ(saveBuffer.position, 1 + 2 + 4 + (2 + 3) + (4 + 1));
  EXPECT_EQ(saveBuffer.version, saveFormatVersion);

  const auto bytes = writeSection(writeAll);
  // -2 becomes FE FF and 0x12345678 becomes 78 56 34 12, low byte first; the text lengths 3 and 1
  // count the trailing zero.
  const std::vector<uint8_t> expected = {0xAB, 0xFE, 0xFF, 0x78, 0x56, 0x34, 0x12, 3, 0, 'h',
                                         'i',  0,    1,    0,    0,    0,    0};
  EXPECT_EQ(bytes, expected);
  EXPECT_EQ(saveBuffer.itemWidth, 1);
}

TEST(SaveBufferTest, ReadersStopAtTheEnd) {
  beginSaveRead({1, 2, 3}, saveFormatVersion);
  int16_t v16 = 0;
  EXPECT_TRUE(saveReadInt16(v16));
  EXPECT_EQ(v16, 0x0201);
  int32_t v32 = 99;
  // Only one byte is left after the 16-bit read, so the 32-bit read fails without moving the
  // position, and the remaining byte can still be read.
  EXPECT_FALSE(saveReadInt32(v32));
  EXPECT_EQ(v32, 99);
  EXPECT_EQ(saveBuffer.overrun, 1);
  EXPECT_EQ(saveBuffer.position, 2);
  uint8_t b = 0;
  EXPECT_TRUE(saveReadByte(b));
  EXPECT_EQ(b, 3);
  EXPECT_FALSE(saveReadByte(b));
}

TEST(SaveBufferTest, TextsEndAtTheirFirstZeroAndRejectBadLengths) {
  struct Case {
    SaveBytes bytes;
    bool wide;
    bool ok;
    std::string text;
    int32_t position;
  };
  std::vector<Case> cases;
  // A length of 6 covers "ab", a zero and "cd" with its zero; the text stops at the first zero,
  // but all 6 bytes are consumed, giving 2 + 6 = 8.
  cases.push_back({SaveBytes().i16(6).u8('a').u8('b').u8(0).u8('c').u8('d').u8(0), false, true, "ab", 8});
  cases.push_back({SaveBytes().i16(0), false, true, "", 2});
  // A negative length is refused after the length itself has been read, so the position stays at
  // 2.
  cases.push_back({SaveBytes().i16(-1).u8(0), false, false, "", 2});
  // A length of 9 asks for more than the 2 bytes that are left, so the text is refused.
  cases.push_back({SaveBytes().i16(9).u8('x').u8(0), false, false, "", 2});
  cases.push_back({SaveBytes().i32(3).u8('o').u8('k').u8(0), true, true, "ok", 7});
  cases.push_back({SaveBytes().i32(-100), true, false, "", 4});
  cases.push_back({SaveBytes().i32(2).u8('n').u8('o'), true, true, "no", 6});  // no zero inside its length
  for (size_t i = 0; i < cases.size(); ++i) {
    beginSaveRead(cases[i].bytes.bytes, saveFormatVersion);
    std::string text;
    const bool ok = cases[i].wide ? saveReadText32(text) : saveReadText16(text);
    EXPECT_EQ(ok, cases[i].ok) << i;
    EXPECT_EQ(text, cases[i].text) << i;
    EXPECT_EQ(saveBuffer.position, cases[i].position) << i;
    // overrun is set exactly in the refused cases.
    EXPECT_EQ(saveBuffer.overrun != 0, !cases[i].ok) << i;
  }
}

TEST(SaveBufferTest, ShortTextsTooLongForTheirLengthAreCutBeforeAWholeCharacter) {
  // 32766 is the largest text a 16-bit length can hold, since the length 32767 also counts the
  // zero; 32765 'a's put the limit one byte further on.
  const std::string a(32765, 'a');
  struct Case {
    std::string text;
    size_t kept;
  } const cases[] = {
      {std::string(32766, 'b'), 32766},      // exactly fits
      {std::string(40000, 'c'), 32766},      // cut at the limit
      {a + "\xE3\x81\x82" + "tail", 32765},  // "あ" straddles the limit: left out whole
      {a + "z\xE3\x81\x82", 32766},          // the limit falls on a character's start
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kept);
    const auto bytes = writeSection([&] { saveWriteText16(c.text); });
    // The written section is the two-byte length, the kept text and one zero.
    ASSERT_EQ(bytes.size(), 2 + c.kept + 1);
    beginSaveRead(bytes, saveFormatVersion);
    std::string read;
    ASSERT_TRUE(saveReadText16(read));
    EXPECT_EQ(read, c.text.substr(0, c.kept));
    // The reader consumes the whole section, cut text included.
    EXPECT_EQ(saveBuffer.position, saveBuffer.size);
  }
}

TEST(SaveBufferTest, CodePageTextsAreConverted) {
  const int32_t saved = codePageIndex;
  codePageIndex = 0;  // Japanese
  // With codePageIndex 0, version 100 and false, the two text bytes are read as code-page text and
  // come back as "あ".
  beginSaveRead(SaveBytes().i16(3).u8(0x82).u8(0xA0).u8(0).bytes, 100, false);
  std::string text;
  ASSERT_TRUE(saveReadText16(text));
  EXPECT_EQ(text, "あ");
  // codePageIndex is global, so it is put back for the tests that follow.
  codePageIndex = saved;
}

}  // namespace
