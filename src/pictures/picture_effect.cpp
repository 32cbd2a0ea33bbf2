/*
 * Starts a picture's effects from a command code, up to three parameters and a time, and applies a
 * code to every picture in a range of numbers. Effects that transition first freeze their start at
 * the value shown now, then take the new target and a fresh frame count, so a new effect carries
 * on from where the old one stood. Filter codes become PictureFilter entries, copy and move go to
 * copyPictureRange, the mask codes set the mask flag, and every other code goes through
 * applyPictureEffect.
 */
#include "pictures/picture_effect.h"

#include <algorithm>

#include "core/screen_geometry.h"
#include "interpreter/range_steps.h"
#include "pictures/picture_arithmetic.h"
#include "pictures/picture_copy.h"
#include "pictures/picture_filter.h"
#include "pictures/picture_list.h"
#include "pictures/picture_movie_state.h"
#include "state/system_state.h"
#include "world/colour_channel.h"

namespace {

using Type = PictureEffectType;

// Effect colour channels run 0..200 with 100 neutral.
constexpr int64_t kChannelMax = 200;
constexpr int64_t kChannelNeutral = 100;

int64_t packedChannel(int32_t value) {
  // Halves the value onto the 0..200 scale centred on 100: -200 gives 0, 50 gives 125, 255 gives
  // 227, and values past ±200 are held at the ends.
  return std::clamp<int64_t>(int64_t{value} / 2 + kChannelNeutral, 0, kChannelMax);
}

int32_t packChannels(int64_t red, int64_t green, int64_t blue) {
  // Each channel takes 8 bits: red at bit 16, green at 8 and blue at 0. Values up to 200 fit in a
  // byte.
  return static_cast<int32_t>(static_cast<uint32_t>(red << 16 | green << 8 | blue));
}

// The value a transition shows now, which a new transition of its type
// starts from. A count from a save can lie beyond its total; the value is
// then held within 32 bits.
int32_t valueNow(int32_t target, int32_t start, int32_t remaining, int32_t total) {
  return clampToInt32(transitionInEffect(target, start, remaining, total));
}

void freeze(int32_t& start, int32_t target, int32_t remaining, int32_t total) {
  start = valueNow(target, start, remaining, total);
}

// Per channel, each held within 0..200.
void freezeTone(Picture& p) {
  int64_t now[3];
  for (int i = 0; i < 3; ++i) {
    // The shifts 16, 8 and 0 pick red, green and blue, matching packChannels.
    const int shift = 16 - 8 * i;
    const int64_t target = colourChannel(p.toneTarget, shift);
    const int64_t start = colourChannel(p.toneStart, shift);
    now[i] = std::clamp<int64_t>(
        transitionInEffect(static_cast<int32_t>(target), static_cast<int32_t>(start), p.toneRemaining, p.toneTotal), 0,
        kChannelMax);
  }
  p.toneStart = packChannels(now[0], now[1], now[2]);
}

void startPointZoom(Picture& p, int32_t x, int32_t y, int32_t zoom, int32_t time) {
  const int32_t remaining = p.pointZoomRemaining, total = p.pointZoomTotal;
  freeze(p.pointZoomStart, p.pointZoomTarget, remaining, total);
  // Unzoomed, the old centre means nothing: the new one holds from the
  // first frame instead of gliding in from it.
  if (p.pointZoomStart == 100) {
    p.pointZoomStartX = x;
    p.pointZoomStartY = y;
  } else {
    freeze(p.pointZoomStartX, p.pointZoomTargetX, remaining, total);
    freeze(p.pointZoomStartY, p.pointZoomTargetY, remaining, total);
  }
  p.pointZoomTargetX = x;
  p.pointZoomTargetY = y;
  p.pointZoomTarget = zoom;
  p.pointZoomTotal = p.pointZoomRemaining = time;
}

// A transition of two values to (x, y) over `time` frames, from where it is.
void startPair(int32_t& targetX, int32_t& startX, int32_t& targetY, int32_t& startY, int32_t& total,
               int32_t& remaining, int32_t x, int32_t y, int32_t time) {
  freeze(startX, targetX, remaining, total);
  freeze(startY, targetY, remaining, total);
  targetX = x;
  targetY = y;
  // Total and remaining both restart at the new frame count.
  total = remaining = time;
}

void startOffset(int32_t& target, int32_t& start, int32_t& total, int32_t& remaining, int32_t value, int32_t time) {
  freeze(start, target, remaining, total);
  target = value;
  total = remaining = time;
}

void startAutoPattern(Picture& p, int32_t first, int32_t last, int32_t time, int32_t mode) {
  p.autoPatternFrom = first;
  p.autoPatternTo = last;
  // The pattern restarts at its first value, with the counter and the interval both set to `time`.
  p.autoPatternCurrent = first;
  p.autoPatternCounter = p.autoPatternInterval = time;
  p.autoPatternMode = mode;
}

void startBlink(Picture& p, int32_t color, int32_t period, int32_t shape) {
  p.blinkColor = color;
  p.blinkPeriod = period;
  // The phase restarts at 0. Shape 0 serves the plain blink code and shape 1 the sawtooth one.
  p.blinkPhase = 0;
  p.blinkShape = shape;
}

void setVideoSpeed(Picture& p, int32_t percent) {
  const PictureMovieOps& ops = pictureMovieOps();
  // A positive percent sets the speed as a rate (150 gives 1.5) and plays. Zero or below pauses.
  if (percent > 0) {
    ops.setSpeed(p.graphHandle, percent * 0.01);
    ops.play(p.graphHandle, 1, 0);
    p.videoSpeed = percent;
    p.videoPlaying = 1;
  } else {
    ops.pause(p.graphHandle, 0);
    p.videoSpeed = 0;
    p.videoPlaying = 0;
  }
}

bool isFilterCode(Type type) {
  return type == Type::FilterHsb || type == Type::FilterHsbAbsolute || type == Type::FilterGauss ||
         type == Type::FilterInvert || type == Type::FilterLevel;
}

}  // namespace

