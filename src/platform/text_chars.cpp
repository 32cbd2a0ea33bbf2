/*
 * Measures and converts characters byte by byte: kitGetCharByteCount sizes the character at a
 * text's start from its lead byte alone, while kitDecodeUtf8 and kitAppendUtf8 turn UTF-8 bytes
 * into code points and back. Both UTF-8 paths rest on utf8Length, which gives -1 for continuation
 * bytes and for lead bytes 0xC0, 0xC1 and 0xF5 upward.
 */
#include "platform/text_chars.h"

#include <algorithm>

namespace {

int utf8Length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return -1;
}

}  // namespace

int kitGetCharByteCount(int codePage, std::string_view text) {
  if (text.empty()) return 0;
  const auto lead = static_cast<unsigned char>(text[0]);
  int n = 1;
  switch (codePage) {
    case 65001:
      n = utf8Length(lead);
      if (n < 0) return -1;
      break;
    case 932:
      // Bytes outside these two ranges, such as 0xA1, count as one byte.
      n = ((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC)) ? 2 : 1;
      break;
    case 936:
    case 949:
    case 950:
      n = (lead >= 0x81 && lead <= 0xFE) ? 2 : 1;
      break;
    default:
      n = 1;
  }
  // A cut-off character is clamped to what remains: two bytes starting with 0xE3 under 65001 give
  // 3, then 2.
  return static_cast<int>(std::min<size_t>(static_cast<size_t>(n), text.size()));
}

char32_t kitDecodeUtf8(std::string_view text, size_t& pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  const int n = utf8Length(lead);
  if (n == 1) {
    ++pos;
    return lead;
  }
  if (n < 0 || pos + static_cast<size_t>(n) > text.size()) {
    ++pos;
    return kBadChar;
  }
  // 0x7F >> n keeps the lead's payload bits: for "C3 A9", 0x03 << 6 | 0x29 gives 0xE9.
  char32_t code = lead & (0x7F >> n);
  for (int i = 1; i < n; ++i) {
    const auto c = static_cast<unsigned char>(text[pos + static_cast<size_t>(i)]);
    if ((c & 0xC0) != 0x80) {
      ++pos;
      return kBadChar;
    }
    code = (code << 6) | (c & 0x3F);
  }
  // Overlong forms and surrogates are not characters.
  if ((n == 3 && code < 0x800) || (n == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
      (code >= 0xD800 && code <= 0xDFFF)) {
    // Two-byte overlong forms need no test here, since utf8Length already refuses 0xC0 and 0xC1.
    ++pos;
    return kBadChar;
  }
  pos += static_cast<size_t>(n);
  return code;
}

// Values above 0x10FFFF, kBadChar among them, append nothing.
void kitAppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c <= 0x10FFFF) {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}
