#pragma once
// The icons texts show by number: PNG files in the game's "BasicData"
// folder, named "icon" plus the number. A list file names them when the game
// ships one ("EncodedIconList.xxxxx"); otherwise the folder is searched.

#include <cstdint>
#include <vector>

inline constexpr int32_t kIconCount = 10000;  // icons 0 to 9999

struct IconSlot {
  int32_t handle = 0;  // graph of the icon, 0 for none
  int32_t width = 0;   // its pixels, 0 for none
  int32_t height = 0;
};

struct IconTable {
  // As long as the highest icon loaded + 1: a game uses a few of the
  // numbers, and slots for all of them would cost some thirty fresh pages a
  // load. Indexed by icon number.
  std::vector<IconSlot> icons;
};

extern IconTable iconTable;

// Releases the icons and loads them again; flushes the font cache.
void loadIcons();
