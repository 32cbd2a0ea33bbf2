// Effects as drawn pixels: a picture given an effect, advanced by the
// per-picture update and drawn onto a small black back buffer.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/screen_geometry.h"
#include "pictures/picture_draw_support.h"
#include "pictures/picture_effect.h"
#include "pictures/picture_update.h"

namespace {

using Type = PictureEffectType;

// Effect times in these tests count in frames: SetUp saves the global frameUnit after the base
// fixture's own setup and sets it to 1, and TearDown puts the saved value back before the base
// tears down, so other tests see the unit they had.
class PictureEffectDrawTest : public PictureDrawTest {
 protected:
  void SetUp() override {
    PictureDrawTest::SetUp();
    savedFrameUnit_ = frameUnit;
    frameUnit = 1;
  }
  void TearDown() override {
    frameUnit = savedFrameUnit_;
    PictureDrawTest::TearDown();
  }
  // applyPictureEffect takes the raw type code, hence the cast from the enum.
  static void effect(Picture& p, Type type, int32_t p1, int32_t p2, int32_t p3, int32_t time) {
    applyPictureEffect(p, static_cast<int32_t>(type), p1, p2, p3, time);
  }
  static void frames(Picture& p, int count) {
    for (int i = 0; i < count; ++i) updatePicture(p);
  }
  // The target is cleared before each draw so no pixels from an earlier draw linger; later at()
  // calls in a test read this same draw.
  static uint32_t drawnAt(Picture& p, int x, int y) {
    kitClearDrawTarget();
    drawPicture(p, 1);
    return at(x, y);
  }

 private:
  int32_t savedFrameUnit_ = 1;
};

TEST_F(PictureEffectDrawTest, AFlashNineTenthsThroughBrightensByNineTenthsOfTwiceItsColour) {
  constexpr int kGrey = 64;
  Picture p = filledPicture(2, 2, 0xFF000000u | rgb(kGrey, kGrey, kGrey));
  effect(p, Type::Flash, 200, 100, 100, 10);
  frames(p, 1);
  // Offsets (c - 100) x 5.1 x 9 / 10: red 459, green and blue 229. The
  // first pass draws at full brightness, the additive second pass adds
  // the picture again by the offsets held within 255.
  const int red = kGrey + bright(kGrey, 255);
  const int other = kGrey + bright(kGrey, 229);
  EXPECT_TRUE(colourNear(drawnAt(p, 0, 0), rgb(red, other, other)));
  EXPECT_TRUE(kitStateRestored(0));
  // Nine more updates make ten, the whole 10-frame flash, and the plain grey comes back unchanged.
  frames(p, 9);
  EXPECT_EQ(drawnAt(p, 1, 1), rgb(kGrey, kGrey, kGrey)) << "the flash is over";
}

TEST_F(PictureEffectDrawTest, BlinksDarkenByTheirShapeAndPhase) {
  struct Case {
    Type type;
    int updates;
    int grey;  // 255 plus the offset -255 x weight, truncated
  };
  const Case cases[] = {
      {Type::ColorBlink, 0, 0},           {Type::ColorBlink, 2, 128},         {Type::ColorBlink, 4, 255},
      {Type::ColorBlink, 6, 128},         {Type::ColorBlink, 8, 0},           {Type::ColorBlinkSawtooth, 0, 0},
      {Type::ColorBlinkSawtooth, 1, 64},  {Type::ColorBlinkSawtooth, 3, 192}, {Type::ColorBlinkSawtooth, 4, 0},
  };
  // ColorBlink's weight falls from 1 to 0 over the 4 updates of its period and climbs back to full
  // by 8, while the sawtooth jumps back to full after 4; -100 packs to 50, an offset of -255 at
  // full weight, so white goes to black there.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.type)) + " after " + std::to_string(c.updates));
    Picture p = filledPicture(2, 2, 0xFFFFFFFFu);
    effect(p, c.type, -100, -100, -100, 4);
    frames(p, c.updates);
    EXPECT_TRUE(colourNear(drawnAt(p, 0, 0), rgb(c.grey, c.grey, c.grey)));
  }
}

