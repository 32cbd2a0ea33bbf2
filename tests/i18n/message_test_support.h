#pragma once
// Looking up rows of the message table in tests.

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <string_view>

#include "i18n/message_table.h"

inline const MessageRow* findRow(std::u16string_view key) {
  for (const MessageRow& row : messageRows())
    if (row.key == key) return &row;
  return nullptr;
}

// ASCII of a text for failure messages; other characters show as '?'.
inline std::string describe(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

struct EnglishRow {
  std::u16string_view key;
  std::u16string_view english;
};

// Every key has a row, with exactly the English given.
inline void expectEnglishRows(std::span<const EnglishRow> rows) {
  for (const EnglishRow& expected : rows) {
    const MessageRow* row = findRow(expected.key);
    ASSERT_NE(row, nullptr) << describe(expected.key);
    EXPECT_EQ(row->english, expected.english) << describe(expected.key);
  }
}