// A time of 2 or more is divided by the frame unit, taken as at least 1; times below 2 stay as
// they are. For example, 30 with a unit of 2 gives 15.
int32_t effectFrames(int32_t time) { return time >= 2 ? time / std::max(frameUnit, 1) : time; }

int32_t packEffectColor(int32_t red, int32_t green, int32_t blue) {
  return packChannels(packedChannel(red), packedChannel(green), packedChannel(blue));
}

PictureFilter pictureFilterOfEffect(int32_t code, int32_t p1, int32_t p2, int32_t p3, int32_t time) {
  const int32_t fourth = static_cast<Type>(code) == Type::FilterLevel ? time : effectFrames(time);
  // Filter kinds are numbered from FilterHsb as 0. The level filter keeps its time as given, while
  // the others convert it to frames.
  return {code - static_cast<int32_t>(Type::FilterHsb), p1, p2, p3, fourth};
}

void applyPictureEffect(Picture& p, int32_t code, int32_t p1, int32_t p2, int32_t p3, int32_t time) {
  const int32_t frames = effectFrames(time);
  const Type type = static_cast<Type>(code);
  if (isFilterCode(type)) {
    // Filters go to the picture's list and leave the transitions untouched.
    addPictureFilter(p, pictureFilterOfEffect(code, p1, p2, p3, time));
    return;
  }
  switch (type) {
    case Type::Flash:
      p.flashColor = packEffectColor(p1, p2, p3);
      p.flashTotal = p.flashRemaining = frames;
      return;
    case Type::FlashPulse:
      p.flashPulseColor = packEffectColor(p1, p2, p3);
      p.flashPulseTotal = p.flashPulseRemaining = frames;
      return;
    case Type::ColorTone:
      // The tone shown now becomes the start, so the new tone moves on from there.
      freezeTone(p);
      p.toneTarget = packEffectColor(p1, p2, p3);
      p.toneTotal = p.toneRemaining = frames;
      return;
    case Type::Shift:
      startPair(p.shiftTargetX, p.shiftStartX, p.shiftTargetY, p.shiftStartY, p.shiftTotal, p.shiftRemaining, p1, p2,
                frames);
      return;
    case Type::Shake:
      p.shakeAmplitudeX = p1;
      p.shakeAmplitudeY = p2;
      p.shakeCount = p3;
      // The half period is at least 1 frame, even for a time of 0.
      p.shakeHalfPeriod = std::max(frames, 1);
      p.shakeCounter = twiceClamped(p.shakeHalfPeriod);
      return;
    case Type::PointZoom: startPointZoom(p, p1, p2, p3, frames); return;
    case Type::ColorBlink: startBlink(p, packEffectColor(p1, p2, p3), frames, 0); return;
    case Type::ColorBlinkSawtooth: startBlink(p, packEffectColor(p1, p2, p3), frames, 1); return;
    case Type::ZoomPulse:
      p.zoomPulseX = p1;
      p.zoomPulseY = p2;
      p.zoomPulsePause = p3;
      p.zoomPulseHalfPeriod = frames;
      p.zoomPulseCounter = twiceClamped(frames);
      return;
    case Type::AutoPatternOnce: startAutoPattern(p, p1, p2, frames, 0); return;
    case Type::AutoPatternLoop: startAutoPattern(p, p1, p2, frames, 1); return;
    case Type::AutoPatternRoundTrip: startAutoPattern(p, p1, p2, frames, 2); return;
    case Type::RotationCentre:
      startPair(p.rotationCentreTargetX, p.rotationCentreStartX, p.rotationCentreTargetY, p.rotationCentreStartY,
                p.rotationCentreTotal, p.rotationCentreRemaining, p1, p2, frames);
      // Drawn from now on; the update clears the flag once it rests at 0.
      p.rotationCentreActive = 1;
      return;
    case Type::ZoomScale:
      startPair(p.zoomScaleTargetX, p.zoomScaleStartX, p.zoomScaleTargetY, p.zoomScaleStartY, p.zoomScaleTotal,
                p.zoomScaleRemaining, p1, p2, frames);
      p.zoomScaleActive = 1;
      return;
    case Type::AngleOffset:
      startOffset(p.angleOffsetTarget, p.angleOffsetStart, p.angleOffsetTotal, p.angleOffsetRemaining, p1, frames);
      // The flag is shared by the angle and opacity offsets. Drawing adds the opacity offset only
      // while it is set.
      p.offsetEffectActive = 1;
      return;
    case Type::OpacityOffset:
      startOffset(p.opacityOffsetTarget, p.opacityOffsetStart, p.opacityOffsetTotal, p.opacityOffsetRemaining, p1,
                  frames);
      p.offsetEffectActive = 1;
      return;
    case Type::VideoSpeed: setVideoSpeed(p, p1); return;
    case Type::VideoSeek:
      pictureMovieOps().seek(p.graphHandle, p1);
      p.videoPosition = p1;
      return;
    case Type::VideoVolume:
      pictureMovieOps().setVolume(pictureMovieVolume(p1, systemState.bgmVolume), p.graphHandle);
      p.videoVolume = p1;
      return;
    case Type::ResetEffects: resetPictureEffects(p); return;
    case Type::Resplit: resplitPictureFilters(p); return;
    default: return;
  }
}

