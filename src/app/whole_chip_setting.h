#pragma once
// The setting text of the whole-chip images, as scripts write it:
// "name=>n,x,y/f,i" sets chip image n + 1, "RESET" empties the tables.

#include <cstdint>
#include <string>
#include <string_view>

#include "state/whole_chip_tables.h"

// The fields of a setting text, read as the design reads them: each number
// is the leading decimal integer of its piece (none gives 0). Without ","
// after n the same piece gives x too, and without one after x it gives y;
// without "/" the frame count and interval are empty, so 0.
struct WholeChipSetting {
  bool hasArrow = false;  // "=>" found; nothing else is meaningful without it
  int32_t chip = 0;       // n: the internal chip number
  WholeChipImage image;   // frame count and interval as written (may be < 1)
};
WholeChipSetting parseWholeChipSetting(std::string_view text);

// The leading decimal integer of `text` (blanks, then an optional sign, then
// digits), held to the 32-bit range; 0 when there are no digits.
int32_t leadingInteger(std::string_view text);

// Applies an expanded setting text: "RESET" (exactly) empties the tables;
// a text without "=>" is reported in the fixed English of the design; an
// image name that leaves the game folder and a chip index above the limit
// are reported and change nothing; n <= 0 changes nothing. A stored image
// asks the next frame to reload the tileset graphics.
void applyWholeChipSetting(const std::string& text);
