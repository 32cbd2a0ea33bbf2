#pragma once
// Message lookups. Every text the player shows is written as a Japanese key
// of the message table and looked up here: language 0 gives the key itself,
// language 1 its English text, anything else (or a key the table lacks)
// gives "<ERROR STRING>". Format strings are keys too; substitute their
// arguments after the lookup, with formatMessage.
//
// Each language's table is built once, on its first use, and never changes
// afterwards, so every result points into data that lives for the whole run:
// callers may hold any number of results at once, a change of language
// leaves earlier results intact, and the download worker may look texts up
// while the main thread does.

#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "i18n/message_table.h"

inline constexpr char kErrorString[] = "<ERROR STRING>";
inline constexpr char16_t kErrorStringWide[] = u"<ERROR STRING>";

struct MessageText {
  std::u16string wide;
  std::string utf8;
};

struct MessageTable {
  int builtLanguage = -1;
  // Keys view the rows the table was built from, which must outlive it.
  std::unordered_map<std::u16string_view, MessageText> entries;
};

// Fills a table for `language` from `rows`; where rows repeat a key the
// last one counts. Languages other than 0 and 1 give an empty table.
MessageTable buildMessageTable(int language, std::span<const MessageRow> rows);

// The key's text in `currentLanguage` as NUL-terminated UTF-8, or
// "<ERROR STRING>". The caller neither frees nor changes it.
const char* translateUtf8(std::u16string_view key);

// The same as NUL-terminated UTF-16.
const char16_t* translateWide(std::u16string_view key);

// The same lookups by the key's UTF-8 form ("エラー" as well as u"エラー").
const char* translateUtf8(std::string_view utf8Key);
const char16_t* translateWide(std::string_view utf8Key);
