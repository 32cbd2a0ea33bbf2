#pragma once
// The icons texts show by number: PNG files in the game's "BasicData"
// folder, named "icon" plus the number. A list file names them when the game
// ships one ("EncodedIconList.xxxxx"); otherwise the folder is searched.

#include <cstdint>
#include <vector>

inline constexpr int32_t kIconCount = 10000;  // icons 0 to 9999

struct IconTable {
  // Each as long as the highest icon loaded + 1: a game uses a few of the
  // numbers, and sizes for all of them would cost some twenty fresh pages
  // a load. Graph of icon n, 0 for none; its pixels, 0 for none.
  std::vector<int32_t> iconHandles;
  std::vector<int32_t> iconWidths;
  std::vector<int32_t> iconHeights;
};

extern IconTable iconTable;

// Releases the icons and loads them again; flushes the font cache.
void loadIcons();