TEST_F(PictureEffectDrawTest, ResetEffectsAfterAPatternLoopShowsTheTargetPatternAndKeepsTheFilters) {
  const uint32_t cells[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
  Picture p = filledPicture(2, 2, cells[0]);
  // Patterns count from 1 into cellHandles: the loop from 2 first draws cells[1], green, and the
  // picture's own graph is cells[0].
  p.cellHandles = {p.graphHandle, graph(2, 2, std::vector<uint32_t>(4, cells[1])),
                   graph(2, 2, std::vector<uint32_t>(4, cells[2]))};
  p.filters = {{3, 0, 0, 0, 0}};
  // The loop shows its first pattern at once, before any update, and moves on every frame because
  // the time is 1.
  effect(p, Type::AutoPatternLoop, 2, 3, 0, 1);
  EXPECT_EQ(drawnAt(p, 0, 0), 0x00FF00u);
  frames(p, 1);
  EXPECT_EQ(drawnAt(p, 0, 0), 0x0000FFu);
  frames(p, 1);
  EXPECT_EQ(drawnAt(p, 0, 0), 0x00FF00u) << "after the last comes the first";
  // The reset ends the loop and the picture draws its targetPattern, 1, whose cell is red.
  effect(p, Type::ResetEffects, 0, 0, 0, 0);
  EXPECT_EQ(drawnAt(p, 0, 0), 0xFF0000u) << "the target pattern again";
  EXPECT_EQ(p.targetPattern, 1);
  EXPECT_EQ(p.filters, (std::vector<PictureFilter>{{3, 0, 0, 0, 0}}));

  // The round trip from 3 shows pattern 3, blue, at once.
  effect(p, Type::AutoPatternRoundTrip, 3, 2, 0, 5);
  EXPECT_EQ(drawnAt(p, 0, 0), 0x0000FFu);
  effect(p, Type::AutoPatternRoundTrip, 3, 2, 0, 0);
  EXPECT_EQ(drawnAt(p, 0, 0), 0xFF0000u) << "a time of 0 stops it too";
}

TEST_F(PictureEffectDrawTest, AShiftWithANegativeCountFromASaveRestsAtItsTarget) {
  Picture p = filledPicture(2, 2, 0xFFFF0000u);
  p.shiftTargetX = 10;
  p.shiftTotal = 10;
  // A negative remaining count is treated as finished: the picture stands at x 10 and, as the
  // check at 15 shows, not beyond it.
  p.shiftRemaining = -5;
  EXPECT_EQ(drawnAt(p, 10, 0), 0xFF0000u);
  EXPECT_EQ(at(15, 0), 0u);
}

TEST_F(PictureEffectDrawTest, AnAngleOffsetTurnsAndAnOpacityOffsetFadesTheDrawnPicture) {
  // A 6 x 2 bar at (8, 8), anchored at its centre.
  Picture p = filledPicture(6, 2, 0xFFFF0000u);
  p.anchor = 1;
  placeAt(p, 8, 8);
  // Anchored at its centre, the 6 x 2 bar spans x 5 to 10 and y 7 to 8, so (6, 8) is lit and (8,
  // 6) is not; turned upright it reaches (8, 6) and leaves (6, 8).
  EXPECT_EQ(drawnAt(p, 6, 8), 0xFF0000u);
  EXPECT_EQ(at(8, 6), 0u);
  // With a time of 0 the offset is still checked only after one update has run.
  effect(p, Type::AngleOffset, 900, 0, 0, 0);
  frames(p, 1);
  EXPECT_EQ(drawnAt(p, 8, 6), 0xFF0000u) << "stands upright";
  EXPECT_EQ(at(6, 8), 0u);
  // An opacity offset of -255 takes the bar to nothing drawn.
  effect(p, Type::OpacityOffset, -255, 0, 0, 0);
  frames(p, 1);
  EXPECT_EQ(drawnAt(p, 8, 6), 0u) << "faded out";
}

}  // namespace
