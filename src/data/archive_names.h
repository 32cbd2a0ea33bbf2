#pragma once
// Names inside a ".kova" archive: they are stored in the archive's own code
// page, looked up by an upper-cased copy with a unit count and a checksum,
// and matched against wildcard patterns character by character, so a byte
// inside a double-byte character is never taken for a separator or a letter.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "data/archive_constants.h"

// The code page a reader uses for a header value: one of 932, 936, 949, 950,
// 1252, 65001, 1200, 1201, 32766, 32767, 32764; anything else reads as 932.
int archiveCodePage(uint32_t headerValue);

// Bytes of one code unit (1, 2 or 4) in a code page.
size_t archiveUnitBytes(int codePage);

// Length in bytes of the character starting at `text` (never more than
// `left`, never 0 while `left` > 0).
size_t archiveCharLength(const uint8_t* text, size_t left, int codePage);

// The value of a one-unit character (the unit's value), or -1 when the
// character is longer than one unit. Letters and separators are one unit in
// every code page the archives use.
int64_t archiveUnitValue(const uint8_t* text, size_t charLength, int codePage);

// The record compared with a name entry: the upper-cased component padded
// with zeros to `units` x 4 bytes, and the 16-bit sum of its bytes.
struct ArchiveSearchName {
  std::array<uint8_t, archive::kMaxNameBytes + 4> bytes{};
  uint16_t units = 0;
  uint16_t check = 0;
  size_t length = 0;  // bytes of the name before the padding
};

// Builds the search name of the component at the start of `path` (up to a
// "/" or "\" character or the end). Returns the component's byte length in
// `path`, or -1 when the component is longer than a name can be.
int64_t makeSearchName(const uint8_t* path, size_t pathBytes, int codePage, ArchiveSearchName& out);

// Upper-cases "a" to "z" in place, character by character.
void upperCaseArchiveName(std::string& name, int codePage);

// "?" matches one character, a run of "*" matches up to the first following
// occurrence of the pattern's next character (no backtracking), anything
// else must be equal; both must end together.
bool matchWildcard(std::string_view name, std::string_view pattern, int codePage);

// Text conversions between the program's UTF-8 and an archive's code page.
std::string utf8ToArchiveText(std::string_view utf8, int codePage);
std::string archiveTextToUtf8(std::string_view text, int codePage);
