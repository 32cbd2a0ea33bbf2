#pragma once
// Message lookups. Every text the player shows is written as a Japanese key
// of the message table and looked up here: language 0 gives the key itself,
// language 1 its English text, anything else (or a key the table lacks)
// gives "<ERROR STRING>". Format strings are keys too; substitute their
// arguments after the lookup, with formatMessage.
//
// Each language's table is built once, on its first use, and lives for the
// whole run, and a text it has given out never changes: callers may hold
// any number of results at once, a change of language leaves earlier
// results intact, and the download worker may look texts up while the main
// thread does.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "i18n/message_table.h"

inline constexpr char kErrorString[] = "<ERROR STRING>";
inline constexpr char16_t kErrorStringWide[] = u"<ERROR STRING>";

// Frees the UTF-8 texts a table made.
struct FreeMessageTexts {
  std::size_t count = 0;
  void operator()(std::atomic<char*>* texts) const;
};

// A language's index over rows it views: texts come out as the rows' own
// UTF-16 and as UTF-8 made for each row at its first lookup. Building one
// costs an index of the keys only, since every start looks up a few dozen
// of the hundreds of rows.
struct MessageTable {
  int builtLanguage = -1;
  // The texts of the rows must be NUL-terminated (as literals are) and
  // outlive the table: lookups hand out pointers into them.
  std::span<const MessageRow> rows;
  std::size_t keyCount = 0;
  // Open addressing, a power of two long: each key's row + 1, 0 where free.
  std::vector<std::uint32_t> slots;
  // The UTF-8 text of each row, null until first asked for. Once set a
  // text never changes, so any thread may hold it for the table's life.
  std::unique_ptr<std::atomic<char*>[], FreeMessageTexts> utf8;
};

// Indexes the keys of `rows` for `language`; where rows repeat a key the
// last one counts. Languages other than 0 and 1 give an empty table.
MessageTable buildMessageTable(int language, std::span<const MessageRow> rows);

// The key's text in `table` as NUL-terminated UTF-16 or UTF-8, or null
// where the table lacks the key. Safe from any number of threads at once.
const char16_t* messageWide(const MessageTable& table, std::u16string_view key);
const char* messageUtf8(const MessageTable& table, std::u16string_view key);

// The key's text in `currentLanguage` as NUL-terminated UTF-8, or
// "<ERROR STRING>". The caller neither frees nor changes it.
const char* translateUtf8(std::u16string_view key);

// The same as NUL-terminated UTF-16.
const char16_t* translateWide(std::u16string_view key);

// The same lookups by the key's UTF-8 form ("エラー" as well as u"エラー").
const char* translateUtf8(std::string_view utf8Key);
const char16_t* translateWide(std::string_view utf8Key);
