#pragma once
// Copying one picture onto a range of numbers, or moving it there: each
// number of the range gets a copy of the picture with all its state; a
// picture already at a target number is erased at once and stays behind the
// copy until the per-frame update removes it. A move erases the source too.
//
// The range may span every 32-bit number: its length is counted in 64 bits,
// and the list never grows past the record cap of the range shows (creation
// stops there with one report).

#include <cstdint>

void copyPictureRange(int32_t from, int32_t to, int32_t source, bool move);
