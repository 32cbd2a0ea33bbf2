// Starting effects on pictures: the time in frames, what each effect type
// stores, transitions that continue from where they are, the walk over a
// number range and the movie and filter hand-overs.

#include "pictures/picture_effect.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "pictures/picture_argument_support.h"
#include "pictures/picture_effect_colour.h"
#include "pictures/picture_movie_support.h"
#include "pictures/picture_timing_support.h"

namespace {

using Type = PictureEffectType;

// Turns the enum into the raw code taken by applyPictureEffect, applyPictureRangeOperation and
// pictureFilterOfEffect.
int32_t code(Type type) { return static_cast<int32_t>(type); }

void effect(Picture& p, Type type, int32_t p1, int32_t p2, int32_t p3, int32_t time) {
  applyPictureEffect(p, code(type), p1, p2, p3, time);
}

// Every effect field in record order, then the three flags.
std::vector<int32_t> effectState(const Picture& p) {
  // Flattening the state lets one EXPECT_EQ compare it whole, as the unknown-code and reset tests
  // do; a field left out here is invisible to both, so new effect fields belong in this list.
  return {p.flashColor, p.flashTotal, p.flashRemaining, p.flashPulseColor, p.flashPulseTotal, p.flashPulseRemaining,
          p.toneTarget, p.toneStart, p.toneTotal, p.toneRemaining, p.shiftTargetX, p.shiftStartX, p.shiftTargetY,
          p.shiftStartY, p.shiftTotal, p.shiftRemaining, p.shakeAmplitudeX, p.shakeAmplitudeY, p.shakeCount,
          p.shakeHalfPeriod, p.shakeCounter, p.pointZoomTargetX, p.pointZoomStartX, p.pointZoomTargetY,
          p.pointZoomStartY, p.pointZoomTarget, p.pointZoomStart, p.pointZoomTotal, p.pointZoomRemaining,
          p.blinkColor, p.blinkPeriod, p.blinkPhase, p.blinkShape, p.zoomPulseX, p.zoomPulseY, p.zoomPulseCounter,
          p.zoomPulseHalfPeriod, p.zoomPulsePause, p.autoPatternFrom, p.autoPatternTo, p.autoPatternCounter,
          p.autoPatternInterval, p.autoPatternMode, p.autoPatternCurrent, p.rotationCentreTargetX,
          p.rotationCentreStartX, p.rotationCentreTargetY, p.rotationCentreStartY, p.rotationCentreTotal,
          p.rotationCentreRemaining, p.zoomScaleTargetX, p.zoomScaleStartX, p.zoomScaleTargetY, p.zoomScaleStartY,
          p.zoomScaleTotal, p.zoomScaleRemaining, p.angleOffsetTarget, p.angleOffsetStart, p.angleOffsetTotal,
          p.angleOffsetRemaining, p.opacityOffsetTarget, p.opacityOffsetStart, p.opacityOffsetTotal,
          p.opacityOffsetRemaining, p.zoomScaleActive, p.offsetEffectActive, p.rotationCentreActive};
}

class PictureEffectTest : public PictureTimingTest {};

TEST_F(PictureEffectTest, TimesOfTwoOrMoreAreDividedByTheFrameUnit) {
  struct Case {
    int32_t unit, time, frames;
  };
  // Only times of 2 or more are divided: with unit 2, the times 1, 0 and -7 pass through, so a
  // one-frame effect never shrinks to 0; 3 / 2 truncates to 1 and 61 / 3 to 20; units 0 and 1
  // leave the time as given, and INT_MAX halves without overflow.
  const Case cases[] = {{2, 1, 1},  {2, 2, 1},   {2, 3, 1},       {2, 61, 30},       {2, 0, 0},
                        {2, -7, -7}, {1, 61, 61}, {3, 61, 20},    {2, INT_MAX, INT_MAX / 2}, {0, 61, 61}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.unit) + " " + std::to_string(c.time));
    frameUnit = c.unit;
    EXPECT_EQ(effectFrames(c.time), c.frames);
    Picture p;
    // Flash stores the divided time as both its total and its remaining count.
    effect(p, Type::Flash, 0, 0, 0, c.time);
    EXPECT_EQ(p.flashTotal, c.frames) << "the effect runs the divided time";
    EXPECT_EQ(p.flashRemaining, c.frames);
  }
}

