/*
 * Appends little-endian integers and length-prefixed, zero-terminated strings to a growing byte
 * vector, converting text to a code page when a locale was given.
 */
#include "builder/byte_writer.h"

#include "core/text_encoding.h"

void ByteWriter::i16(int16_t value) {
  auto bits = static_cast<uint16_t>(value);
  u8(static_cast<uint8_t>(bits));
  u8(static_cast<uint8_t>(bits >> 8));
}

void ByteWriter::i32(int32_t value) {
  auto bits = static_cast<uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) u8(static_cast<uint8_t>(bits >> shift));
}

void ByteWriter::rawString(const std::string& text) {
  // The length counts the terminator: "abc" writes 4, then 'a', 'b', 'c' and 0, eight bytes in
  // all.
  i32(static_cast<int32_t>(text.size() + 1));
  raw(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  u8(0);
}

void ByteWriter::string(const std::string& utf8Text) {
  // Empty text skips conversion and writes a length of 1 and a single zero byte.
  if (locale_.empty() || utf8Text.empty()) {
    rawString(utf8Text);
    return;
  }
  rawString(utf8ToCodePage(utf8Text, locale_));
}

void ByteWriter::patchI32(size_t offset, int32_t value) {
  auto bits = static_cast<uint32_t>(value);
  // at() throws std::out_of_range rather than growing the vector when offset + 4 exceeds the size.
  for (int i = 0; i < 4; ++i) bytes_.at(offset + static_cast<size_t>(i)) = static_cast<uint8_t>(bits >> (8 * i));
}
