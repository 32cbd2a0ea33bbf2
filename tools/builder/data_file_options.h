#pragma once
// How a data file is written: plain (with the "KOVA" letters) or scrambled
// with three seeds, and whether its strings are UTF-8 or in a code page.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct DataFileOptions {
  bool scrambled = false;
  std::array<uint8_t, 3> seeds{0x5A, 0xC3, 0x17};  // streams 1, 2, 3
  bool utf8 = true;
  // Code page of the strings when not UTF-8.
  std::string codePageLocale = "jpn_jpn.932";

  std::string writerLocale() const { return utf8 ? std::string() : codePageLocale; }
};

// Where a format keeps its header bytes.
struct DataFileHeaderLayout {
  size_t headerLength;             // the scrambled range starts here
  size_t seedOffsets[3];           // streams 1, 2, 3
  size_t plainLetterOffsets[5];    // 'K', 'O', 'V', 'A' and the kind letter
  uint8_t kindLetter;
  size_t utf8Offset;
  bool checked;                    // the file carries a checksum
  size_t checkOffset;              // check byte 1
};

// Fills the header bytes of `bytes` (already holding the whole file, its
// header zero) and, when scrambled, stores the checksum and scrambles the
// range [headerLength, end).
void finishDataFile(std::vector<uint8_t>& bytes, const DataFileHeaderLayout& layout, const DataFileOptions& options);