TEST_F(PictureEffectTest, EffectColoursAreHalvedShiftedToOneHundredAndClamped) {
  EXPECT_EQ(packEffectColor(0, 0, 0), kNeutralEffectColor);
  // Each input is halved, moved up by 100 and held to 0..200: 200 gives 200 and 100 gives 150.
  EXPECT_EQ(packEffectColor(200, 100, 100), packed(200, 150, 150));
  // Halving truncates toward zero, so -3 gives -1, hence 99, and 3 gives 101; -200 lands on 0.
  EXPECT_EQ(packEffectColor(-3, 3, -200), packed(99, 101, 0));
  // 201 halves to 100 and lands exactly on 200, -201 on 0, and 1 halves to 0, staying neutral.
  EXPECT_EQ(packEffectColor(201, -201, 1), packed(200, 0, 100));
  // The integer limits only show the clamp; INT_MIN gives 0 without overflowing.
  EXPECT_EQ(packEffectColor(INT_MAX, INT_MIN, 500), packed(200, 0, 200));
}

// One effect call plus a lambda holding the checks on what it stored; PrintTo shows the name when
// a case fails.
struct StoreCase {
  std::string name;
  Type type;
  int32_t p1, p2, p3, time;
  std::function<void(const Picture&)> check;
};
void PrintTo(const StoreCase& c, std::ostream* os) { *os << c.name; }

class EffectStoreTable : public PictureEffectTest, public ::testing::WithParamInterface<StoreCase> {};

// Each case starts from a default Picture; the flash's time 10 stored as 10 shows these times run
// undivided under this fixture.
TEST_P(EffectStoreTable, StoresItsState) {
  const StoreCase& c = GetParam();
  Picture p;
  effect(p, c.type, c.p1, c.p2, c.p3, c.time);
  c.check(p);
}

