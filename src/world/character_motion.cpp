/*
 * Runs a character's per-frame motion, scaled by frameUnit ticks. A jump interpolates toward its
 * cell, a pending move slides there, and otherwise the idle animation timer advances. The tick
 * then advances flash, tint, shake and fade, changes the pattern once the timer passes the
 * interval, counts down the wait or runs a forced route, and shifts the moving flags and moved
 * amounts into their one- and two-frame histories. Positions are quarter pixels; cell targets add
 * four times the pixel offset.
 */
#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/screen_geometry.h"
#include "state/system_state.h"
#include "world/game_character.h"
#include "world/move_route.h"
#include "world/world_settings.h"
#include "world/world_units.h"

namespace {

// Counters of ticks stop at the largest value instead of turning negative,
// which would stall every autonomous move.
void addTicks(int32_t& counter, int32_t ticks) {
  counter = static_cast<int32_t>(std::min<int64_t>(int64_t{counter} + ticks, std::numeric_limits<int32_t>::max()));
}

int64_t moveToward(int64_t from, int64_t to, int64_t step) {
  // The step never overshoots: from 10 toward 14 with step 8 gives 14.
  return from < to ? std::min(from + step, to) : std::max(from - step, to);
}

void updateShake(Game_Character& c) {
  if (c.shakeCount <= 0) {
    c.shakeOffsetX = c.shakeOffsetY = 0;
    return;
  }
  // The timer counts down from 2p, so the offset rises from 0 to the amplitude at t = p and falls
  // back. With p = 4 and amplitude 8, t = 6 gives 8 - 2*8/4 = 4. The sign flips with the parity of
  // the count.
  const int64_t sign = c.shakeCount % 2 == 1 ? 1 : -1;
  const int64_t p = std::max(1, c.shakeHalfPeriod);
  const int64_t t = c.shakeTimer;
  auto amount = [&](int64_t a) { return t < p ? t * a / p : a - (t - p) * a / p; };
  c.shakeOffsetX = wrap32(amount(c.shakeAmplitudeX) * sign);
  c.shakeOffsetY = wrap32(amount(c.shakeAmplitudeY) * sign);
  c.shakeTimer = wrap32(int64_t{c.shakeTimer} - 1);
  if (c.shakeTimer < 1) {
    // An endless shake flips between two counts at or above the mark, so
    // its swing still changes side.
    c.shakeCount = c.shakeCount >= kEndlessShake ? (c.shakeCount ^ 1) : c.shakeCount - 1;
    c.shakeTimer = wrap32(2 * p);
  }
  // Offsets are zeroed on the frame the count runs out.
  if (c.shakeCount <= 0) c.shakeOffsetX = c.shakeOffsetY = 0;
}

void updateDisplayEffects(Game_Character& c) {
  if (c.flashTimer > 0) --c.flashTimer;
  // Mode 0 cycles the phase over twice the period and mode 1 over one period; other modes hold the
  // phase.
  if (c.tintPeriod > 0 && (c.tintMode == 0 || c.tintMode == 1)) {
    const int64_t cycle = c.tintMode == 0 ? 2 * int64_t{c.tintPeriod} : c.tintPeriod;
    c.tintPhase = static_cast<int32_t>(wrapInto(int64_t{c.tintPhase} + 1, cycle));
  }
  updateShake(c);
  if (c.fadeTimer > 0) --c.fadeTimer;
}

int16_t cyclePattern(Game_Character& c) {
  const int32_t count = patternCount();
  // With the loop setting, patterns run base, base+1, and so on, wrapped to the count.
  if (loopAnimationSetting() && count > 0) {
    c.animStep = static_cast<int16_t>((c.animStep + 1) % count);
    return static_cast<int16_t>(wrapInto(int64_t{c.animBase} + c.animStep, count));
  }
  // Three patterns swing back and forth: base 1 gives 1, 2, 1, 0 over four steps.
  if (count == 3) {
    c.animStep = static_cast<int16_t>(wrapInto(int64_t{c.animStep} + 1, 4));
    return static_cast<int16_t>(c.animStep <= 1 ? c.animBase + c.animStep : c.animBase - c.animStep + 2);
  }
  // Five patterns sweep over eight steps: base 2 gives 2, 3, 4, 3, 2, 1, 0, 1.
  if (count == 5) {
    c.animStep = static_cast<int16_t>(wrapInto(int64_t{c.animStep} + 1, 8));
    const int32_t step = c.animStep;
    return static_cast<int16_t>(step <= 4 ? c.animBase - std::abs(2 - step) + 2 : c.animBase + std::abs(6 - step) - 2);
  }
  return c.pattern;
}

void changePattern(Game_Character& c) {
  // Without step animation, a character stopped longer than one frame unit in animMode 0 returns
  // to the rest pattern and restarts its cycle.
  if (!c.stepAnimation && c.stopCounter > frameUnit && c.animMode == 0) {
    c.pattern = c.restPattern;
    c.animStep = 0;
  } else {
    c.pattern = cyclePattern(c);
  }
  c.animTimer = 0.0;
}

int32_t cellTargetX(const Game_Character& c) {
  // A half cell is tileSize/2 pixels, or 2*tileSize quarter pixels: tile 16, x = 3, offset 2 gives
  // 96 + 8 = 104.
  return wrap32(int64_t{2} * c.x * tileSize + 4 * int64_t{c.pixelOffsetX});
}
int32_t cellTargetY(const Game_Character& c) {
  return wrap32(int64_t{2} * c.y * tileSize + 4 * int64_t{c.pixelOffsetY});
}

}  // namespace

