#pragma once
// The one buffer through which every game data file is read whole and then
// parsed with little-endian primitives.
//
// Data files are outside input, so every read is bounded: a read that would
// pass the end of the bytes returns zeros (or an empty text), leaves the
// position at the end and sets `overrun`. Readers check `overrun` (and the
// counts they are given, with `canHold`) and treat the file as damaged.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "data/uninitialised_allocator.h"

struct DataFileBuffer {
  std::vector<uint8_t, LargeBufferAllocator<uint8_t>> bytes;
  size_t position = 0;
  // Set from the file's header: strings are UTF-8; off means the game's
  // code page, converted while reading.
  bool utf8 = false;
  // Sticky: some read wanted more bytes than remained.
  bool overrun = false;

  size_t size() const { return bytes.size(); }
  size_t remaining() const { return position < bytes.size() ? bytes.size() - position : 0; }
  // True when `count` items of at least `itemBytes` bytes each can still
  // follow. A negative count never fits. Readers call this before sizing a
  // list by a count from the file, so a damaged count cannot make them
  // allocate without bound.
  bool canHold(int64_t count, int64_t itemBytes) const;
  // Sets `overrun` unless canHold; returns canHold. Called for every record
  // and text, so the usual case stays inline and divides nothing.
  bool expect(int64_t count, int64_t itemBytes) {
    if (count >= 0 && itemBytes >= 0 && count <= 0x7FFFFFFF && itemBytes <= 0x7FFFFFFF &&
        static_cast<uint64_t>(count * itemBytes) <= remaining())
      return true;
    return expectSlowly(count, itemBytes);
  }

  // The byte at an absolute offset, 0 when the offset lies outside the file.
  uint8_t byteAt(size_t offset) const { return offset < bytes.size() ? bytes[offset] : 0; }

  uint8_t readByte();
  int8_t readSignedByte() { return static_cast<int8_t>(readByte()); }
  int16_t readInt16();
  int32_t readInt32() {
    if (remaining() < 4) return overrunInt32();
    const uint8_t* p = bytes.data() + position;
    position += 4;
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
  }
  // `count` readInt32 calls at once: records read their cells this way.
  void readInt32s(int32_t* values, size_t count);
  void skipBytes(int64_t count);
  // An int32 length that counts the terminating zero, then that many bytes;
  // the text is the bytes before the first zero, converted from the game's
  // code page unless `utf8` is set.
  std::string readString();
  // The same without conversion.
  std::string readRawString();
  // readString and readRawString into a text that already exists, so a
  // short text costs no allocation and a long one reuses its capacity.
  void readStringInto(std::string& text);
  void readRawStringInto(std::string& text);

  // Frees the bytes and clears the state.
  void release();

 private:
  int32_t overrunInt32();
  bool expectSlowly(int64_t count, int64_t itemBytes);
};

extern DataFileBuffer dataFileBuffer;

// Reads a whole file through the file layer. False when it cannot be
// opened or read; the buffer is then left as it was.
bool loadDataFile(const std::string& path, DataFileBuffer& buffer = dataFileBuffer);

// Frees the buffer when a reader leaves, on every path out of it.
class DataFileRelease {
 public:
  explicit DataFileRelease(DataFileBuffer& buffer) : buffer_(buffer) {}
  ~DataFileRelease() { buffer_.release(); }
  DataFileRelease(const DataFileRelease&) = delete;
  DataFileRelease& operator=(const DataFileRelease&) = delete;

 private:
  DataFileBuffer& buffer_;
};

// Converts a text of the game's code page (the locale `codePageIndex`
// names) to UTF-8. Texts are cut at their first zero.
std::string gameTextToUtf8(const std::string& codePageText);

// Reads `count` little-endian 32-bit numbers from `p`, which holds them all.
void decodeInt32s(const uint8_t* p, int32_t* values, size_t count);
