#include "core/embedded_blocks.h"

#include <gtest/gtest.h>

#include <string>

#include "media/media_test_bytes.h"

namespace {

TEST(EmbeddedBlocksEncode, ByteExactForEveryValueForm) {
  struct Case {
    EmbeddedBlockKind kind;
    int32_t argument;
    std::string expected;
  };
  const Case cases[] = {
      // Three digits and a closing byte: 10 = 0 * 4096 + 0 * 64 + 10.
      {kBlockColor, 10, bytes({0x01, 0x06, 0x02, 0x0E, 0x0E, 0x18, 0x01})},
      // 9999 = 2 * 4096 + 28 * 64 + 15.
      {kBlockColor, 9999, bytes({0x01, 0x06, 0x02, 0x10, 0x2A, 0x1D, 0x01})},
      {kBlockSpeed, 65535, bytes({0x01, 0x06, 0x0C, 0x1D, 0x4D, 0x4D, 0x01})},
      // Three digits without a closing byte, some with an offset of 1.
      {kBlockIcon, 9999, bytes({0x01, 0x05, 0x16, 0x10, 0x2A, 0x1D})},
      {kBlockOutlineColor, -1, bytes({0x01, 0x05, 0x21, 0x0E, 0x0E, 0x0E})},
      // Two digits: 5000 = 78 * 64 + 8 gives the digit 92, the code of "\".
      {kBlockPenMoveX, 0, bytes({0x01, 0x05, 0x18, 0x5C, 0x16, 0x01})},
      // The first digit is not held to 6 bits: 10000 gives 170.
      {kBlockPenX, 5000, bytes({0x01, 0x05, 0x1D, 0xAA, 0x1E, 0x01})},
      {kBlockFontSize, 20, bytes({0x01, 0x05, 0x03, 0x0E, 0x22, 0x01})},
      {kBlockLineSpacing, -1000, bytes({0x01, 0x04, 0x12, 0x0E, 0x0E})},
      // Single bytes.
      {kBlockLetterSpacing, -100, bytes({0x01, 0x03, 0x07, 0x14})},
      {kBlockLetterSpacing, 100, bytes({0x01, 0x03, 0x07, 0xDC})},
      {kBlockFontSlot, 3, bytes({0x01, 0x04, 0x11, 0x11, 0x01})},
      // No value.
      {kBlockBackslash, 0, bytes({0x01, 0x02, 0x01})},
      {kBlockAlignCenter, 0, bytes({0x01, 0x02, 0x14})},
      {kBlockShadowOff, 0, bytes({0x01, 0x02, 0x29})},
      // Not a kind blocks are made of.
      {static_cast<EmbeddedBlockKind>(8), 5, ""},
      {static_cast<EmbeddedBlockKind>(200), 5, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << int{c.kind} << " argument " << c.argument);
    EXPECT_EQ(hex(encodeEmbeddedBlock(c.kind, c.argument)), hex(c.expected));
  }
}

TEST(EmbeddedBlocksEncode, ValuesBeyondTheFormStayClearOfControlBytes) {
  // Whatever a caller hands in, no value byte may become 0x00, 0x01, LF or
  // CR, and the block keeps its length.
  for (EmbeddedBlockKind kind : {kBlockColor, kBlockFontSize, kBlockLetterSpacing, kBlockFontSlot, kBlockIcon}) {
    for (int32_t argument : {INT32_MIN, -20000, -121, -15, 1 << 20, INT32_MAX}) {
      const std::string block = encodeEmbeddedBlock(kind, argument);
      ASSERT_EQ(embeddedBlockSpan(block, 0), block.size()) << int{kind} << " " << argument;
      const bool closing = block.back() == '\x01';
      for (size_t i = 3; i < block.size() - (closing ? 1 : 0); ++i)
        EXPECT_GE(static_cast<uint8_t>(block[i]), 14) << int{kind} << " " << argument;
    }
  }
}

TEST(EmbeddedBlocksDecode, GivesBackWhatWasEncoded) {
  struct Case {
    EmbeddedBlockKind kind;
    int32_t argument;
  };
  const Case cases[] = {
      {kBlockColor, 0},         {kBlockColor, 9999},        {kBlockFontSize, 2},       {kBlockFontSize, 999},
      {kBlockLineHeight, 1920}, {kBlockLetterSpacing, -100}, {kBlockLetterSpacing, 7}, {kBlockSpeed, 65535},
      {kBlockFontSlot, 0},      {kBlockFontSlot, 3},         {kBlockLineSpacing, -1000}, {kBlockLineSpacing, 1000},
      {kBlockIcon, 4095},       {kBlockPenMoveX, -5000},     {kBlockPenMoveY, 5000},   {kBlockPenY, 64},
      {kBlockOutlineColor, -1}, {kBlockOutlineWidth, 5},     {kBlockShadowColor, 9999}, {kBlockImageSize, 999},
      {kBlockLineStartX, -1},   {kBlockFontSizeStep, 4999},  {kBlockShortWait, 0},
  };
  for (const Case& c : cases) {
    const std::string text = "ab" + encodeEmbeddedBlock(c.kind, c.argument) + "c";
    const auto block = decodeEmbeddedBlock(text, 2);
    ASSERT_TRUE(block) << int{c.kind};
    EXPECT_EQ(block->kind, c.kind);
    EXPECT_EQ(block->argument, c.argument) << int{c.kind};
    EXPECT_EQ(block->size, text.size() - 3) << int{c.kind};
  }
  EXPECT_FALSE(decodeEmbeddedBlock("abc", 0));
  // A known kind with a length byte that does not fit its layout: no value.
  const auto odd = decodeEmbeddedBlock(bytes({0x01, 0x03, 0x02, 0x20}), 0);
  ASSERT_TRUE(odd);
  EXPECT_EQ(odd->argument, 0);
  EXPECT_EQ(odd->size, 4u);
}

TEST(EmbeddedBlocksSpan, OnlyLengthsTwoToSixThatEndInsideTheText) {
  struct Case {
    std::string text;
    size_t span;
  };
  const Case cases[] = {
      {bytes({0x01, 0x02, 0x01}), 3},
      {bytes({0x01, 0x06, 0x02, 0x0E, 0x0E, 0x18, 0x01}), 7},
      {bytes({0x01, 0x06, 0x02, 0x0E, 0x0E, 0x18}), 0},  // runs past the end
      {bytes({0x01, 0x01, 0x41}), 0},
      {bytes({0x01, 0x00, 0x41}), 0},
      {bytes({0x01, 0x07, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41}), 0},
      {bytes({0x01, 0xFE, 0x41}), 0},  // a negative length
      {bytes({0x01}), 0},
      {"abc", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(embeddedBlockSpan(c.text, 0), c.span) << hex(c.text);
  EXPECT_EQ(embeddedBlockSpan("", 0), 0u);
  EXPECT_EQ(embeddedBlockSpan("a", 5), 0u);
}

TEST(EmbeddedBlocksFind, BytesInsideBlocksAreNotFound) {
  // \mx[64] stores 5064 = 79 * 64 + 8: its first digit is "]".
  const std::string text = "[" + encodeEmbeddedBlock(kBlockPenMoveX, 64) + "x]:";
  ASSERT_NE(text.find(']'), text.size() - 2);
  EXPECT_EQ(findByteSkippingBlocks(text, ']', 0), text.size() - 2);
  EXPECT_EQ(findByteSkippingBlocks(text, ':', 0), text.size() - 1);
  EXPECT_EQ(findByteSkippingBlocks(text, '[', 1), std::string::npos);
  // A stray 0x01 hides nothing.
  EXPECT_EQ(findByteSkippingBlocks(bytes({0x01, 0x09, ']'}), ']', 0), 2u);
}

TEST(EmbeddedBlocksUpgrade, OldHeadersGetTheirLengthByte) {
  struct Case {
    const char* what;
    std::string old, current;
  };
  const Case cases[] = {
      {"font size in the middle of a text", "ab" + bytes({0x01, 0x03, 0x0E, 0x22, 0x01}) + "cd",
       "ab" + bytes({0x01, 0x05, 0x03, 0x0E, 0x22, 0x01}) + "cd"},
      {"icon drawn sharp, three digits", bytes({0x01, 0x1F, 0x0E, 0x0F, 0x10}),
       bytes({0x01, 0x05, 0x1F, 0x0E, 0x0F, 0x10})},
      {"backslash marker", bytes({'a', 0x01, 0x01, 'b'}), bytes({'a', 0x01, 0x02, 0x01, 'b'})},
      // The walk resumes behind the value bytes, so the closing 0x01 of the
      // colour block is not taken for the start of the next block.
      {"colour then backslash", bytes({0x01, 0x02, 0x0E, 0x0E, 0x18, 0x01, 0x01, 0x01}),
       bytes({0x01, 0x06, 0x02, 0x0E, 0x0E, 0x18, 0x01, 0x01, 0x02, 0x01})},
      {"letter spacing", bytes({0x01, 0x07, 0x14, 'x'}), bytes({0x01, 0x03, 0x07, 0x14, 'x'})},
      {"kind not of the old form", bytes({0x01, 0x21, 0x0E, 'x'}), bytes({0x01, 0x21, 0x0E, 'x'})},
      {"cut off by the end of the text", bytes({'x', 0x01, 0x02, 0x0E, 0x0E}), bytes({'x', 0x01, 0x02, 0x0E, 0x0E})},
      {"stray 0x01 at the end", bytes({'x', 0x01}), bytes({'x', 0x01})},
      {"no blocks", "plain \\ text", "plain \\ text"},
  };
  for (const Case& c : cases) EXPECT_EQ(hex(upgradeEmbeddedBlocks(c.old)), hex(c.current)) << c.what;
}

TEST(EmbeddedBlocksRestore, CodesComeBackSizesGoOthersStay) {
  const std::string centre = encodeEmbeddedBlock(kBlockAlignCenter, 0);
  const std::string outline = encodeEmbeddedBlock(kBlockOutlineOn, 0);
  const std::string size = encodeEmbeddedBlock(kBlockFontSize, 20);
  const std::string autoClose = encodeEmbeddedBlock(kBlockAutoClose, 0);
  const std::string colour = encodeEmbeddedBlock(kBlockColor, 3);
  const std::string lineHeight = encodeEmbeddedBlock(kBlockLineHeight, 30);
  const std::string imageSize = encodeEmbeddedBlock(kBlockImageSize, 50);
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {centre + outline + size + "Hi", "<C>\\EHi"},
      {"a" + autoClose + "b", "a" + autoClose + "b"},
      {colour + lineHeight + imageSize, colour + lineHeight + imageSize},
      {encodeEmbeddedBlock(kBlockBackslash, 0) + "n", "\\n"},
      {encodeEmbeddedBlock(kBlockImage, 0) + "face.png]", "\\img[face.png]"},
      {encodeEmbeddedBlock(kBlockImageSharp, 0) + "x]", "\\imgS[x]"},
      {encodeEmbeddedBlock(kBlockRuby, 0) + "a,b]", "\\r[a,b]"},
      {encodeEmbeddedBlock(kBlockShadowOn, 0) + encodeEmbeddedBlock(kBlockInstantOff, 0), "\\sh+\\<"},
      // The pen block's digit 92 is not a backslash and goes with its block.
      {"x" + encodeEmbeddedBlock(kBlockPenMoveX, 0) + "y", "xy"},
      {encodeEmbeddedBlock(kBlockIcon, 5) + encodeEmbeddedBlock(kBlockOutlineColor, 2), ""},
      // Stray bytes are not blocks.
      {bytes({'a', 0x01, 0x09, 0x02, 0x01}), bytes({'a', 0x01, 0x09, 0x02, 0x01})},
      {bytes({0x01, 0x02}), bytes({0x01, 0x02})},
  };
  for (const Case& c : cases) EXPECT_EQ(hex(restoreEscapedCodes(c.in)), hex(c.out)) << hex(c.in);
}

TEST(EmbeddedBlocksEscape, MarkersBecomeBackslashes) {
  const std::string marker(kBackslashMarker);
  const std::string colour = encodeEmbeddedBlock(kBlockColor, 2);
  EXPECT_EQ(escapeBackslashes(marker + "\\"), "\\\\");
  EXPECT_EQ(hex(escapeBackslashes("a" + colour + marker)), hex("a" + colour + "\\"));
  // A font-slot block's closing 0x01 followed by the bytes 0x02 0x01 looks
  // like a marker to a plain search, but is no block.
  const std::string slotThenStray = encodeEmbeddedBlock(kBlockFontSlot, 1) + bytes({0x02, 0x01});
  EXPECT_EQ(hex(escapeBackslashes(slotThenStray)), hex(slotThenStray));
  EXPECT_EQ(escapeBackslashes("no markers"), "no markers");
}

}  // namespace