INSTANTIATE_TEST_SUITE_P(
    Types, EffectStoreTable,
    ::testing::Values(
        StoreCase{"flash", Type::Flash, 200, 100, -100, 10,
                  [](const Picture& p) {
                    // Flash colours go through packEffectColor: 200, 100, -100 become 200, 150,
                    // 50.
                    EXPECT_EQ(p.flashColor, packed(200, 150, 50));
                    EXPECT_EQ(p.flashTotal, 10);
                    EXPECT_EQ(p.flashRemaining, 10);
                  }},
        StoreCase{"flash pulse", Type::FlashPulse, 0, 0, 100, 8,
                  [](const Picture& p) {
                    EXPECT_EQ(p.flashPulseColor, packed(100, 100, 150));
                    EXPECT_EQ(p.flashPulseTotal, 8);
                    EXPECT_EQ(p.flashPulseRemaining, 8);
                  }},
        StoreCase{"shake of no time swings as one", Type::Shake, 4, -6, 3, 0,
                  [](const Picture& p) {
                    EXPECT_EQ(p.shakeAmplitudeX, 4);
                    EXPECT_EQ(p.shakeAmplitudeY, -6);
                    EXPECT_EQ(p.shakeCount, 3);
                    // A time of 0 is raised to a half period of 1, and the counter starts at twice
                    // the half period, 2.
                    EXPECT_EQ(p.shakeHalfPeriod, 1);
                    EXPECT_EQ(p.shakeCounter, 2);
                  }},
        StoreCase{"shake of the longest time", Type::Shake, 1, 1, 100000, INT_MAX,
                  [](const Picture& p) {
                    // Doubling INT_MAX for the counter is capped at INT_MAX instead of wrapping
                    // negative.
                    EXPECT_EQ(p.shakeHalfPeriod, INT_MAX);
                    EXPECT_EQ(p.shakeCounter, INT_MAX) << "twice the time, held within 32 bits";
                  }},
        StoreCase{"blink", Type::ColorBlink, -100, 0, 0, 12,
                  [](const Picture& p) {
                    // Blink colours are packed too, -100 giving 50; a plain blink starts at phase
                    // 0 with shape 0, and the sawtooth below takes shape 1.
                    EXPECT_EQ(p.blinkColor, packed(50, 100, 100));
                    EXPECT_EQ(p.blinkPeriod, 12);
                    EXPECT_EQ(p.blinkPhase, 0);
                    EXPECT_EQ(p.blinkShape, 0);
                  }},
        StoreCase{"sawtooth blink", Type::ColorBlinkSawtooth, 0, 0, 0, 5,
                  [](const Picture& p) {
                    EXPECT_EQ(p.blinkPeriod, 5);
                    EXPECT_EQ(p.blinkShape, 1);
                  }},
        StoreCase{"zoom pulse", Type::ZoomPulse, 20, 30, 4, 6,
                  [](const Picture& p) {
                    // p1, p2 and p3 land in the X, Y and pause fields and the time becomes the
                    // half period; as with the shake, the counter starts at twice it, 12.
                    EXPECT_EQ(p.zoomPulseX, 20);
                    EXPECT_EQ(p.zoomPulseY, 30);
                    EXPECT_EQ(p.zoomPulsePause, 4);
                    EXPECT_EQ(p.zoomPulseHalfPeriod, 6);
                    EXPECT_EQ(p.zoomPulseCounter, 12);
                  }},
        StoreCase{"zoom pulse of no time is not raised", Type::ZoomPulse, 20, 30, 4, 0,
                  [](const Picture& p) {
                    // Unlike the shake, a zero time is kept as 0, and so is the doubled counter.
                    EXPECT_EQ(p.zoomPulseHalfPeriod, 0);
                    EXPECT_EQ(p.zoomPulseCounter, 0);
                  }},
        StoreCase{"pattern once", Type::AutoPatternOnce, 3, 1, 0, 5,
                  [](const Picture& p) {
                    // A falling range, 3 down to 1, is stored as given; the current pattern starts
                    // at from, and the counter and interval both start at the time.
                    EXPECT_EQ(p.autoPatternFrom, 3);
                    EXPECT_EQ(p.autoPatternTo, 1);
                    EXPECT_EQ(p.autoPatternCurrent, 3);
                    EXPECT_EQ(p.autoPatternCounter, 5);
                    EXPECT_EQ(p.autoPatternInterval, 5);
                    // The three pattern types differ only in mode: 0 once, 1 loop, 2 round trip.
                    EXPECT_EQ(p.autoPatternMode, 0);
                  }},
        StoreCase{"pattern loop", Type::AutoPatternLoop, 1, 4, 0, 2,
                  [](const Picture& p) { EXPECT_EQ(p.autoPatternMode, 1); }},
        StoreCase{"pattern round trip", Type::AutoPatternRoundTrip, 1, 4, 0, 2,
                  [](const Picture& p) { EXPECT_EQ(p.autoPatternMode, 2); }},
        StoreCase{"rotation centre", Type::RotationCentre, 7, -8, 0, 0,
                  [](const Picture& p) {
                    // With time 0 the target is stored at once; the start keeps the default
                    // picture's 0, and the active flag is raised.
                    EXPECT_EQ(p.rotationCentreTargetX, 7);
                    EXPECT_EQ(p.rotationCentreTargetY, -8);
                    EXPECT_EQ(p.rotationCentreStartX, 0);
                    EXPECT_EQ(p.rotationCentreActive, 1);
                  }},
        StoreCase{"zoom scale", Type::ZoomScale, 50, 200, 0, 4,
                  [](const Picture& p) {
                    EXPECT_EQ(p.zoomScaleTargetX, 50);
                    EXPECT_EQ(p.zoomScaleTargetY, 200);
                    // The start comes from the scale in effect, 100 on a default picture.
                    EXPECT_EQ(p.zoomScaleStartX, 100);
                    EXPECT_EQ(p.zoomScaleTotal, 4);
                    EXPECT_EQ(p.zoomScaleActive, 1);
                  }},
        StoreCase{"angle offset", Type::AngleOffset, 900, 0, 0, 3,
                  [](const Picture& p) {
                    EXPECT_EQ(p.angleOffsetTarget, 900);
                    EXPECT_EQ(p.angleOffsetRemaining, 3);
                    // Angle and opacity offsets share the one offsetEffectActive flag.
                    EXPECT_EQ(p.offsetEffectActive, 1);
                  }},
        StoreCase{"opacity offset", Type::OpacityOffset, -128, 0, 0, 3,
                  [](const Picture& p) {
                    EXPECT_EQ(p.opacityOffsetTarget, -128);
                    EXPECT_EQ(p.opacityOffsetTotal, 3);
                    EXPECT_EQ(p.offsetEffectActive, 1);
                  }}));

