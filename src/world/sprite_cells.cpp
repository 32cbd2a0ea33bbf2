/*
 * Computes sheet columns, cells, opacity, blend and colour offsets from plain integers and a
 * character's fields. 64-bit sums and final clamps keep saved values of any size from overflowing.
 */
#include "world/sprite_cells.h"

#include <algorithm>
#include <cmath>

#include "world/colour_channel.h"
#include "world/game_character.h"
#include "world/world_units.h"

int32_t sheetColumns(int32_t layout, int32_t patterns, bool eightDirections) {
  const int32_t p = std::max(1, patterns);
  int32_t columns = 2 * p;
  // The whole-image layout returns before the halving; e.g. "T.png" with 3 patterns gives 8
  // columns, or 4 without eight directions.
  if (layout == kLayoutWhole) return 1;
  if (layout == kLayoutStandStill) columns = 2 * p + 2;
  if (layout == kLayoutWalkAndRest) columns = 4 * p;
  return eightDirections ? columns : columns / 2;
}

int32_t shadowColumns(int32_t patterns, bool eightDirections) {
  const int32_t p = std::max(1, patterns);
  return eightDirections ? 2 * p : p;
}

SpriteCells chooseSpriteCells(int32_t layout, int32_t columns, int32_t shadowColumnCount, int32_t patterns,
                              bool eightDirections, int32_t direction, int32_t pattern, bool animating) {
  // Saved directions and patterns may hold anything; 64 bits keep the sums
  // exact, and a result outside the graphic simply draws nothing.
  const int64_t d = direction, p = pattern, c = columns, sc = shadowColumnCount;
  int64_t cell = 0, shadow = 0;
  if (!eightDirections || d % 2 == 0) {
    // Directions 2, 4, 6, 8 give rows 0..3; e.g. direction 6, pattern 1, a normal sheet of 6
    // columns: 2 x 6 + 1 + 1 = 14.
    const int64_t r = (d - 2) / 2;
    shadow = r * sc + p + 1;
    if (layout == kLayoutStandStill)
      cell = r * c + (animating ? p + 2 : 1);
    else if (layout == kLayoutWalkAndRest)
      cell = r * c + (animating ? (eightDirections ? std::max(1, patterns) : c / 2) : 0) + p + 1;
    else
      cell = r * c + p + 1;
  } else {
    // Diagonals 1, 3, 7, 9 give rows 0..3, starting h columns in.
    const int64_t r = d < 5 ? (d - 1) / 2 : (d - 3) / 2;
    const int64_t h = c / 2;
    shadow = sc / 2 + r * sc + p + 1;
    if (layout == kLayoutStandStill)
      cell = h + r * c + (animating ? p + 2 : 1);
    else if (layout == kLayoutWalkAndRest)
      cell = h + (animating ? c / 4 : 0) + r * c + p + 1;
    else
      cell = h + r * c + p + 1;
  }
  return {clampTo32(cell), clampTo32(shadow)};
}

int32_t spriteOpacity(const Game_Character& character, int32_t softMode) {
  const int64_t base = std::min<int64_t>(character.opacity, 255 - softMode);
  const int64_t target = character.fadeTarget;
  // Fade equals fadeStart when the timer equals the duration and fadeTarget at 0. E.g. opacity
  // 200, start 0, target -200, timer 5 of 10: fade -100, opacity 100.
  const int64_t fade =
      target - (target - character.fadeStart) * character.fadeTimer / std::max(1, character.fadeDuration);
  return static_cast<int32_t>(std::clamp<int64_t>(base + fade, 0, 255));
}

std::optional<KitBlend> spriteBlend(int32_t blend, int32_t opacity, int32_t divisor) {
  const int param = opacity / std::max(1, divisor);
  switch (blend) {
    // Only blend 0 at full opacity and divisor 1 draws unblended; opacity 255 with divisor 3 gives
    // alpha 85.
    case 0: return opacity == 255 && divisor == 1 ? KitBlend{0, 255} : KitBlend{1, param};
    case 1: return KitBlend{2, param};
    case 2: return KitBlend{3, param};
    case 3: return KitBlend{11, param};
    default: return std::nullopt;
  }
}

namespace {

}  // namespace

std::optional<ColourOffset> flashTintOffset(const Game_Character& character) {
  // Nothing is returned only when both the flash timer and the tint period are below 1.
  if (character.flashTimer < 1 && character.tintPeriod < 1) return std::nullopt;
  const int64_t wf = int64_t{character.flashTimer} * 1000 / std::max(1, character.flashDuration);
  const int64_t period = std::max(1, character.tintPeriod);
  int64_t wt = wf;
  // Tint modes 0 and 1 weigh by phase within the period; other modes reuse the flash weight.
  if (character.tintMode == 0)
    wt = std::abs(int64_t{character.tintPhase} - character.tintPeriod) * 1000 / period;
  else if (character.tintMode == 1)
    wt = (int64_t{character.tintPeriod} - character.tintPhase) * 1000 / period;
  auto offset = [&](int shift) {
    const int64_t flash = (colourChannel(character.flashColor, shift) - 100) * wf;
    const int64_t tint = (colourChannel(character.tintColor, shift) - 100) * wt;
    // Integer division truncates before the 2.55 scaling: channel 200 at weight 500 gives 100 x
    // 500 / 1000 = 50, then 127.
    const double flashPart = std::trunc(static_cast<double>(flash / 1000) * 2.55);
    const double sum = std::trunc(static_cast<double>(tint / 1000) * 2.55 + flashPart);
    return static_cast<int32_t>(std::clamp(sum, -1e9, 1e9));
  };
  return ColourOffset{offset(16), offset(8), offset(0)};
}
