/*
 * Serializes every save item through the shared saveBuffer. Writers build little-endian bytes and
 * pass them to writeRaw, which copies only on a writing pass with room but always advances
 * position, so a counting pass measures the file exactly. Readers first ask fits, against the
 * smaller of size and the data length, then copy, or set overrun and leave the target unchanged.
 * beginSaveRead or beginSaveWrite resets the whole state and must open each pass.
 */
#include "state/save_buffer.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "core/globals.h"
#include "core/text_encoding.h"
#include "data/data_file_buffer.h"

SaveBuffer saveBuffer;

namespace {

// A negative count writes nothing. The position is summed in unsigned arithmetic, so a huge total
// wraps instead of being undefined signed overflow.
void writeRaw(const void* bytes, int32_t count) {
  SaveBuffer& b = saveBuffer;
  if (count < 0) count = 0;
  if (b.countOnly == 0 && b.position >= 0 &&
      static_cast<int64_t>(b.position) + count <= static_cast<int64_t>(b.data.size()) && count > 0) {
    std::memcpy(b.data.data() + b.position, bytes, static_cast<size_t>(count));
  }
  b.position = static_cast<int32_t>(static_cast<uint32_t>(b.position) + static_cast<uint32_t>(count));
  b.itemWidth = count;
}

// A negative count never fits, which is how a negative text length read from the file becomes an
// overrun.
bool fits(int64_t count) {
  const SaveBuffer& b = saveBuffer;
  const int64_t limit = std::min<int64_t>(b.size, static_cast<int64_t>(b.data.size()));
  return count >= 0 && b.position >= 0 && b.position + count <= limit;
}

bool readRaw(void* out, int32_t count) {
  SaveBuffer& b = saveBuffer;
  if (!fits(count)) {
    b.overrun = 1;
    return false;
  }
  if (count > 0) std::memcpy(out, b.data.data() + b.position, static_cast<size_t>(count));
  b.position += count;
  b.itemWidth = count;
  return true;
}

// The length counts the terminating zero and is consumed whole even when the text stops earlier:
// for length 6 and bytes "abc" followed by three zeros, the text is "abc" and the position moves
// by 6.
bool readTextOfLength(int32_t length, std::string& text) {
  SaveBuffer& b = saveBuffer;
  if (!fits(length)) {
    b.overrun = 1;
    return false;
  }
  const char* start = reinterpret_cast<const char*>(b.data.data() + b.position);
  const size_t n = strnlen(start, static_cast<size_t>(length));
  std::string bytes(start, n);
  b.position += length;
  b.itemWidth = length;
  text = b.utf8Strings != 0 ? std::move(bytes) : codePageToUtf8KeepingBlocks(bytes, gameLocaleName());
  return true;
}

}  // namespace

void saveWriteByte(uint8_t value) { writeRaw(&value, 1); }

void saveWriteInt16(int16_t value) {
  const auto u = static_cast<uint16_t>(value);
  const uint8_t bytes[2] = {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8)};
  writeRaw(bytes, 2);
}

void saveWriteInt32(int32_t value) {
  const auto u = static_cast<uint32_t>(value);
  const uint8_t bytes[4] = {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
                            static_cast<uint8_t>(u >> 24)};
  writeRaw(bytes, 4);
}

void saveWriteBytes(const void* bytes, int32_t count) { writeRaw(bytes, count); }

void saveWriteText16(const std::string& text) {
  // A longer text would not fit its length field; it is cut so that the
  // file stays readable, before a whole UTF-8 character rather than inside
  // one.
  size_t cut = std::min<size_t>(text.size(), kMaxText16Bytes);
  // Steps back over UTF-8 continuation bytes (10xxxxxx), so a character that straddles the limit
  // is left out entirely instead of being split.
  if (cut < text.size())
    while (cut > 0 && (static_cast<uint8_t>(text[cut]) & 0xC0) == 0x80) --cut;
  const auto bytes = static_cast<int32_t>(cut);
  // The stored length adds the zero byte, so at most 32767, which still fits an int16.
  saveWriteInt16(static_cast<int16_t>(bytes + 1));
  std::string stored(text, 0, static_cast<size_t>(bytes));
  // c_str() supplies the zero byte, so bytes + 1 can be copied from stored.
  writeRaw(stored.c_str(), bytes + 1);
}

void saveWriteText32(const std::string& text) {
  // The cap keeps length + 1 within int32.
  const auto length = static_cast<int32_t>(std::min<size_t>(text.size(), 0x7FFFFFF0)) + 1;
  saveWriteInt32(length);
  writeRaw(text.c_str(), length);
}

bool saveReadByte(uint8_t& value) { return readRaw(&value, 1); }

bool saveReadInt16(int16_t& value) {
  uint8_t bytes[2];
  if (!readRaw(bytes, 2)) return false;
  // The first byte is the low byte.
  value = static_cast<int16_t>(static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)));
  return true;
}

bool saveReadInt32(int32_t& value) {
  uint8_t bytes[4];
  if (!readRaw(bytes, 4)) return false;
  value = static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
                               (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24));
  return true;
}

bool saveReadInt32s(int32_t* values, size_t count) {
  SaveBuffer& b = saveBuffer;
  // The bound keeps count * 4 within int32, so the position step below cannot overflow.
  if (count > static_cast<size_t>(std::numeric_limits<int32_t>::max()) / 4 || !fits(static_cast<int64_t>(count) * 4)) {
    b.overrun = 1;
    return false;
  }
  // No items read: the position and itemWidth stay as they were.
  if (count == 0) return true;
  decodeInt32s(b.data.data() + b.position, values, count);
  b.position += static_cast<int32_t>(count * 4);
  b.itemWidth = 4;
  return true;
}

bool saveReadText16(std::string& text) {
  int16_t length = 0;
  return saveReadInt16(length) && readTextOfLength(length, text);
}

bool saveReadText32(std::string& text) {
  int32_t length = 0;
  return saveReadInt32(length) && readTextOfLength(length, text);
}

bool saveSkip(int32_t count) {
  SaveBuffer& b = saveBuffer;
  if (!fits(count)) {
    b.overrun = 1;
    return false;
  }
  b.position += count;
  b.itemWidth = count;
  return true;
}

void beginSaveRead(std::vector<uint8_t> bytes, int16_t version, bool utf8Strings) {
  SaveBuffer& b = saveBuffer;
  b.data = std::move(bytes);
  b.size = static_cast<int32_t>(b.data.size());
  b.position = 0;
  b.itemWidth = 0;
  b.countOnly = 0;
  b.overrun = 0;
  b.unsupported = 0;
  b.utf8Strings = utf8Strings ? 1 : 0;
  b.version = version;
}

void beginSaveWrite(bool countOnly, int32_t capacity) {
  SaveBuffer& b = saveBuffer;
  // A counting pass allocates nothing; a writing pass zeroes the buffer, so any bytes no writer
  // reaches stay 0.
  b.data.assign(countOnly ? 0 : static_cast<size_t>(capacity < 0 ? 0 : capacity), 0);
  b.size = 0;
  b.position = 0;
  b.itemWidth = 0;
  b.countOnly = countOnly ? 1 : 0;
  b.overrun = 0;
  b.unsupported = 0;
  b.version = saveFormatVersion;
}
