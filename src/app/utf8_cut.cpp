#include "app/utf8_cut.h"

#include "platform/text_chars.h"

std::string cutUtf8(const std::string& text, size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  size_t end = maxBytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

std::string utf8WithBadBytesAs(const std::string& text, char shown) {
  std::string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    const size_t from = at;
    // A bad byte is stepped over alone, so the characters after it stay.
    if (kitDecodeUtf8(text, at) == kBadChar) out.push_back(shown);
    else out.append(text, from, at - from);
  }
  return out;
}
