/*
 * Advances a picture's effect state by one frame. Running countdowns drop by one, shake, zoom
 * pulse, blink and pattern animation move through their cycles, and finished transitions copy
 * their targets into their starts. The three active flags are set and then cleared only when their
 * transitions are over and their targets are neutral.
 */
#include "pictures/picture_effect_timers.h"

#include <cstdlib>

#include "pictures/picture_arithmetic.h"
#include "world/world_units.h"

namespace {

void countDown(int32_t& remaining) {
  if (remaining >= 1) --remaining;
}

void stepShake(Picture& p) {
  if (p.shakeCount < 1) return;
  p.shakeCounter = clampToInt32(int64_t{p.shakeCounter} - 1);
  if (p.shakeCounter > 0) return;
  // A count below kEndlessShake runs down to 0. At or above it, an even count becomes odd and an
  // odd count drops by one, so an even start alternates between two values.
  if (p.shakeCount < kEndlessShake)
    --p.shakeCount;
  else if (p.shakeCount % 2 == 0)
    p.shakeCount = clampToInt32(int64_t{p.shakeCount} + 1);
  else
    --p.shakeCount;
  p.shakeCounter = twiceClamped(p.shakeHalfPeriod);
}

void stepPointZoom(Picture& p) {
  if (p.pointZoomRemaining < 1) return;
  if (--p.pointZoomRemaining <= 0) p.pointZoomStart = p.pointZoomTarget;
}

void stepBlink(Picture& p) {
  if (p.blinkPeriod < 1) return;
  const int64_t next = int64_t{p.blinkPhase} + 1;
  // Formed in 64 bits, so a saved phase at the int32 maximum wraps instead of overflowing; a
  // period of 30 with shape 0 cycles through 0..59.
  if (p.blinkShape == 0) p.blinkPhase = static_cast<int32_t>(next % (int64_t{p.blinkPeriod} * 2));
  if (p.blinkShape == 1) p.blinkPhase = static_cast<int32_t>(next % p.blinkPeriod);
}

void stepZoomPulse(Picture& p) {
  if (p.zoomPulseHalfPeriod < 1) return;
  const int64_t counter = int64_t{p.zoomPulseCounter} - 1;
  // With half period 10 and pause 5, the counter runs from 20 down through 0 to -4, then -5
  // restarts it at 20: a cycle of 25 frames.
  p.zoomPulseCounter = counter <= -int64_t{p.zoomPulsePause} ? twiceClamped(p.zoomPulseHalfPeriod) : clampToInt32(counter);
}

void stepAutoPattern(Picture& p) {
  if (p.autoPatternInterval < 1) return;
  p.autoPatternCounter = clampToInt32(int64_t{p.autoPatternCounter} - 1);
  // Acts only when the counter reaches exactly 0; each case that keeps running reloads it with the
  // interval.
  if (p.autoPatternCounter != 0) return;
  const int64_t span = int64_t{p.autoPatternTo} - p.autoPatternFrom;
  // The sign of the span: from 5 to 2 steps by -1, and equal ends give 0.
  const int64_t step = span / std::max<int64_t>(std::llabs(span), 1);
  const auto advance = [&p](int64_t by) { p.autoPatternCurrent = wrapToInt32(int64_t{p.autoPatternCurrent} + by); };
  switch (p.autoPatternMode) {
    case 0:
      if (p.autoPatternCurrent == p.autoPatternTo) {
        // An interval of 0 makes every later step return at once.
        p.autoPatternInterval = 0;
        return;
      }
      p.autoPatternCounter = p.autoPatternInterval;
      advance(step);
      // The last pattern stays when the effect ends.
      p.targetPattern = p.autoPatternCurrent;
      return;
    case 1:
      p.autoPatternCounter = p.autoPatternInterval;
      if (p.autoPatternCurrent == p.autoPatternTo)
        p.autoPatternCurrent = p.autoPatternFrom;
      else
        advance(step);
      return;
    case 2:
      p.autoPatternCounter = p.autoPatternInterval;
      if (p.autoPatternCurrent == p.autoPatternTo) {
        // At the far end the mode flips to -2 and walks back toward `autoPatternFrom`, where it
        // flips back to 2.
        p.autoPatternMode = -2;
        advance(-step);
      } else {
        advance(step);
      }
      return;
    case -2:
      p.autoPatternCounter = p.autoPatternInterval;
      if (p.autoPatternCurrent == p.autoPatternFrom) {
        p.autoPatternMode = 2;
        advance(step);
      } else {
        advance(-step);
      }
      return;
    default: return;
  }
}

// A two-value transition: counted down while it runs, settled at its
// targets when it ends; returns whether it was already over.
bool stepPair(int32_t& remaining, int32_t& startX, int32_t targetX, int32_t& startY, int32_t targetY) {
  // Returns true only when the transition was over before this frame, so one that ends now keeps
  // its flag for one more frame.
  if (remaining < 1) return true;
  if (--remaining <= 0) {
    startX = targetX;
    startY = targetY;
  }
  return false;
}

void stepOffset(int32_t& remaining, int32_t& start, int32_t target) {
  if (remaining < 1) return;
  if (--remaining <= 0) start = target;
}

}  // namespace

void stepPictureEffects(Picture& p) {
  countDown(p.flashRemaining);
  countDown(p.flashPulseRemaining);
  countDown(p.toneRemaining);
  countDown(p.shiftRemaining);
  stepShake(p);
  stepPointZoom(p);
  stepBlink(p);
  stepZoomPulse(p);
  stepAutoPattern(p);

  p.rotationCentreActive = 1;
  if (stepPair(p.rotationCentreRemaining, p.rotationCentreStartX, p.rotationCentreTargetX, p.rotationCentreStartY,
               p.rotationCentreTargetY) &&
      p.rotationCentreTargetX == 0 && p.rotationCentreTargetY == 0)
    p.rotationCentreActive = 0;

  p.zoomScaleActive = 1;
  if (stepPair(p.zoomScaleRemaining, p.zoomScaleStartX, p.zoomScaleTargetX, p.zoomScaleStartY, p.zoomScaleTargetY) &&
      p.zoomScaleTargetX == 100 && p.zoomScaleTargetY == 100)
    p.zoomScaleActive = 0;

  p.offsetEffectActive = 1;
  stepOffset(p.angleOffsetRemaining, p.angleOffsetStart, p.angleOffsetTarget);
  stepOffset(p.opacityOffsetRemaining, p.opacityOffsetStart, p.opacityOffsetTarget);
  // Compared with 0 rather than below 1, so a negative saved count keeps the flag set.
  if (p.angleOffsetRemaining == 0 && p.opacityOffsetRemaining == 0 && p.angleOffsetTarget == 0 &&
      p.opacityOffsetTarget == 0)
    p.offsetEffectActive = 0;
}
