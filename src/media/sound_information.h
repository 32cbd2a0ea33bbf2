#pragma once
// What scripts may read of the playing sounds (the variable operation plus,
// "other information" items 1 to 6). Main thread only.

#include <cstdint>

enum SoundInformationItem : int32_t {
  kBgmItemInfo = 1,      // the BGM's listed item, -1 for none or a sound named by file
  kBgsItemInfo = 2,      // the same for the BGS
  kBgmPositionInfo = 3,  // where the BGM stands, in ms; 0 without one
  kBgsPositionInfo = 4,
  kBgmLengthInfo = 5,  // the BGM's length in ms; 0 without one
  kBgsLengthInfo = 6,
};

// The value of one of the items above; 0 for any other item.
int32_t readSoundInformation(int32_t item);
