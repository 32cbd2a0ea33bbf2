#pragma once
// Display codes inside processed texts. Expansion turns each display code
// into an embedded block: the byte 0x01, a length byte L (the bytes that
// follow the 0x01), a kind byte and value bytes, L + 1 bytes in all. Game
// texts hold no 0x01 of their own, so every walker over a processed text
// steps over a block whole and never looks for codes or characters inside
// it; its value bytes may well equal "\" or "]".
//
// Value bytes ("digits") carry 6 bits each plus 14, most significant first,
// which keeps every in-range value clear of 0x00, 0x01, LF and CR.
//
// Walkers accept a block only when its length byte is 2 to 6 (the lengths
// blocks are made with) and it ends inside the text; any other 0x01 is a
// stray byte from outside data and is stepped over alone.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum EmbeddedBlockKind : uint8_t {
  kBlockBackslash = 1,
  kBlockColor = 2,
  kBlockFontSize = 3,
  kBlockLineHeight = 4,
  kBlockOutlineOn = 5,
  kBlockOutlineOff = 6,
  kBlockLetterSpacing = 7,
  kBlockRuby = 9,  // marker: the ruby argument and "]" follow as text
  kBlockInstantOff = 11,
  kBlockSpeed = 12,
  kBlockShortWait = 14,
  kBlockKeyWait = 15,
  kBlockAutoClose = 16,
  kBlockFontSlot = 17,
  kBlockLineSpacing = 18,
  kBlockAlignLeft = 19,
  kBlockAlignCenter = 20,
  kBlockAlignRight = 21,
  kBlockIcon = 22,
  kBlockImage = 23,  // marker: the file name and "]" follow as text
  kBlockPenMoveX = 24,
  kBlockPenMoveY = 25,
  kBlockAntialiasOn = 26,
  kBlockAntialiasOff = 27,
  kBlockPenX = 29,
  kBlockPenY = 30,
  kBlockIconSharp = 31,
  kBlockInstantOn = 32,
  kBlockOutlineColor = 33,
  kBlockImageSharp = 34,  // marker, as kBlockImage
  kBlockOutlineWidth = 35,
  kBlockShadowColor = 36,
  kBlockImageSize = 37,
  kBlockLineStartX = 38,
  kBlockFontSizeStep = 39,
  kBlockShadowOn = 40,
  kBlockShadowOff = 41,
};

inline constexpr char kBlockStart = '\x01';
// A backslash that must reach the renderer as a character, not as a code.
inline constexpr std::string_view kBackslashMarker{"\x01\x02\x01", 3};

// Bytes of the block starting at `at`, or 0 when no valid block starts
// there (not 0x01, a length byte outside 2 to 6, or it would run past the
// end of the text).
size_t embeddedBlockSpan(std::string_view text, size_t at);

// The block of `kind` for a display code's argument. The argument is
// expected within the code's limits; anything beyond what the kind's value
// bytes can carry is cut to fit, so a block never holds a control byte. An
// unknown kind gives the empty text.
std::string encodeEmbeddedBlock(EmbeddedBlockKind kind, int32_t argument);

struct EmbeddedBlock {
  uint8_t kind = 0;
  int32_t argument = 0;  // as given to encodeEmbeddedBlock; 0 for kinds without a value
  size_t size = 0;       // bytes from the 0x01 through the last byte
};
// The valid block starting at `at`, or nothing. A kind whose layout does
// not fit the length byte keeps argument 0.
std::optional<EmbeddedBlock> decodeEmbeddedBlock(std::string_view text, size_t at);

// Position of the first `byte` at or after `from` outside blocks, or npos.
size_t findByteSkippingBlocks(std::string_view text, char byte, size_t from);

// Texts written by older data and save files hold blocks without their
// length byte (0x01, kind, value bytes). Returns the text with every such
// block given its current header.
std::string upgradeEmbeddedBlocks(const std::string& text);

// Turns blocks back into code text for texts that are passed on rather than
// shown (file names, texts stored back into variables): most blocks
// without a value become their code again; the font size, icon, pen
// movement and position, outline and shadow blocks are dropped; the rest
// (colour, speed, line height and others) stay as blocks.
std::string restoreEscapedCodes(const std::string& text);

// Every backslash marker becomes a plain backslash; other blocks stay.
std::string escapeBackslashes(const std::string& text);
