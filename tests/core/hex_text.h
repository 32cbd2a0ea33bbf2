#pragma once
// Bytes and UTF-16 units shown as text, so that a failed comparison shows
// them.

#include <string>

// The bytes as hexadecimal pairs, separated by spaces.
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

// The units as four hexadecimal digits each, separated by spaces.
inline std::string hex(const std::u16string& wide) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (char16_t c : wide) {
    if (!out.empty()) out += ' ';
    for (int shift = 12; shift >= 0; shift -= 4) out += digits[(c >> shift) & 15];
  }
  return out;
}
