#pragma once
// The chip images of the whole-chip map drawing mode (`tileGraphicsMode` 1):
// parallel tables indexed by chip image index, which is the internal chip
// number + 1. Scripts set them through the extended command; the map
// renderer reads them and fills the frame sizes. They live in `systemState`
// (not saved); these names say which of its lists holds what, so every
// reader and writer agrees.

#include <cstdint>
#include <string>
#include <vector>

#include "state/system_state.h"

inline std::vector<std::string>& wholeChipImageNames() { return systemState.tilesetGraphicNames; }
inline std::vector<int32_t>& wholeChipOffsetsX() { return systemState.tilesetGraphicLists[0]; }
inline std::vector<int32_t>& wholeChipOffsetsY() { return systemState.tilesetGraphicLists[1]; }
// Width × 10000 + height of one frame, filled when the images are loaded.
inline std::vector<int32_t>& wholeChipFrameSizes() { return systemState.tilesetGraphicLists[2]; }
inline std::vector<int32_t>& wholeChipFrameCounts() { return systemState.tilesetExtraLists[0]; }
// Map frame counts between two frames of a chip's animation.
inline std::vector<int32_t>& wholeChipFrameIntervals() { return systemState.tilesetExtraLists[1]; }

// The highest chip image index a script may set: the tables grow to the
// index, so a value near 2^31 must never reach them.
inline constexpr int32_t kWholeChipIndexLimit = 65'535;

// One chip image as a script sets it.
struct WholeChipImage {
  std::string name;
  int32_t offsetX = 0;
  int32_t offsetY = 0;
  int32_t frameCount = 1;
  int32_t frameInterval = 1;
};

// Empties every table (the frame sizes too).
void clearWholeChipImages();
// Stores `image` at `index` (1 .. kWholeChipIndexLimit), growing the five
// tables a script sets to index + 1 entries when they are shorter (new names
// empty, new numbers 0). A frame count or interval below 1 is stored as 1.
// Other indexes change nothing (false).
bool setWholeChipImage(int32_t index, const WholeChipImage& image);
