#pragma once
// The effect command's picture operations: an effect started on every
// picture of a number range, a copy or move of one picture onto a range,
// and the mask flag of a range. An effect only writes state into the
// picture; the per-picture update counts it down and drawing shows it.
//
// Effect durations are given in ticks of 1/60 s and run in game frames: a
// time of 2 or more is divided by the frame unit when the effect starts.

#include <cstdint>

#include "pictures/picture.h"

enum class PictureEffectType : int32_t {
  Flash = 0,
  ColorTone = 1,
  Shift = 2,
  Shake = 3,
  PointZoom = 4,
  ColorBlink = 5,
  ColorBlinkSawtooth = 6,
  ZoomPulse = 7,
  AutoPatternOnce = 8,
  AutoPatternLoop = 9,
  AutoPatternRoundTrip = 10,
  RotationCentre = 11,
  ZoomScale = 12,
  AngleOffset = 13,
  OpacityOffset = 14,
  Copy = 15,
  Move = 16,
  FlashPulse = 17,
  VideoSpeed = 18,
  VideoSeek = 19,
  VideoVolume = 20,
  FilterHsb = 21,
  FilterHsbAbsolute = 22,
  FilterGauss = 23,
  FilterInvert = 24,
  ResetEffects = 25,
  FilterLevel = 26,
  Resplit = 27,
  MaskOn = 1001,
  MaskOff = 1002,
};

// Copy and Move go to copyPictureRange with p1 as the source number;
// MaskOn and MaskOff set the mask flag of every picture numbered from..to;
// any other code starts that effect on each of them. Only the pictures that
// exist are visited, in one walk of the list from the first number at
// least `from`, so the widest range costs no more than the list is long.
// Unknown codes and empty ranges do nothing.
void applyPictureRangeOperation(int32_t from, int32_t to, int32_t code, int32_t p1, int32_t p2, int32_t p3,
                                int32_t time);

// Starts one effect on one picture; `time` is as the command gives it.
void applyPictureEffect(Picture& picture, int32_t code, int32_t p1, int32_t p2, int32_t p3, int32_t time);

// The frames an effect of `time` ticks lasts: 2 or more divided by the
// frame unit, anything else unchanged.
int32_t effectFrames(int32_t time);

// The filter entry a filter code adds: kind (code - 21), p1, p2, p3 and
// the time in frames; the level filter takes its output maximum from the
// time undivided, since it is a level and not a duration.
PictureFilter pictureFilterOfEffect(int32_t code, int32_t p1, int32_t p2, int32_t p3, int32_t time);

// Red, green, blue channel values as an effect colour: each v / 2 + 100,
// held within 0..200, packed red << 16 | green << 8 | blue.
int32_t packEffectColor(int32_t red, int32_t green, int32_t blue);
