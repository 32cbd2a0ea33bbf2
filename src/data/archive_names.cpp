/*
 * Handles names in an archive's code page. It measures characters so every scan steps over whole
 * characters, builds upper-cased search records, upper-cases and wildcard-matches names, and
 * converts text to and from UTF-8. Each scan calls archiveCharLength and then archiveUnitValue, so
 * only single-unit characters are compared with letters, "*", "?" or separators. A trail byte
 * inside a double-byte character is never tested on its own. The UTF-16 and UTF-32 code pages are
 * packed here; the byte code pages go through text_encoding's locale converters.
 */
#include "data/archive_names.h"

#include <cstring>

#include "core/text_encoding.h"

namespace {

bool isUtf16(int codePage) { return codePage == 1200 || codePage == 1201; }
bool isUtf32(int codePage) { return codePage == 32766 || codePage == 32767; }
// Only these two code pages read units big-endian; every other multi-byte unit is little-endian.
bool isBigEndian(int codePage) { return codePage == 1201 || codePage == 32767; }

// Lead-byte ranges of the double-byte code pages. Any other code page has no lead bytes, so each
// of its bytes is one character.
bool isLeadByte(int codePage, uint8_t b) {
  if (codePage == 932) return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
  if (codePage == 936 || codePage == 949 || codePage == 950) return b >= 0x81 && b <= 0xFE;
  return false;
}

// For example, the bytes 0x00 0x41 read as 0x0041 big-endian and as 0x4100 little-endian.
uint32_t readUnit(const uint8_t* p, size_t unitBytes, bool bigEndian) {
  uint32_t value = 0;
  for (size_t i = 0; i < unitBytes; ++i) {
    const size_t shift = bigEndian ? (unitBytes - 1 - i) * 8 : i * 8;
    value |= static_cast<uint32_t>(p[i]) << shift;
  }
  return value;
}

void writeUnit(uint8_t* p, size_t unitBytes, bool bigEndian, uint32_t value) {
  for (size_t i = 0; i < unitBytes; ++i) {
    const size_t shift = bigEndian ? (unitBytes - 1 - i) * 8 : i * 8;
    p[i] = static_cast<uint8_t>(value >> shift);
  }
}

// For example, 932 becomes ".932".
std::string localeOf(int codePage) { return "." + std::to_string(codePage); }


}  // namespace

int archiveCodePage(uint32_t headerValue) {
  switch (headerValue) {
    case 932: case 936: case 949: case 950: case 1252: case 65001:
    case 1200: case 1201: case 32766: case 32767: case 32764:
      return static_cast<int>(headerValue);
    default:
      // Unknown values fall back to 932 instead of failing.
      return 932;
  }
}

size_t archiveUnitBytes(int codePage) {
  if (isUtf16(codePage)) return 2;
  if (isUtf32(codePage)) return 4;
  return 1;
}

// A UTF-16 high surrogate counts as 4 bytes only when 4 remain. UTF-8 lengths come from the lead
// byte, and a stray continuation byte counts as 1. The result is clamped to left, so a lead byte
// that is last in the text counts as 1.
size_t archiveCharLength(const uint8_t* text, size_t left, int codePage) {
  if (left == 0) return 0;
  size_t length = 1;
  if (isUtf16(codePage)) {
    length = 2;
    if (left >= 4) {
      const uint32_t unit = readUnit(text, 2, isBigEndian(codePage));
      if (unit >= 0xD800 && unit <= 0xDBFF) length = 4;
    }
  } else if (isUtf32(codePage)) {
    length = 4;
  } else if (codePage == 65001) {
    const uint8_t b = text[0];
    length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
  } else if (isLeadByte(codePage, text[0])) {
    length = 2;
  }
  return length < left ? length : left;
}

int64_t archiveUnitValue(const uint8_t* text, size_t charLength, int codePage) {
  const size_t unitBytes = archiveUnitBytes(codePage);
  // A two-byte character in a double-byte code page, or a UTF-16 surrogate pair, gives -1. Neither
  // is then taken for a letter or a separator.
  if (charLength != unitBytes) return -1;
  return readUnit(text, unitBytes, isBigEndian(codePage));
}

// For example, "abc/def" gives "ABC", length 3, units 3/4+1 = 1, check 65+66+67 = 198, and returns
// 3. The separator is not consumed. A length of 4 gives units 2, so at least one zero byte always
// follows the name.
int64_t makeSearchName(const uint8_t* path, size_t pathBytes, int codePage, ArchiveSearchName& out) {
  out = ArchiveSearchName{};
  const size_t unitBytes = archiveUnitBytes(codePage);
  const bool bigEndian = isBigEndian(codePage);
  size_t position = 0;
  while (position < pathBytes) {
    const size_t length = archiveCharLength(path + position, pathBytes - position, codePage);
    const int64_t unit = archiveUnitValue(path + position, length, codePage);
    if (unit == '/' || unit == '\\') break;
    // Refused before the copy, so the memcpy stays inside the array.
    if (out.length + length > archive::kMaxNameBytes) return -1;
    uint8_t* target = out.bytes.data() + out.length;
    std::memcpy(target, path + position, length);
    // Only the copy is upper-cased. writeUnit keeps the unit's byte order.
    if (unit >= 'a' && unit <= 'z') writeUnit(target, unitBytes, bigEndian, static_cast<uint32_t>(unit - 32));
    out.length += length;
    position += length;
  }
  out.units = static_cast<uint16_t>(out.length / 4 + 1);
  uint32_t sum = 0;
  // Only the name's bytes are summed, since the padding is zero, and the sum is truncated to 16
  // bits.
  for (size_t i = 0; i < out.length; ++i) sum += out.bytes[i];
  out.check = static_cast<uint16_t>(sum);
  return static_cast<int64_t>(position);
}

