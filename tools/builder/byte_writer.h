#pragma once
// A little-endian byte writer for building game files byte by byte.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class ByteWriter {
 public:
  // Strings are written in UTF-8 unless a locale name is given, in which
  // case they are converted to its code page (as older games store them).
  explicit ByteWriter(std::string codePageLocale = {}) : locale_(std::move(codePageLocale)) {}

  void u8(uint8_t value) { bytes_.push_back(value); }
  void i8(int8_t value) { u8(static_cast<uint8_t>(value)); }
  void i16(int16_t value);
  void i32(int32_t value);
  void raw(std::span<const uint8_t> data) { bytes_.insert(bytes_.end(), data.begin(), data.end()); }
  void zeros(size_t count) { bytes_.insert(bytes_.end(), count, 0); }
  // An int32 length counting the terminating zero, then the text and a zero.
  void string(const std::string& utf8Text);
  // The same, stored exactly as given (no code-page conversion).
  void rawString(const std::string& bytes);

  // Overwrites an int32 written earlier (offsets patched in afterwards).
  void patchI32(size_t offset, int32_t value);
  void patchU8(size_t offset, uint8_t value) { bytes_.at(offset) = value; }

  size_t size() const { return bytes_.size(); }
  std::vector<uint8_t>& bytes() { return bytes_; }
  std::vector<uint8_t> take() { return std::move(bytes_); }

 private:
  std::string locale_;
  std::vector<uint8_t> bytes_;
};