void Game_Character::updateCharacterMotion() {
  const int32_t fu = frameUnit;
  animationInterval(0);  // the once-per-process scaling happens on first use
  // Each tick moves 1/(j+1) of the remaining distance, so j = 0 lands exactly on the cell target.
  if (jumpCounter > 0) {
    const int64_t j = std::max<int64_t>(0, int64_t{jumpCounter} - fu);
    jumpCounter = static_cast<int32_t>(j);
    pixelX = wrap32((int64_t{pixelX} * j + cellTargetX(*this)) / (j + 1));
    pixelY = wrap32((int64_t{pixelY} * j + cellTargetY(*this)) / (j + 1));
  } else if (updateMovingFlag() || pixelMoved) {
    slideTowardCell();
  } else {
    // Standing still, animMode 1 with walk animation runs the timer at full rate and step
    // animation at 0.75. Otherwise the timer runs only until the rest pattern is shown again.
    if (animMode == 1 && walkAnimation) {
      animTimer += fu;
    } else if (stepAnimation) {
      animTimer += 0.75 * fu;
    } else if (pattern != restPattern) {
      animTimer += fu;
    }
    addTicks(stopCounter, fu);
  }
  updateDisplayEffects(*this);
  if (animTimer > animationInterval(animSpeed)) changePattern(*this);
  if (waitCounter > 0) {
    waitCounter = wrap32(int64_t{waitCounter} - fu);
  } else if (!isHero && forcedRouteActive) {
    runMoveRoute(*this);
  }
  movingTwoFramesBefore = movingBefore;
  movingBefore = moving;
  pixelMovedX2 = pixelMovedX1;
  pixelMovedX1 = pixelMovedX;
  pixelMovedY2 = pixelMovedY1;
  pixelMovedY1 = pixelMovedY;
}

void Game_Character::slideTowardCell() {
  const int32_t fu = frameUnit;
  const bool partyMember = isHero || isFollower;
  const int64_t s = int64_t{partyMember ? heroSlideSpeed(moveSpeed) : eventSlideSpeed(moveSpeed)} * fu;
  // Speeds come from the party or event table times frameUnit. When both axes are still off
  // target, each axis uses its own percentage of that speed (system values 129 and 130), at least
  // 1; an axis moving alone uses the full speed.
  const int64_t sx = std::max<int64_t>(1, s * systemState.systemValue129 / 100);
  const int64_t sy = std::max<int64_t>(1, s * systemState.systemValue130 / 100);
  const int64_t tx = cellTargetX(*this);
  const int64_t ty = cellTargetY(*this);
  int64_t px = pixelX;
  int64_t py = pixelY;
  // Downward y moves first, then x, then upward y, so the x step sees whether y has just arrived.
  if (py < ty) py = moveToward(py, ty, px == tx ? s : sy);
  if (px > tx) px = moveToward(px, tx, py == ty ? s : sx);
  if (px < tx) px = moveToward(px, tx, py == ty ? s : sx);
  if (py > ty) py = moveToward(py, ty, px == tx ? s : sy);
  pixelX = static_cast<int32_t>(px);
  pixelY = static_cast<int32_t>(py);
  // slideOnce is cleared when y has arrived but x is still above its target.
  if (px > tx && py == ty) slideOnce = 0;
  if (px == tx && py == ty) addTicks(stopCounter, fu);
  if (walkAnimation) {
    animTimer += fu;
  } else if (stepAnimation) {
    animTimer += 0.75 * fu;
  }
}