TEST_F(PictureEffectTest, UnknownCodesAndRangeOnlyCodesLeaveAPictureAlone) {
  Picture p;
  // A Shift is started first so the state is not all defaults and any stray write would show.
  effect(p, Type::Shift, 5, 5, 0, 9);
  const std::vector<int32_t> before = effectState(p);
  // Each code must leave the recorded state exactly as it was, and maskFlag staying 0 shows that
  // none of them set the mask through this single-picture call.
  for (int32_t unknown : {-1, 15, 16, 28, 1001, 1002, INT_MAX}) {
    applyPictureEffect(p, unknown, 1, 2, 3, 4);
    EXPECT_EQ(effectState(p), before) << unknown;
  }
  EXPECT_EQ(p.maskFlag, 0);
}

TEST_F(PictureEffectTest, AToneToRedStartedHalfwayToBlueStartsFromTheHalfwayColour) {
  Picture& p = restingPicture(1);
  effect(p, Type::ColorTone, -200, -200, 200, 10);
  // The first tone starts from neutral; -200, -200, 200 pack to 0, 0, 200.
  EXPECT_EQ(p.toneStart, kNeutralEffectColor);
  EXPECT_EQ(p.toneTarget, packed(0, 0, 200));
  for (int i = 0; i < 5; ++i) updatePicture(p);
  const PictureColor halfway = effectColorOffsets(p);
  effect(p, Type::ColorTone, 200, -200, -200, 10);
  // Five of ten frames in, the colour in effect is midway from (100, 100, 100) to (0, 0, 200),
  // that is (50, 50, 150), and the new tone starts there.
  EXPECT_EQ(p.toneStart, packed(50, 50, 150));
  EXPECT_EQ(p.toneTarget, packed(200, 0, 0));
  EXPECT_EQ(effectColorOffsets(p), halfway) << "no jump in the drawn colour";
  for (int i = 0; i < 10; ++i) updatePicture(p);
  // After the full 10 frames only the target (200, 0, 0) counts: 100 x 5.1 = 510 above neutral in
  // red and below it in green and blue.
  EXPECT_EQ(effectColorOffsets(p), (PictureColor{510, -510, -510}));
}

// A transition started while another of its type runs goes on from the
// value in effect; once over, from its target.
struct PairCase {
  std::string name;
  Type type;
  std::function<std::vector<int32_t>(const Picture&)> starts;
  std::function<std::vector<int32_t>(const Picture&)> targets;
};
void PrintTo(const PairCase& c, std::ostream* os) { *os << c.name; }

class TransitionTable : public PictureEffectTest, public ::testing::WithParamInterface<PairCase> {};

TEST_P(TransitionTable, ContinuesFromTheValueInEffect) {
  const PairCase& c = GetParam();
  Picture& p = restingPicture(1);
  effect(p, c.type, 40, -80, 0, 10);
  const std::vector<int32_t> from = c.starts(p);
  for (int i = 0; i < 4; ++i) updatePicture(p);
  effect(p, c.type, 0, 0, 0, 10);
  std::vector<int32_t> expected;
  const std::vector<int32_t> wanted{40, -80};
  // Six of ten frames remain at the restart, so the value in effect is the target minus six tenths
  // of the gap: a shift from 0 gives 40 - 40 x 6 / 10 = 16 and -32, and a zoom scale from 100
  // gives 40 + 36 = 76 and 28; only as many entries as the type has are compared, so angle and
  // opacity use just p1.
  for (size_t i = 0; i < from.size(); ++i) expected.push_back(wanted[i] - (wanted[i] - from[i]) * 6 / 10);
  EXPECT_EQ(c.starts(p), expected);
  EXPECT_EQ(c.targets(p), std::vector<int32_t>(from.size(), 0));
  for (int i = 0; i < 10; ++i) updatePicture(p);
  effect(p, c.type, 7, 7, 0, 5);
  // The ten updates outlast the second transition's 10 frames, so the third starts from that
  // target, 0.
  EXPECT_EQ(c.starts(p), std::vector<int32_t>(from.size(), 0)) << "over: from its target";
}

