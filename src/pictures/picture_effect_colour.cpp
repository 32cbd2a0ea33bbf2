/*
 * Sums the colour that flash, flash pulse, colour tone and blink add to a picture, per channel and
 * in that order. Each stage is an exact fraction formed in 128 bits, added to the running total,
 * truncated toward zero and held within ±kCoordinateLimit; the totals are finally held within 32
 * bits.
 */
#include "pictures/picture_effect_colour.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "pictures/picture_arithmetic.h"

namespace {

using Channels = std::array<int64_t, 3>;

// Red, green, blue of a packed effect colour.
Channels channelsOf(int32_t packed) {
  // Unsigned, so a negative packed value gives its bytes rather than sign bits.
  const uint32_t v = static_cast<uint32_t>(packed);
  return {(v >> 16) & 255u, (v >> 8) & 255u, v & 255u};
}

// trunc(running + numerator / denominator), exactly; the denominator is
// not 0.
int64_t addTruncated(int64_t running, __int128 numerator, __int128 denominator) {
  if (denominator < 0) {
    numerator = -numerator;
    denominator = -denominator;
  }
  const __int128 sum = (static_cast<__int128>(running) * denominator + numerator) / denominator;
  return static_cast<int64_t>(std::clamp<__int128>(sum, -kCoordinateLimit, kCoordinateLimit));
}

// Adds (c - 100) x 2.55 x factor x weight / divisor to each channel.
void addStage(Channels& d, int32_t packed, int64_t factor, int64_t weight, int64_t divisor) {
  const Channels c = channelsOf(packed);
  for (size_t i = 0; i < 3; ++i)
    d[i] = addTruncated(d[i], static_cast<__int128>(c[i] - 100) * 255 * factor * weight,
                        static_cast<__int128>(100) * divisor);
}

}  // namespace

PictureColor effectColorOffsets(const Picture& p) {
  Channels d{};
  // Flash fades linearly: channel 200 with 30 of 60 frames left gives 100 x 2.55 x 2 x 30/60 =
  // 255.
  if (p.flashRemaining >= 1) addStage(d, p.flashColor, 2, p.flashRemaining, std::max(p.flashTotal, 1));

  // A pulse of one frame has no half to rise over and adds nothing.
  const int64_t half = p.flashPulseTotal / 2;
  if (p.flashPulseRemaining >= 1 && half != 0)
    addStage(d, p.flashPulseColor, 1, half - std::llabs(p.flashPulseRemaining - half), half);

  const Channels target = channelsOf(p.toneTarget), start = channelsOf(p.toneStart);
  for (size_t i = 0; i < 3; ++i) {
    int64_t tone = target[i];
    if (p.toneRemaining >= 1)
      tone = target[i] - scaledBy(target[i] - start[i], p.toneRemaining, std::max(p.toneTotal, 1));
    // A tone of 100 adds nothing and 200 adds 510; once the tone has run out it sits at its
    // target.
    d[i] = addTruncated(d[i], static_cast<__int128>(tone - 100) * 510, 100);
  }

  if (p.blinkPeriod >= 1 && (p.blinkShape == 0 || p.blinkShape == 1)) {
    const int64_t period = p.blinkPeriod;
    // Shape 0 is a triangle over phases 0 to 2 x period - 1; shape 1 is a sawtooth falling from
    // period to 1.
    const int64_t weight = p.blinkShape == 0 ? std::llabs(p.blinkPhase - period) : period - p.blinkPhase;
    addStage(d, p.blinkColor, 2, weight, period);
  }
  return {clampToInt32(d[0]), clampToInt32(d[1]), clampToInt32(d[2])};
}
