#include "i18n/translate.h"

#include "i18n/language.h"
#include "platform/text_chars.h"

namespace {

// The table's texts are well-formed; an unpaired surrogate would still come
// out as U+FFFD rather than as invalid UTF-8.
// Every start converts each of the table's rows, so the bytes are written
// straight into a buffer of the largest size (three bytes a unit; a
// surrogate pair's four bytes come from two units).
std::string toUtf8(std::u16string_view text) {
  std::string out(text.size() * 3, '\0');
  char* p = out.data();
  auto put = [&p](unsigned value) { *p++ = static_cast<char>(value); };
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      put(c);
    } else if (c < 0x800) {
      put(0xC0 | (c >> 6));
      put(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      put(0xE0 | (c >> 12));
      put(0x80 | ((c >> 6) & 0x3F));
      put(0x80 | (c & 0x3F));
    } else {
      put(0xF0 | (c >> 18));
      put(0x80 | ((c >> 12) & 0x3F));
      put(0x80 | ((c >> 6) & 0x3F));
      put(0x80 | (c & 0x3F));
    }
  }
  out.resize(static_cast<std::size_t>(p - out.data()));
  return out;
}

// Built on first use; the function-local statics make two threads racing for
// the first lookup safe.
const MessageTable* tableFor(int language) {
  switch (language) {
    case 0: {
      static const MessageTable japanese = buildMessageTable(0, messageRows());
      return &japanese;
    }
    case 1: {
      static const MessageTable english = buildMessageTable(1, messageRows());
      return &english;
    }
    default:
      return nullptr;
  }
}

const MessageText* findMessage(std::u16string_view key) {
  const MessageTable* table = tableFor(currentLanguage);
  if (table == nullptr) return nullptr;
  auto found = table->entries.find(key);
  return found == table->entries.end() ? nullptr : &found->second;
}

// The key is turned to UTF-16 for the one table: a second table by UTF-8
// keys cost every start a copy and a conversion of every row.
const MessageText* findMessage(std::string_view utf8Key) {
  std::u16string key;
  key.reserve(utf8Key.size());
  for (size_t pos = 0; pos < utf8Key.size();) {
    const char32_t c = kitDecodeUtf8(utf8Key, pos);
    if (c == kBadChar) return nullptr;  // no key is malformed
    if (c >= 0x10000) {
      key += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      key += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      key += static_cast<char16_t>(c);
    }
  }
  return findMessage(std::u16string_view(key));
}

}  // namespace

MessageTable buildMessageTable(int language, std::span<const MessageRow> rows) {
  MessageTable table;
  table.builtLanguage = language;
  if (language != 0 && language != 1) return table;
  table.entries.reserve(rows.size());
  for (const MessageRow& row : rows) {
    const std::u16string_view text = language == 0 ? row.key : row.english;
    table.entries.insert_or_assign(row.key, MessageText{std::u16string(text), toUtf8(text)});
  }
  return table;
}

const char* translateUtf8(std::u16string_view key) {
  const MessageText* text = findMessage(key);
  return text ? text->utf8.c_str() : kErrorString;
}

const char16_t* translateWide(std::u16string_view key) {
  const MessageText* text = findMessage(key);
  return text ? text->wide.c_str() : kErrorStringWide;
}

const char* translateUtf8(std::string_view utf8Key) {
  const MessageText* text = findMessage(utf8Key);
  return text ? text->utf8.c_str() : kErrorString;
}

const char16_t* translateWide(std::string_view utf8Key) {
  const MessageText* text = findMessage(utf8Key);
  return text ? text->wide.c_str() : kErrorStringWide;
}
