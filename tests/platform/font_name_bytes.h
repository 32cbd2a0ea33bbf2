#pragma once
// Rewriting a font's family names in its bytes, so no installed font
// answers to them: the names sit in the name table as Latin-1 and as
// UTF-16 big-endian text, and are replaced by names of the same length so
// the tables stay valid.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

// The UTF-16 big-endian bytes of a text.
inline std::string utf16be(std::u16string_view s) {
  std::string out;
  for (char16_t c : s) {
    out += static_cast<char>(c >> 8);
    out += static_cast<char>(c & 0xFF);
  }
  return out;
}

// Every `from` in `data` becomes `to`, which must be as long.
inline void replaceSameLength(std::string& data, const std::string& from, const std::string& to) {
  ASSERT_EQ(from.size(), to.size());
  for (size_t p = data.find(from); p != std::string::npos; p = data.find(from, p + to.size()))
    data.replace(p, from.size(), to);
}