// Character lengths never change, so the name is rewritten in place. Letters outside a to z are
// left as they are.
void upperCaseArchiveName(std::string& name, int codePage) {
  const size_t unitBytes = archiveUnitBytes(codePage);
  auto* bytes = reinterpret_cast<uint8_t*>(name.data());
  size_t position = 0;
  while (position < name.size()) {
    const size_t length = archiveCharLength(bytes + position, name.size() - position, codePage);
    const int64_t unit = archiveUnitValue(bytes + position, length, codePage);
    if (unit >= 'a' && unit <= 'z')
      writeUnit(bytes + position, unitBytes, isBigEndian(codePage), static_cast<uint32_t>(unit - 32));
    position += length;
  }
}

// Matching is byte-exact and so case-sensitive. With no backtracking, "*.TXT" against "A.B.TXT"
// stops at the first "." and then fails on "B".
bool matchWildcard(std::string_view nameText, std::string_view patternText, int codePage) {
  const auto* name = reinterpret_cast<const uint8_t*>(nameText.data());
  const auto* pattern = reinterpret_cast<const uint8_t*>(patternText.data());
  const size_t nameBytes = nameText.size();
  const size_t patternBytes = patternText.size();
  size_t n = 0;
  size_t p = 0;
  while (p < patternBytes) {
    size_t patternLength = archiveCharLength(pattern + p, patternBytes - p, codePage);
    int64_t patternUnit = archiveUnitValue(pattern + p, patternLength, codePage);
    if (patternUnit == '*') {
      while (p < patternBytes && patternUnit == '*') {
        p += patternLength;
        // A trailing "*" run matches the rest of the name, even when nothing remains.
        if (p == patternBytes) return true;
        patternLength = archiveCharLength(pattern + p, patternBytes - p, codePage);
        patternUnit = archiveUnitValue(pattern + p, patternLength, codePage);
      }
      // Skip to the first occurrence of the character after the run; it is
      // compared below like any other.
      while (n < nameBytes) {
        const size_t nameLength = archiveCharLength(name + n, nameBytes - n, codePage);
        if (nameLength == patternLength && std::memcmp(name + n, pattern + p, nameLength) == 0) break;
        n += nameLength;
      }
      // The character after the run never occurs, so there is no match.
      if (n == nameBytes) return false;
      continue;
    }
    // The name ran out while pattern characters remain.
    if (n == nameBytes) return false;
    const size_t nameLength = archiveCharLength(name + n, nameBytes - n, codePage);
    if (patternUnit != '?' &&
        (nameLength != patternLength || std::memcmp(name + n, pattern + p, nameLength) != 0))
      return false;
    n += nameLength;
    p += patternLength;
  }
  return n == nameBytes;
}

// UTF-16 output writes each char16_t as it is. For UTF-32, surrogate pairs are combined: D83D DE00
// gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. An unpaired surrogate is written as its own
// value.
std::string utf8ToArchiveText(std::string_view utf8, int codePage) {
  const std::string text(utf8);
  if (codePage == 65001 || codePage == 32764) return text;
  if (isUtf16(codePage) || isUtf32(codePage)) {
    const std::u16string wide = utf8ToWide(text.c_str());
    const size_t unitBytes = archiveUnitBytes(codePage);
    std::string out;
    for (size_t i = 0; i < wide.size(); ++i) {
      uint32_t value = wide[i];
      if (isUtf32(codePage) && value >= 0xD800 && value <= 0xDBFF && i + 1 < wide.size() &&
          wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF) {
        value = 0x10000 + ((value - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
        ++i;
      }
      uint8_t unit[4];
      writeUnit(unit, unitBytes, isBigEndian(codePage), value);
      out.append(reinterpret_cast<const char*>(unit), unitBytes);
    }
    return out;
  }
  return utf8ToCodePage(text.c_str(), localeOf(codePage));
}

// Stops at the first zero unit and ignores a trailing partial unit. Values from 0x10000 to
// 0x10FFFF become surrogate pairs, and larger values become 0xFFFD.
std::string archiveTextToUtf8(std::string_view text, int codePage) {
  if (codePage == 65001 || codePage == 32764) return std::string(text);
  if (isUtf16(codePage) || isUtf32(codePage)) {
    const size_t unitBytes = archiveUnitBytes(codePage);
    std::u16string wide;
    for (size_t i = 0; i + unitBytes <= text.size(); i += unitBytes) {
      const uint32_t value = readUnit(reinterpret_cast<const uint8_t*>(text.data()) + i, unitBytes,
                                      isBigEndian(codePage));
      if (value == 0) break;
      if (value >= 0x10000 && value <= 0x10FFFF) {
        wide += static_cast<char16_t>(0xD800 + ((value - 0x10000) >> 10));
        wide += static_cast<char16_t>(0xDC00 + ((value - 0x10000) & 0x3FF));
      } else {
        wide += static_cast<char16_t>(value <= 0xFFFF ? value : 0xFFFD);
      }
    }
    return wideToUtf8(wide.c_str());
  }
  const std::string bytes(text);
  return codePageToUtf8(bytes.c_str(), nullptr, localeOf(codePage));
}
