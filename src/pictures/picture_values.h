#pragma once
// What the numbers of a picture show, move or erase mean: the keep forms
// that leave a target alone, the packed colour and the anchor offsets a
// picture that changes its anchor is corrected by.

#include <cstdint>

#include "pictures/picture.h"

// A target argument equal to this leaves the target as it is.
inline constexpr int32_t kPictureKeepValue = -1000000;
// The blend index that keeps the current blend.
inline constexpr int32_t kPictureKeepBlend = 15;
// Colour bit 24: keep the current colour.
inline constexpr int32_t kPictureKeepColorBit = 0x1000000;

// Red x 65536 + green x 256 + blue, each 0..200 with 100 neutral, as the
// per-channel offsets trunc((channel - 100) x 2.55).
PictureColor decodePictureColor(int32_t color);

// Where the anchor point lies inside a cell of width x height: (0, 0) for
// anchor 0 and any code outside 1..6; halves truncate.
struct AnchorOffset {
  int32_t x = 0;
  int32_t y = 0;
};
AnchorOffset pictureAnchorOffset(int32_t anchor, int32_t width, int32_t height);
