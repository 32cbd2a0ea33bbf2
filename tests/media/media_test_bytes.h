#pragma once
// Byte strings for the text tests, written as numbers so that no escape
// sequence swallows the character behind it.

#include <cstdint>
#include <initializer_list>
#include <string>

inline std::string bytes(std::initializer_list<int> values) {
  std::string text;
  for (int v : values) text += static_cast<char>(static_cast<uint8_t>(v));
  return text;
}

// The bytes as hexadecimal pairs, so that a failed comparison shows them.
inline std::string hex(const std::string& text) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (!out.empty()) out += ' ';
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}