INSTANTIATE_TEST_SUITE_P(
    Types, TransitionTable,
    ::testing::Values(
        PairCase{"shift", Type::Shift, [](const Picture& p) { return std::vector<int32_t>{p.shiftStartX, p.shiftStartY}; },
                 [](const Picture& p) { return std::vector<int32_t>{p.shiftTargetX, p.shiftTargetY}; }},
        PairCase{"rotation centre", Type::RotationCentre,
                 [](const Picture& p) { return std::vector<int32_t>{p.rotationCentreStartX, p.rotationCentreStartY}; },
                 [](const Picture& p) {
                   return std::vector<int32_t>{p.rotationCentreTargetX, p.rotationCentreTargetY};
                 }},
        PairCase{"zoom scale", Type::ZoomScale,
                 [](const Picture& p) { return std::vector<int32_t>{p.zoomScaleStartX, p.zoomScaleStartY}; },
                 [](const Picture& p) { return std::vector<int32_t>{p.zoomScaleTargetX, p.zoomScaleTargetY}; }},
        PairCase{"angle offset", Type::AngleOffset,
                 [](const Picture& p) { return std::vector<int32_t>{p.angleOffsetStart}; },
                 [](const Picture& p) { return std::vector<int32_t>{p.angleOffsetTarget}; }},
        PairCase{"opacity offset", Type::OpacityOffset,
                 [](const Picture& p) { return std::vector<int32_t>{p.opacityOffsetStart}; },
                 [](const Picture& p) { return std::vector<int32_t>{p.opacityOffsetTarget}; }}));

TEST_F(PictureEffectTest, PointZoomTakesItsCentreAtOnceUnzoomedAndGlidesWhileZoomed) {
  Picture& p = restingPicture(1);
  effect(p, Type::PointZoom, 40, 60, 200, 10);
  // The zoom in effect, 100 on a resting picture, becomes the start.
  EXPECT_EQ(p.pointZoomStart, 100);
  EXPECT_EQ(p.pointZoomStartX, 40) << "zoom 100: the new centre holds from the start";
  EXPECT_EQ(p.pointZoomStartY, 60);
  EXPECT_EQ(p.pointZoomTarget, 200);
  EXPECT_EQ(p.pointZoomTotal, 10);

  for (int i = 0; i < 5; ++i) updatePicture(p);
  effect(p, Type::PointZoom, 0, 0, 300, 10);
  EXPECT_EQ(p.pointZoomStart, 150) << "the zoom in effect";
  EXPECT_EQ(p.pointZoomStartX, 40) << "zoomed: the centre in effect, to glide from";
  EXPECT_EQ(p.pointZoomStartY, 60);
  EXPECT_EQ(p.pointZoomTargetX, 0);

  for (int i = 0; i < 4; ++i) updatePicture(p);
  effect(p, Type::PointZoom, 100, 100, 100, 4);
  // Six of ten frames left: the zoom in effect is 300 - (300 - 150) x 6 / 10 = 210, and the centre
  // gliding from (40, 60) to (0, 0) is at (24, 36).
  EXPECT_EQ(p.pointZoomStart, 300 - 150 * 6 / 10);
  EXPECT_EQ(p.pointZoomStartX, 40 * 6 / 10);
  EXPECT_EQ(p.pointZoomStartY, 60 * 6 / 10);

  // Four updates finish the 4-frame zoom back to 100, and the start field itself then reads that
  // target.
  for (int i = 0; i < 4; ++i) updatePicture(p);
  EXPECT_EQ(p.pointZoomStart, 100) << "settled at its target";
  effect(p, Type::PointZoom, -5, 9, 120, 6);
  EXPECT_EQ(p.pointZoomStartX, -5) << "back at 100: at once again";
  EXPECT_EQ(p.pointZoomStartY, 9);
}

