#pragma once
// Window-skin and shape pictures: the skin's nine cells stretched or tiled
// over the picture's box, or a shape drawn in white (or its gradient's
// colours) so that the draw brightness gives it the picture's colour.
// Runs inside drawPicture, once per pass, under the blend, brightness,
// mask and sampling that drawPicture set.

#include <cstdint>

#include "pictures/picture.h"
#include "pictures/picture_placement.h"

// `angle` is the picture's working angle in effect, tenths of a degree;
// only a tiled skin's centre turns with it. `scale` is the screen scale.
void drawWindowPicture(const Picture& picture, const PicturePlacement& placement, int32_t angle, int32_t scale);

// The two colours of a gradient code: six decimal digits, start red,
// green, blue then end red, green, blue, each 0..9 scaled by 29 to 0..255.
struct GradientColours {
  int32_t start[3] = {0, 0, 0};
  int32_t end[3] = {0, 0, 0};
};
GradientColours gradientColoursOf(int32_t code);
