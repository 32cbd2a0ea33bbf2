// The colour a picture's effects add, stage by stage.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "pictures/picture_argument_support.h"
#include "pictures/picture_effect_colour.h"

namespace {

// One table row; the lambda at the end of the instantiation turns its name into the gtest test
// name, so each name must be unique and made only of letters, digits and underscores.
struct ColourRow {
  std::string name;
  std::function<void(Picture&)> setUp;
  PictureColor want;
};
// Rows print by name (their padding bytes are not worth printing).
void PrintTo(const ColourRow& row, std::ostream* os) { *os << row.name; }

class EffectColourTable : public ::testing::TestWithParam<ColourRow> {};

TEST_P(EffectColourTable, AddsWhatTheEffectsGive) {
  Picture p;
  // Every row starts from a default Picture, so any effect a row leaves unset keeps its default
  // state, and the row with an empty setup pins that those defaults add nothing.
  GetParam().setUp(p);
  EXPECT_EQ(effectColorOffsets(p), GetParam().want);
}

INSTANTIATE_TEST_SUITE_P(
    Picture, EffectColourTable,
    ::testing::Values(
        ColourRow{"NoEffectAddsNothing", [](Picture&) {}, {0, 0, 0}},
        // 2 x 255 x 9 / 10; green and blue at 0 and 50 give 0 and -255 x 0.9.
        ColourRow{"FlashFadesFromTwiceTheColour",
                  [](Picture& p) {
                    // Truncation runs toward zero: blue's -229.5 becomes -229, not -230.
                    p.flashColor = packed(200, 100, 50);
                    p.flashTotal = 10;
                    p.flashRemaining = 9;
                  },
                  {459, 0, -229}},
        // Peak in the middle: half of 20 frames, 10 left.
        ColourRow{"FlashPulsePeaksAtTheColour",
                  [](Picture& p) {
                    // At the peak the pulse adds the colour's distance from 100 times 2.55: 100
                    // gives 255, 50 gives 127.5 cut to 127, and -100 gives -255.
                    p.flashPulseColor = packed(200, 150, 0);
                    p.flashPulseTotal = 20;
                    p.flashPulseRemaining = 10;
                  },
                  {255, 127, -255}},
        ColourRow{"FlashPulseRisingQuarter",
                  [](Picture& p) {
                    // Five of 20 frames gone is halfway up the rise, weight 0.5: 100 x 2.55 x 0.5
                    // = 127.5, truncated to 127, while 100 in green and blue adds 0.
                    p.flashPulseColor = packed(200, 100, 100);
                    p.flashPulseTotal = 20;
                    p.flashPulseRemaining = 15;
                  },
                  {127, 0, 0}},
        ColourRow{"ToneHalfWayToRed",
                  [](Picture& p) {
                    // Half of 10 frames gone puts the colour midway from neutral to the target, at
                    // 150, which is 50 above 100; 50 x 5.1 = 255.
                    p.toneTarget = packed(200, 100, 100);
                    p.toneStart = kNeutralEffectColor;
                    p.toneTotal = 10;
                    p.toneRemaining = 5;
                  },
                  {255, 0, 0}},
        ColourRow{"ToneTotalZeroActsAsOneFrame",
                  [](Picture& p) {
                    p.toneTarget = packed(110, 100, 100);
                    p.toneStart = kNeutralEffectColor;
                    // A total of 0 is taken as one frame; with that frame still remaining none has
                    // elapsed, so the colour stays at the neutral start and the 110 target adds
                    // nothing yet.
                    p.toneTotal = 0;
                    p.toneRemaining = 1;
                  },
                  {0, 0, 0}},
        ColourRow{"TriangleBlinkIsFullAtPhaseZero",
                  [](Picture& p) {
                    // Phase 0 gives the triangle full weight: 50 above neutral x 5.1 = 255.
                    p.blinkColor = packed(150, 100, 100);
                    p.blinkPeriod = 4;
                    p.blinkPhase = 0;
                  },
                  {255, 0, 0}},
        ColourRow{"SawtoothBlinkFalls",
                  [](Picture& p) {
                    p.blinkColor = packed(150, 100, 100);
                    p.blinkPeriod = 4;
                    p.blinkPhase = 3;
                    // Shape 1 falls from full weight at phase 0, so phase 3 of 4 leaves weight
                    // 1/4: 255 x 0.25 = 63.75, truncated to 63.
                    p.blinkShape = 1;
                  },
                  {63, 0, 0}},
        ColourRow{"OtherBlinkShapeAddsNothing",
                  [](Picture& p) {
                    p.blinkColor = packed(150, 100, 100);
                    p.blinkPeriod = 4;
                    // With shape 2 the same colour and period add nothing, whatever phase the
                    // default Picture leaves.
                    p.blinkShape = 2;
                  },
                  {0, 0, 0}},
        // Each stage truncates before the next adds: the flash's 4.59 gives
        // 4, the blink's 2.55 then 6, not trunc(7.14).
        ColourRow{"StagesTruncateOneByOne",
                  [](Picture& p) {
                    p.flashColor = packed(101, 100, 100);
                    p.flashTotal = 10;
                    p.flashRemaining = 9;
                    p.blinkColor = packed(101, 100, 100);
                    // Period 2 at phase 1 gives the triangle weight one half: 1 x 5.1 x 0.5 =
                    // 2.55.
                    p.blinkPeriod = 2;
                    p.blinkPhase = 1;
                  },
                  {6, 0, 0}}),
    [](const ::testing::TestParamInfo<ColourRow>& info) { return info.param.name; });

}  // namespace