TEST_F(PictureEffectTest, ResetEffectsRestoresEveryEffectAndKeepsFiltersMovieMaskAndPattern) {
  Picture& p = restingPicture(1);
  const std::vector<int32_t> defaults = effectState(p);
  // Every code from 0 to 17 is applied with nonzero arguments and one update runs, so counters
  // have moved as well as targets.
  for (int32_t type = 0; type <= 17; ++type) applyPictureEffect(p, type, 30, 40, 50, 20);
  updatePicture(p);
  // These fields lie outside the effect state and must come through the reset as they were.
  p.filters = {{0, 30, 0, 0, 0}, {3, 0, 0, 0, 0}};
  p.videoPosition = 1500;
  p.videoSpeed = 120;
  p.maskFlag = 1;
  p.targetPattern = 4;
  // Guards the test: if nothing had changed, the comparison after the reset would prove nothing.
  ASSERT_NE(effectState(p), defaults);
  // A full copy, kept to compare the preserved fields with after the reset.
  const Picture before = p;
  effect(p, Type::ResetEffects, 0, 0, 0, 0);
  EXPECT_EQ(effectState(p), defaults);
  EXPECT_EQ(p.filters, before.filters);
  EXPECT_EQ(p.videoPosition, before.videoPosition);
  EXPECT_EQ(p.videoSpeed, 120);
  EXPECT_EQ(p.videoPlaying, before.videoPlaying);
  EXPECT_EQ(p.videoVolume, before.videoVolume);
  EXPECT_EQ(p.maskFlag, 1);
  EXPECT_EQ(p.targetPattern, 4);
}

// --- ranges

std::vector<int32_t> maskFlags() {
  std::vector<int32_t> flags;
  // Flags in list order, which the range tests compare position by position.
  for (const Picture& p : pictureList.pictures) flags.push_back(p.maskFlag);
  return flags;
}

TEST_F(PictureEffectTest, MaskOffOverTheWholeNumberRangeClearsEveryPicture) {
  for (int32_t number : {INT_MIN + 1, -3, 100000}) addPicture(number).maskFlag = 1;
  // The bounds are INT_MIN + 1 and INT_MAX - 1, so the picture numbered INT_MIN + 1 sits on the
  // lower bound and is still reached.
  applyPictureRangeOperation(-2147483647, 2147483646, code(Type::MaskOff), 0, 0, 0, 0);
  EXPECT_EQ(maskFlags(), (std::vector<int32_t>{0, 0, 0}));
  // The widest range, with both ends at the int limits, must also reach every picture.
  applyPictureRangeOperation(INT_MIN, INT_MAX, code(Type::MaskOn), 0, 0, 0, 0);
  EXPECT_EQ(maskFlags(), (std::vector<int32_t>{1, 1, 1}));
}

TEST_F(PictureEffectTest, RangeOperationsReachExactlyThePicturesNumberedInTheRange) {
  for (int32_t number : {-1, 0, 5, 9, 10, 11}) addPicture(number);
  // A picture being erased, and an erased one waiting behind a copy of its
  // number, are still in the list and still reached.
  pictureNumbered(5).erasing = 1;
  int32_t position = 0;
  // findPicture writes the list position of picture 9 into position; the erased copy goes right
  // after it, giving the order -1, 0, 5, 9, 9, 10, 11.
  findPicture(9, position);
  Picture erased;
  erased.number = 9;
  erased.erased = 1;
  pictureList.pictures.insert(pictureList.pictures.begin() + position + 1, erased);

  applyPictureRangeOperation(0, 10, code(Type::MaskOn), 0, 0, 0, 0);
  // Both ends count: 0 and 10 are reached, -1 and 11 are not, and both pictures numbered 9 are.
  EXPECT_EQ(maskFlags(), (std::vector<int32_t>{0, 1, 1, 1, 1, 1, 0}));
  // Every picture in the range takes the same call, so each one stores the 8-frame flash.
  applyPictureRangeOperation(0, 10, code(Type::Flash), 200, 0, 0, 8);
  std::vector<int32_t> flashed;
  for (const Picture& p : pictureList.pictures) flashed.push_back(p.flashTotal);
  EXPECT_EQ(flashed, (std::vector<int32_t>{0, 8, 8, 8, 8, 8, 0}));

  applyPictureRangeOperation(10, 0, code(Type::MaskOff), 0, 0, 0, 0);
  EXPECT_EQ(maskFlags(), (std::vector<int32_t>{0, 1, 1, 1, 1, 1, 0})) << "an upside-down range is empty";
  // The full range reaches all seven, the erasing and erased ones included.
  applyPictureRangeOperation(INT_MIN, INT_MAX, code(Type::Shake), 3, 3, 1, 2);
  for (const Picture& p : pictureList.pictures) EXPECT_EQ(p.shakeCount, 1) << p.number;
}

