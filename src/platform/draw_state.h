#pragma once
// The kit's global drawing state: target, blend mode, brightness, sampling.
// Every draw reads it; it stays as set until changed.

#include <cstdint>

struct KitDrawState {
  int blendMode = 0;    // 0 none, 1 alpha, 2 add, 3 subtract, 4 multiply,
                        // 10 alpha of the inverted source, 11 multiply by alpha
  int blendParam = 255;
  int red = 255;        // brightness: per-channel multipliers 0..255
  int green = 255;
  int blue = 255;
  int filter = 0;       // 0 nearest, 1 bilinear, 2 anisotropic (drawn as bilinear)
  int32_t target = -2;  // -2 the back buffer, else a drawable graph
};

// Read on every draw, so without a call.
extern KitDrawState kitCurrentDrawState;
inline const KitDrawState& kitDrawState() { return kitCurrentDrawState; }

// Counts the changes to anything a draw's kernels are picked by: the blend
// mode and parameter, the brightness, the mask screen switched on or off,
// reference drawing, the AVX2 kernels switched on or off. A draw whose
// count has not moved reuses the kernels it was last given (see
// kitPrepareSpan). The AVX-512 switch does not count: its form is asked
// for at each draw (clampedForms), never kept with the kernels.
extern uint32_t kitDrawStateChanges;
inline void kitNoteDrawStateChange() { ++kitDrawStateChanges; }

// Unknown modes are refused (-1) and leave the state as it was; the
// parameter is clamped to 0..255.
int kitSetBlendMode(int mode, int param);
int kitSetDrawBrightness(int red, int green, int blue);  // each clamped to 0..255
int kitSetDrawFilter(int mode);
uint32_t kitMakeColor(int red, int green, int blue);     // 0xFFRRGGBB, channels clamped

// -2 (the back buffer) or a drawable graph. Refused (-1) for anything else.
int kitSetDrawTarget(int32_t target);
int32_t kitGetDrawTarget();
// Clears the whole target to black (transparent black on an alpha graph),
// or the rectangle [x1, x2) x [y1, y2) of it.
int kitClearDrawTarget();
int kitClearDrawTarget(int x1, int y1, int x2, int y2);

// Presents the back buffer through the window layer (scaled with the
// filter picked by kitSetFullScreenScaling). Lives in its own unit so code
// that never presents does not need the window.
int kitFlipScreen();
