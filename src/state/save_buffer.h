#pragma once
// The one buffer through which every save-file section is written and read.
//
// Writers run twice: a counting pass (countOnly 1) that only advances
// `position`, so the file's exact size is known before anything is stored,
// then the writing pass. Readers test the room left before every item and
// set `overrun` instead of reading past `size`.
//
// Numbers are little-endian. A text is a length that counts a terminating
// zero byte, then the bytes including that zero; the width of the length
// (16 or 32 bits) belongs to each section's layout.

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int16_t saveFormatVersion = 139;

struct SaveBuffer {
  std::vector<uint8_t> data;  // the bytes being written or read
  int32_t position = 0;
  int32_t size = 0;        // valid bytes when reading
  int32_t itemWidth = 0;   // width of the last item written or read
  int32_t countOnly = 0;   // 1: writers only advance `position`
  uint8_t overrun = 0;     // a reader stopped at the end of the data
  // A reader met something it cannot read yet (a part whose owner is not
  // built) in a save that need not be damaged: reading stops there, and the
  // file is refused but left as it is.
  uint8_t unsupported = 0;
  int32_t utf8Strings = 1; // 0: the file's texts are in the game's code page
  int16_t version = 0;     // format version of the file read, or the one written
};

extern SaveBuffer saveBuffer;

// Writers: store the item unless countOnly is set (or the buffer is too
// small, which only a wrong size from the counting pass can cause) and
// always advance `position` by its width.
void saveWriteByte(uint8_t value);
void saveWriteInt16(int16_t value);
void saveWriteInt32(int32_t value);
void saveWriteBytes(const void* bytes, int32_t count);
// The most bytes a text with an int16 length holds before its zero byte;
// saveWriteText16 cuts longer texts there, before a whole UTF-8 character.
inline constexpr size_t kMaxText16Bytes = 32766;
void saveWriteText16(const std::string& text);  // int16 length
void saveWriteText32(const std::string& text);  // int32 length

// Readers: false, with `overrun` set, when the item does not fit in what
// is left; the target is then unchanged. A text is taken up to its first
// zero byte and converted to UTF-8 when the file's texts are not UTF-8. A
// negative length cannot be a text and counts as an overrun.
bool saveReadByte(uint8_t& value);
bool saveReadInt16(int16_t& value);
bool saveReadInt32(int32_t& value);
// `count` int32 in a row, as many saveReadInt32 calls would read them; on
// a short buffer nothing is stored.
bool saveReadInt32s(int32_t* values, size_t count);
bool saveReadText16(std::string& text);
bool saveReadText32(std::string& text);
// Skips `count` bytes (false and `overrun` when they are not there).
bool saveSkip(int32_t count);

// Starts reading `bytes` from position 0 with the given version.
void beginSaveRead(std::vector<uint8_t> bytes, int16_t version, bool utf8Strings = true);
// Starts a pass of writing: `countOnly` pass, or a writing pass into a
// zeroed buffer of `capacity` bytes. The version becomes saveFormatVersion.
void beginSaveWrite(bool countOnly, int32_t capacity = 0);
