#pragma once
// The colour that a picture's effects add when it is drawn: Flash,
// FlashPulse, ColorTone and the blinks, summed per channel in that order.

#include <cstdint>

#include "pictures/picture.h"

// Per channel, each stage truncated toward zero before the next adds.
// The colour factor 2.55 per step of an effect colour is taken as exactly
// 255/100, so a full channel gives a whole 255 (or 510 for the doubled
// effects) rather than falling a hair short and truncating one below.
PictureColor effectColorOffsets(const Picture& picture);
