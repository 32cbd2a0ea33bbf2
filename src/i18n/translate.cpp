#include "i18n/translate.h"

#include <functional>
#include <string>

#include "i18n/language.h"
#include "platform/text_chars.h"

namespace {

// The table's texts are well-formed; an unpaired surrogate would still come
// out as U+FFFD rather than as invalid UTF-8. Hands each byte to `put`, so
// one pass can measure the text and the next write it where it stays.
template <class Put>
void putUtf8Bytes(std::u16string_view text, Put put) {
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

std::size_t slotOf(std::u16string_view key, std::size_t slotCount) {
  return std::hash<std::u16string_view>{}(key) & (slotCount - 1);
}

// The row holding the key's text, or -1.
std::ptrdiff_t findRow(const MessageTable& table, std::u16string_view key) {
  if (table.slots.empty()) return -1;
  const std::size_t mask = table.slots.size() - 1;
  for (std::size_t i = slotOf(key, table.slots.size());; i = (i + 1) & mask) {
    const std::uint32_t slot = table.slots[i];
    if (slot == 0) return -1;
    if (table.rows[slot - 1].key == key) return slot - 1;
  }
}

std::u16string_view textOf(const MessageTable& table, std::size_t row) {
  return table.builtLanguage == 0 ? table.rows[row].key : table.rows[row].english;
}

// The first lookup of a row makes its text; where two threads make it at
// once, the one that stores first wins and the other drops its copy, so
// every caller gets the same lasting pointer.
const char* utf8Of(const MessageTable& table, std::size_t row) {
  std::atomic<char*>& stored = table.utf8[row];
  if (char* text = stored.load(std::memory_order_acquire)) return text;
  // Measured first, then written straight into the lasting buffer.
  const std::u16string_view text = textOf(table, row);
  std::size_t size = 0;
  putUtf8Bytes(text, [&size](char32_t) { ++size; });
  char* made = new char[size + 1];
  char* p = made;
  putUtf8Bytes(text, [&p](char32_t value) { *p++ = static_cast<char>(value); });
  *p = '\0';
  char* expected = nullptr;
  if (stored.compare_exchange_strong(expected, made, std::memory_order_acq_rel, std::memory_order_acquire))
    return made;
  delete[] made;
  return expected;
}

// The key is turned to UTF-16 for the one index: a second index by UTF-8
// keys would cost a conversion of every row.
bool toWideKey(std::string_view utf8Key, std::u16string& key) {
  key.reserve(utf8Key.size());
  for (size_t pos = 0; pos < utf8Key.size();) {
    const char32_t c = kitDecodeUtf8(utf8Key, pos);
    if (c == kBadChar) return false;  // no key is malformed
    if (c >= 0x10000) {
      key += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      key += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      key += static_cast<char16_t>(c);
    }
  }
  return true;
}

}  // namespace

void FreeMessageTexts::operator()(std::atomic<char*>* texts) const {
  for (std::size_t i = 0; i < count; ++i) delete[] texts[i].load(std::memory_order_relaxed);
  delete[] texts;
}

MessageTable buildMessageTable(int language, std::span<const MessageRow> rows) {
  MessageTable table;
  table.builtLanguage = language;
  if (language != 0 && language != 1) return table;
  table.rows = rows;
  std::size_t slotCount = 16;
  while (slotCount < rows.size() * 2) slotCount *= 2;
  table.slots.assign(slotCount, 0);
  const std::size_t mask = slotCount - 1;
  for (std::size_t row = 0; row < rows.size(); ++row) {
    const std::u16string_view key = rows[row].key;
    std::size_t i = slotOf(key, slotCount);
    while (table.slots[i] != 0 && rows[table.slots[i] - 1].key != key) i = (i + 1) & mask;
    if (table.slots[i] == 0) ++table.keyCount;
    table.slots[i] = static_cast<std::uint32_t>(row + 1);
  }
  table.utf8 = std::unique_ptr<std::atomic<char*>[], FreeMessageTexts>(new std::atomic<char*>[rows.size()](),
                                                                       FreeMessageTexts{rows.size()});
  return table;
}

const char16_t* messageWide(const MessageTable& table, std::u16string_view key) {
  const std::ptrdiff_t row = findRow(table, key);
  return row < 0 ? nullptr : textOf(table, static_cast<std::size_t>(row)).data();
}

const char* messageUtf8(const MessageTable& table, std::u16string_view key) {
  const std::ptrdiff_t row = findRow(table, key);
  return row < 0 ? nullptr : utf8Of(table, static_cast<std::size_t>(row));
}

const char* translateUtf8(std::u16string_view key) {
  const MessageTable* table = tableFor(currentLanguage);
  const char* text = table ? messageUtf8(*table, key) : nullptr;
  return text ? text : kErrorString;
}

const char16_t* translateWide(std::u16string_view key) {
  const MessageTable* table = tableFor(currentLanguage);
  const char16_t* text = table ? messageWide(*table, key) : nullptr;
  return text ? text : kErrorStringWide;
}

const char* translateUtf8(std::string_view utf8Key) {
  std::u16string key;
  return toWideKey(utf8Key, key) ? translateUtf8(std::u16string_view(key)) : kErrorString;
}

const char16_t* translateWide(std::string_view utf8Key) {
  std::u16string key;
  return toWideKey(utf8Key, key) ? translateWide(std::u16string_view(key)) : kErrorStringWide;
}
