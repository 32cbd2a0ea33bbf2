#pragma once
// The fixed list of every message key the player shows, with its English
// text. A key is the message as written in Japanese and is its own text in
// language 0; `english` is its text in language 1.

#include <cstddef>
#include <span>
#include <string_view>

struct MessageRow {
  std::u16string_view key;
  std::u16string_view english;
};

inline constexpr std::size_t kMessageRowCount = 788;

// All rows in the order a table rebuild enters them. The views point at
// NUL-terminated literals that live for the whole run.
std::span<const MessageRow> messageRows();
