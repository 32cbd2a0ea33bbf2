/*
 * Computes the values the tone, HSB filter and blur filter show each frame, and applies the tone
 * to the draw state. updateScreenEffects counts the ramps down once per frame. The other functions
 * turn the frames left into a value that moves linearly from the start value at the first frame to
 * the target at zero frames left. Each update also resets the per-frame capture flags.
 */
#include "state/screen_effects.h"

#include <algorithm>

#include "core/screen_geometry.h"
#include "platform/draw_state.h"
#include "platform/primitives.h"
#include "state/system_state.h"

namespace {

// Keeps the low 32 bits as a signed value, so an interpolation outside int32 range wraps around.
int32_t wrap32(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value))); }

// Brings `hue` into [low, high] by whole turns.
int64_t wrapHue(int64_t hue, int64_t low, int64_t high) {
  // The number of turns is rounded up, so one step lands in range: hue -500 with low -180 gives
  // (320 + 359) / 360 = 1 turn, so -140; hue 900 with high 180 gives 2 turns, so 180.
  if (hue < low) hue += (low - hue + 359) / 360 * 360;
  if (hue > high) hue -= (hue - high + 359) / 360 * 360;
  return hue;
}

}  // namespace

int32_t wrapFilterHue(int32_t hue, int32_t mode) {
  if (mode == 0) return static_cast<int32_t>(wrapHue(hue, -180, 180));
  if (mode == 1) return static_cast<int32_t>(wrapHue(hue, 0, 360));
  return hue;
}

std::optional<HsbFilterCall> hsbFilterOf(const FilterStage& s, int32_t hueMode) {
  const int64_t left = s.hsbFramesLeft;
  const int64_t frames = s.hsbFrames;
  HsbFilterCall call;
  // Equal counts mean no ramp is running or it is at its first frame. The target is then passed
  // only in hue mode 1, or when no frames are left and some value is nonzero.
  if (frames == left) {
    const bool any = s.hue != 0 || s.saturation != 0 || s.brightness != 0;
    if (!(hueMode == 1 || (left <= 0 && any))) return std::nullopt;
    call = {s.hue, s.saturation, s.brightness};
  } else {
    // A change of no length takes the product undivided.
    const int64_t divisor = frames <= 0 ? 1 : frames;
    // For example, target 100, start 0, 5 of 10 frames left: 100 + (0 - 100) * 5 / 10 = 50.
    auto at = [&](int64_t v, int64_t start) { return wrap32(v + (start - v) * left / divisor); };
    call = {at(s.hue, s.hueStart), at(s.saturation, s.saturationStart), at(s.brightness, s.brightnessStart)};
  }
  call.hue = wrapFilterHue(call.hue, hueMode);
  return call;
}

std::optional<BlurFilterCall> blurFilterOf(const FilterStage& s) {
  const int64_t left = s.blurFramesLeft;
  const int64_t frames = s.blurFrames;
  if (frames == left) {
    if (left > 0 || s.blur == 0) return std::nullopt;
    const int64_t strength = static_cast<int64_t>(s.blur) * 100;
    // The strength is 100 per pixel, and the pixel width is 8 below a blur of 9 and 16 from there
    // on; a blur of 4 gives {8, 400}.
    return BlurFilterCall{s.blur < 9 ? 8 : 16, wrap32(strength)};
  }
  // For example, blur 10, start 2, 3 of 6 frames left: 1000 + (2 - 10) * 3 * 100 / 6 = 600, so
  // width 8. Only the running ramp is capped at 1600.
  int64_t strength = static_cast<int64_t>(s.blur) * 100 +
                     (static_cast<int64_t>(s.blurStart) - s.blur) * left * 100 / std::max<int64_t>(frames, 1);
  strength = std::min<int64_t>(strength, 1600);
  return BlurFilterCall{strength <= 800 ? 8 : 16, wrap32(strength)};
}

