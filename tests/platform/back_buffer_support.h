#pragma once
// A small back buffer for pixel tests of whatever draws onto the screen:
// the screen geometry set to it, the kit's draw state put back to its
// defaults, and pixels filled and read directly.

#include <cstdint>

#include "core/screen_geometry.h"
#include "platform/draw_state.h"
#include "platform/pixels.h"
#include "platform/window.h"

inline void resetKitDrawState() {
  kitSetDrawTarget(-2);
  kitSetBlendMode(0, 255);
  kitSetDrawBrightness(255, 255, 255);
  kitSetDrawFilter(0);
}

// A black back buffer of w x h game pixels at screen scale 1.
inline void useBackBuffer(int w, int h) {
  kitSetScreenMode(w, h, 32, 60);
  screenWidth = w;
  screenHeight = h;
  screenScale = 1;
  resetKitDrawState();
  kitClearDrawTarget();
}

inline void fillBackBuffer(uint32_t rgb) {
  for (int y = 0; y < screenHeight; ++y)
    for (int x = 0; x < screenWidth; ++x) kitSetGraphPixel(-2, x, y, 0xFF000000u | rgb);
}

// The colour (0xRRGGBB) of a back-buffer pixel.
inline uint32_t backBufferAt(int x, int y) { return kitGetGraphPixel(-2, x, y) & 0xFFFFFFu; }
