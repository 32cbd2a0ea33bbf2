#pragma once
// STAND-IN until the picture effects exist: of the range operations only
// the mask-flag codes act (1001 sets and 1002 clears the mask flag of every
// existing picture numbered from..to, in one walk of the list); every
// picture effect code does nothing yet. The picture-effects work replaces
// this file and its .cpp with picture_effect.h.

#include <cstdint>

void applyPictureRangeOperation(int32_t from, int32_t to, int32_t code, int32_t p1, int32_t p2, int32_t p3,
                                int32_t time);
