#pragma once
// The arithmetic of the screen effects, apart from their drawing, so that
// ramps can be checked frame by frame. The effects themselves are members
// of SystemState (tone, flash, filters, captures) and ScreenState
// (transitions, cursor clipping).

#include <cstdint>
#include <optional>

struct FilterStage;

// The hue the filter receives: mode 0 brought into -180..180, mode 1 into
// 0..360, whole turns at a time; other modes unchanged.
int32_t wrapFilterHue(int32_t hue, int32_t mode);

struct HsbFilterCall {
  int32_t hue = 0;  // already wrapped
  int32_t saturation = 0;
  int32_t brightness = 0;
};
// The HSB filter a stage asks for this frame, or none. The stage is not
// changed: a running change interpolates from the start values.
std::optional<HsbFilterCall> hsbFilterOf(const FilterStage& stage, int32_t hueMode);

struct BlurFilterCall {
  int32_t pixelWidth = 8;
  int32_t strength = 0;  // 100 per pixel
};
std::optional<BlurFilterCall> blurFilterOf(const FilterStage& stage);

// The brightness that the darkening tone pass sets, or none when every
// channel is above 0 (the pass then leaves the brightness alone).
struct ToneBrightness {
  int32_t red = 255;
  int32_t green = 255;
  int32_t blue = 255;
};
std::optional<ToneBrightness> toneBrightnessOf(int32_t red, int32_t green, int32_t blue);

// One step of a tone channel: target + left * (start - target) / frames,
// truncating; a change of no length lands on the target.
int32_t toneChannelAt(int32_t start, int32_t target, int32_t framesLeft, int32_t frames);

// The cursor clip rectangle in screen pixels for a client origin, the
// window scale and the game screen size.
struct CursorClipRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  bool operator==(const CursorClipRect&) const = default;
};
CursorClipRect cursorClipRectOf(int32_t left, int32_t top, double scale, int32_t width, int32_t height);

// Where clipping is applied. The platform layer has no cursor confinement
// yet; until start-up installs one, clipping is computed but not applied.
// A null rectangle frees the cursor.
using CursorClipApplier = void (*)(const CursorClipRect* rect);
void setCursorClipApplier(CursorClipApplier applier);
