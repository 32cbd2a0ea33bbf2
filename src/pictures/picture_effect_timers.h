#pragma once
// One frame of a picture's effect timers. Effect durations were divided by
// the frame unit when the effect started, so these count whole frames.
// Counters may come from save files with any value: the products and sums
// that step them are formed in 64 bits and held within 32.

#include "pictures/picture.h"

void stepPictureEffects(Picture& picture);
