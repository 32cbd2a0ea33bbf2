/*
 * Implements the bounded reads of the shared buffer. Any read that would pass the end sets
 * `overrun`, moves the position to the end and yields zero or an empty text, so every later read
 * fails the same way. Strings are an int32 length followed by that many bytes, cut at the first
 * zero and converted from the game's code page unless `utf8` is set. `release` frees the bytes and
 * forgets the unscrambled range, and `loadDataFile` is the scrambled loader called with no
 * scrambling.
 */
#include "data/data_file_buffer.h"

#include <bit>
#include <cstring>

#include "core/globals.h"
#include "core/text_encoding.h"
#include "data/data_file_pieces.h"
#include "data/scrambler.h"

DataFileBuffer dataFileBuffer;

bool DataFileBuffer::canHold(int64_t count, int64_t itemBytes) const {
  if (count < 0 || itemBytes < 0) return false;
  // Zero items, or items of zero bytes, fit even when nothing remains.
  if (itemBytes == 0 || count == 0) return true;
  // Dividing instead of multiplying keeps huge counts from overflowing. With 10 bytes left and
  // 4-byte items, at most 2 fit.
  return count <= static_cast<int64_t>(remaining()) / itemBytes;
}

bool DataFileBuffer::expectSlowly(int64_t count, int64_t itemBytes) {
  if (canHold(count, itemBytes)) return true;
  overrun = true;
  return false;
}

uint8_t DataFileBuffer::readByte() {
  if (remaining() < 1) {
    overrun = true;
    // The position moves to the end so every read after this one also overruns.
    position = bytes.size();
    return 0;
  }
  return bytes[position++];
}

int16_t DataFileBuffer::readInt16() {
  if (remaining() < 2) {
    overrun = true;
    position = bytes.size();
    return 0;
  }
  uint16_t value = static_cast<uint16_t>(bytes[position] | (bytes[position + 1] << 8));
  position += 2;
  return static_cast<int16_t>(value);
}

int32_t DataFileBuffer::overrunInt32() {
  overrun = true;
  position = bytes.size();
  return 0;
}

void DataFileBuffer::readInt32s(int32_t* values, size_t count) {
  // When not all values fit, each is read singly. Those before the end keep their values, the rest
  // become 0, and `overrun` is set.
  if (count > remaining() / 4) {
    for (size_t i = 0; i < count; ++i) values[i] = readInt32();
    return;
  }
  decodeInt32s(bytes.data() + position, values, count);
  position += 4 * count;
}

void decodeInt32s(const uint8_t* p, int32_t* values, size_t count) {
  if constexpr (std::endian::native == std::endian::little) {
    // On a little-endian host the file's bytes already have the in-memory layout.
    if (count > 0) std::memcpy(values, p, count * 4);
    return;
  }
  for (size_t i = 0; i < count; ++i, p += 4)
    values[i] = static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                     (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

void DataFileBuffer::skipBytes(int64_t count) {
  if (!canHold(count, 1)) {
    overrun = true;
    position = bytes.size();
    return;
  }
  position += static_cast<size_t>(count);
}

void DataFileBuffer::readRawStringInto(std::string& text) {
  int32_t length = readInt32();
  // `expect` sets `overrun` for a negative length or one longer than the bytes left.
  if (!expect(length, 1)) {
    position = bytes.size();
    text.clear();
    return;
  }
  const char* start = reinterpret_cast<const char*>(bytes.data() + position);
  const void* zero = std::memchr(start, 0, static_cast<size_t>(length));
  // For a length of 5 over the bytes "AB\0xy", the text is "AB", and the position still moves past
  // all 5 bytes.
  size_t textLength = zero ? static_cast<size_t>(static_cast<const char*>(zero) - start) : static_cast<size_t>(length);
  text.assign(start, textLength);
  position += static_cast<size_t>(length);
}

void DataFileBuffer::readStringInto(std::string& text) {
  readRawStringInto(text);
  if (!utf8 && !text.empty()) text = gameTextToUtf8(text);
}

std::string DataFileBuffer::readRawString() {
  std::string text;
  readRawStringInto(text);
  return text;
}

std::string DataFileBuffer::readString() {
  std::string text;
  readStringInto(text);
  return text;
}

void DataFileBuffer::release() {
  forgetUnscrambledRange();
  // Swapping with an empty vector frees the capacity, which `clear` would keep.
  decltype(bytes)().swap(bytes);
  position = 0;
  overrun = false;
}

bool loadDataFile(const std::string& path, DataFileBuffer& buffer) {
  return loadScrambledDataFile(path, buffer, nullptr);
}

std::string gameTextToUtf8(const std::string& codePageText) {
  return codePageToUtf8(codePageText, nullptr, gameLocaleName());
}
