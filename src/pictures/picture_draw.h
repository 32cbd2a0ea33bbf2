#pragma once
// Drawing one picture on the current drawing target: its effects' colour,
// its placement, the culling, the kit's blend and brightness, the draw by
// kind and the additive second pass that brightens by the positive part of
// its colour. With drawing off it only places the picture and records
// where it landed, for the property queries, and touches no kit state.
//
// After any call that draws, the blend is back at (0, 255), the brightness
// at (255, 255, 255) and the sampling at the game's own; the mask switch
// stays as this picture set it (each layer switches it off at its end).

#include <array>
#include <cstdint>

#include "pictures/picture.h"

// Kit blend modes by blend index: alpha, add, subtract, multiply by source
// alpha, alpha of the inverted source.
inline constexpr std::array<int, 5> pictureBlendModes{1, 2, 3, 11, 10};

// The kit mode of a blend index; an index outside the table (a damaged
// save) draws as alpha.
int pictureBlendModeOf(int32_t blendIndex);

// The game's sampling mode, which a nearest-sampled picture restores.
int defaultDrawFilter();

void drawPicture(Picture& picture, uint8_t draw);