// --- movies and filters

class PictureEffectMovieTest : public PictureMovieTest {};

TEST_F(PictureEffectMovieTest, MovieEffectsCallTheKitAndKeepTheirValues) {
  Picture p;
  p.graphHandle = 77;
  // A speed of 150 goes to the kit as the rate 1.5, then playback starts.
  effect(p, Type::VideoSpeed, 150, 0, 0, 0);
  EXPECT_EQ(movieRecord.calls, (std::vector<std::string>{"speed 1.500000", "play"}));
  EXPECT_EQ(p.videoSpeed, 150);
  EXPECT_EQ(p.videoPlaying, 1);

  movieRecord.calls.clear();
  // A negative speed is held at 0 and only pauses, with no speed call.
  effect(p, Type::VideoSpeed, -5, 0, 0, 0);
  EXPECT_EQ(movieRecord.calls, (std::vector<std::string>{"pause"}));
  EXPECT_EQ(p.videoSpeed, 0);
  EXPECT_EQ(p.videoPlaying, 0);

  movieRecord.calls.clear();
  // The seek position passes through unchanged.
  effect(p, Type::VideoSeek, 2500, 0, 0, 0);
  EXPECT_EQ(movieRecord.calls, (std::vector<std::string>{"seek 2500"}));
  EXPECT_EQ(p.videoPosition, 2500);

  struct Case {
    int32_t percent, bgm, volume;
  };
  // Percent and bgm volume both at 100 give 10000, and 0 percent gives 0; 50 on either side gives
  // the same 8750, so the two enter symmetrically and not as a plain product.
  for (const Case& c : {Case{0, 100, 0}, Case{100, 100, 10000}, Case{50, 100, 8750}, Case{100, 50, 8750}}) {
    movieRecord.calls.clear();
    systemState.bgmVolume = c.bgm;
    effect(p, Type::VideoVolume, c.percent, 0, 0, 0);
    EXPECT_EQ(movieRecord.calls, (std::vector<std::string>{"volume " + std::to_string(c.volume)})) << c.percent;
    // The picture keeps the percent it was given, not the value sent to the kit.
    EXPECT_EQ(p.videoVolume, c.percent);
  }
  // systemState is shared, so the bgm volume is set back to 100 after the loop.
  systemState.bgmVolume = 100;
}

TEST_F(PictureEffectTest, FilterCodesMakeEntriesWithTheLevelMaximumUndivided) {
  // With unit 2, a divided time shows up as 30.
  frameUnit = 2;
  struct Case {
    Type type;
    PictureFilter entry;
  };
  const Case cases[] = {
      {Type::FilterHsb, {0, 30, -20, 10, 30}},
      {Type::FilterHsbAbsolute, {1, 30, -20, 10, 30}},
      {Type::FilterGauss, {2, 30, -20, 10, 30}},
      {Type::FilterInvert, {3, 30, -20, 10, 30}},
      {Type::FilterLevel, {5, 30, -20, 10, 61}},
  };
  // p1 to p3 are copied as given, and the time 61 goes in as 30 frames for every type except the
  // level one, which keeps 61 undivided.
  for (const Case& c : cases) EXPECT_EQ(pictureFilterOfEffect(code(c.type), 30, -20, 10, 61), c.entry);
}

}  // namespace