std::optional<ToneBrightness> toneBrightnessOf(int32_t red, int32_t green, int32_t blue) {
  if (red > 0 && green > 0 && blue > 0) return std::nullopt;
  // A channel at or below 0 darkens by its amount (-55 gives 200); a positive channel stays at
  // 255.
  auto channel = [](int32_t tone) { return tone <= 0 ? tone + 255 : 255; };
  return ToneBrightness{channel(red), channel(green), channel(blue)};
}

int32_t toneChannelAt(int32_t start, int32_t target, int32_t framesLeft, int32_t frames) {
  // For example, start 0, target 100, 4 of 8 frames left: 100 + 4 * (0 - 100) / 8 = 50.
  if (frames <= 0) return target;
  return wrap32(static_cast<int64_t>(target) +
                static_cast<int64_t>(framesLeft) * (static_cast<int64_t>(start) - target) / frames);
}

void SystemState::applyScreenTone(uint8_t additive, uint8_t neutral, int32_t* out) {
  if (neutral != 0) {
    kitSetDrawBrightness(255, 255, 255);
    return;
  }
  if (additive != 0) {
    kitSetBlendMode(2, 255);
    kitSetDrawBrightness(255, 255, 255);
    // Negative channels clamp to 0, so the box is skipped when none would add colour.
    if (toneRed <= 0 && toneGreen <= 0 && toneBlue <= 0) return;
    const uint32_t colour = kitMakeColor(std::clamp<int>(toneRed, 0, 255), std::clamp<int>(toneGreen, 0, 255),
                                         std::clamp<int>(toneBlue, 0, 255));
    kitDrawBox(0, 0, screenWidth, screenHeight, colour, 1);
    return;
  }
  const auto brightness = toneBrightnessOf(toneRed, toneGreen, toneBlue);
  if (!brightness) return;
  kitSetDrawBrightness(brightness->red, brightness->green, brightness->blue);
  // Only the darkening pass reports the brightness it set.
  if (out != nullptr) {
    out[0] = brightness->red;
    out[1] = brightness->green;
    out[2] = brightness->blue;
  }
}

void SystemState::updateScreenEffects() {
  // -1 marks a finished ramp. One last update computes the channels at 0 frames left, so they land
  // on the target, before the ramp is marked finished. For example, 4 frames left with a frame
  // unit of 2 computes the channels at 4, 2 and 0.
  if (toneFramesLeft >= 0) {
    toneRed = static_cast<int16_t>(toneChannelAt(toneStartRed, toneTargetRed, toneFramesLeft, toneFrames));
    toneGreen = static_cast<int16_t>(toneChannelAt(toneStartGreen, toneTargetGreen, toneFramesLeft, toneFrames));
    toneBlue = static_cast<int16_t>(toneChannelAt(toneStartBlue, toneTargetBlue, toneFramesLeft, toneFrames));
    if (toneFramesLeft != 0) {
      toneFramesLeft = static_cast<int16_t>(std::max(0, toneFramesLeft - frameUnit));
    } else {
      toneFramesLeft = -1;
    }
  }
  if (flashFramesLeft > 0) flashFramesLeft = static_cast<int16_t>(flashFramesLeft - frameUnit);
  if (filtersOn == 1) {
    for (FilterStage* stage : {&filterStage1, &filterStage2}) {
      // Filter ramps count down by one per update, whatever the frame unit, only while filters are
      // on, and never below 0.
      stage->hsbFramesLeft = static_cast<int32_t>(std::max<int64_t>(0, int64_t{stage->hsbFramesLeft} - 1));
      stage->blurFramesLeft = static_cast<int32_t>(std::max<int64_t>(0, int64_t{stage->blurFramesLeft} - 1));
    }
  }
  // Lets captureScreen take a requested capture again in the next frame.
  mapCapturedThisFrame = 0;
  screenCapturedThisFrame = 0;
}