void applyPictureRangeOperation(int32_t from, int32_t to, int32_t code, int32_t p1, int32_t p2, int32_t p3,
                                int32_t time) {
  const Type type = static_cast<Type>(code);
  // Copy and move take the source number in p1 and handle the whole range themselves.
  if (type == Type::Copy || type == Type::Move) {
    copyPictureRange(from, to, p1, type == Type::Move);
    return;
  }
  // Held for the whole walk over the range.
  const FilterCopyReports oneReport;
  int32_t first = 0;
  findPicture(from, first);
  std::vector<Picture>& pictures = pictureList.pictures;
  bool visited = false;
  // The list is ordered by number, so the walk stops at the first picture past `to`.
  for (size_t i = static_cast<size_t>(first); i < pictures.size() && pictures[i].number <= to; ++i) {
    Picture& picture = pictures[i];
    // Records below `from` are passed over without spending the step budget.
    if (picture.number < from) continue;
    // The first picture in range is always handled. After it, a spent step budget ends the walk.
    if (visited && rangeStepBudgetSpent()) break;
    visited = true;
    // The mask codes only set the flag, and drawing applies it.
    if (type == Type::MaskOn || type == Type::MaskOff)
      picture.maskFlag = type == Type::MaskOn ? 1 : 0;
    else
      applyPictureEffect(picture, code, p1, p2, p3, time);
  }
}
