/*
 * Checks the blend modes, brightness, the transparent flag and draw-target switching by drawing
 * single pixels and reading them back. Each parameterised case fills the screen with one
 * destination colour, draws a 1 x 1 source at (3, 4) under a mode and parameter, and compares the
 * result, within one level, with formulas computed here in doubles. The fixture supplies the
 * screen helpers used throughout: fillScreen, image, at, nearColour. The later tests check refused
 * modes, clamped parameters and per-channel brightness, including clamping. They also check that a
 * drawable alpha graph receives an exact copy and that the target falls back to the screen (-2)
 * when its handle is released.
 */
#include <algorithm>

#include "graphics_fixture.h"

namespace {

struct BlendCase {
  int mode;
  int param;
  uint32_t src;  // ARGB
  uint32_t dst;  // RGB
};

// The formulas the modes promise, in exact arithmetic.
int expectChannel(int mode, int param, int s, int sa, int d) {
  // Weight of the source: its alpha times the parameter, both as fractions of 255. For example, sa
  // 128 and param 200 give 0.502 * 0.784, about 0.394. Mode 0 ignores the parameter, and mode 4
  // ignores alpha apart from leaving the pixel alone at alpha 0.
  double a = sa / 255.0 * param / 255.0;
  double r = d;
  switch (mode) {
    case 0: r = d + (s - d) * (sa / 255.0); break;
    case 1: r = d + (s - d) * a; break;
    case 2: r = std::min(255.0, d + s * a); break;
    case 3: r = std::max(0.0, d - s * a); break;
    case 4: r = sa == 0 ? d : d + (d * s / 255.0 - d) * (param / 255.0); break;
    case 10: r = d + ((255 - s) - d) * a; break;
    case 11: r = d + (d * s / 255.0 - d) * a; break;
  }
  // Rounds half up. Modes 2 and 3 clamp, and the others stay between d and a value inside 0..255,
  // so the cast cannot leave the byte range.
  return static_cast<int>(r + 0.5);
}

uint32_t expectColour(const BlendCase& c) {
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8)
    out |= uint32_t(expectChannel(c.mode, c.param, (c.src >> shift) & 255, c.src >> 24, (c.dst >> shift) & 255)) << shift;
  return out;
}

class BlendModeTest : public GraphicsTest, public ::testing::WithParamInterface<BlendCase> {};

TEST_P(BlendModeTest, MatchesFormulaWithinOne) {
  const BlendCase c = GetParam();
  fillScreen(0xFF000000u | c.dst);
  int32_t g = image(1, 1, {c.src});
  ASSERT_EQ(kitSetBlendMode(c.mode, c.param), 0);
  kitDrawGraph(3, 4, g, 1);
  EXPECT_TRUE(nearColour(at(3, 4), expectColour(c), 1));
  EXPECT_EQ(kitGetGraphPixel(-2, 3, 4) >> 24, 255u);  // the screen stays opaque
  EXPECT_EQ(at(4, 4), c.dst);                          // neighbours untouched
}

// 7 modes x 4 parameters x 4 sources x 2 destinations gives 224 cases. The sources cover alpha
// 255, 128 and 0 and an opaque black.
std::vector<BlendCase> cases() {
  std::vector<BlendCase> out;
  const uint32_t sources[] = {0xFFC08040u, 0x80FF2010u, 0x00FFFFFFu, 0xFF000000u};
  const uint32_t dests[] = {0x406080u, 0xF0F0F0u};
  for (int mode : {0, 1, 2, 3, 4, 10, 11})
    for (int param : {255, 200, 128, 0})
      for (uint32_t s : sources)
        for (uint32_t d : dests) out.push_back({mode, param, s, d});
  return out;
}

INSTANTIATE_TEST_SUITE_P(AllModes, BlendModeTest, ::testing::ValuesIn(cases()));

TEST_F(GraphicsTest, UnknownBlendModeIsRefusedAndParameterClamped) {
  EXPECT_EQ(kitSetBlendMode(7, 100), -1);
  EXPECT_EQ(kitDrawState().blendMode, 0);
  // Parameters outside 0..255 are clamped rather than refused.
  kitSetBlendMode(1, 999);
  EXPECT_EQ(kitDrawState().blendParam, 255);
  kitSetBlendMode(1, -5);
  EXPECT_EQ(kitDrawState().blendParam, 0);
}

TEST_F(GraphicsTest, BrightnessMultipliesEachChannel) {
  struct Case {
    int r, g, b;
    uint32_t src, want;
  } table[] = {
      {255, 255, 255, 0xFFC08040u, 0xC08040u},
      {128, 255, 0, 0xFFFFFFFFu, 0x80FF00u},
      {0, 0, 0, 0xFF123456u, 0x000000u},
      {300, -4, 64, 0xFF808080u, 0x800020u},  // clamped to 255, 0, 64
  };
  for (const Case& c : table) {
    kitClearDrawTarget();
    kitSetDrawBrightness(c.r, c.g, c.b);
    kitDrawGraph(0, 0, image(1, 1, {c.src}), 1);
    EXPECT_TRUE(nearColour(at(0, 0), c.want, 1)) << c.r << "," << c.g << "," << c.b;
  }
}

TEST_F(GraphicsTest, BrightnessAppliesToShapesAndAdditiveSecondPass) {
  // A box in white, darkened, then the same box added in the red part only.
  kitSetDrawBrightness(0, 255, 255);
  kitDrawBox(0, 0, 2, 2, kitMakeColor(255, 255, 255), 1);
  EXPECT_EQ(at(0, 0), 0x00FFFFu);
  kitClearDrawTarget();
  kitSetDrawBrightness(255, 0, 0);
  kitSetBlendMode(2, 255);
  fillScreen(0xFF101010u);
  kitDrawBox(0, 0, 2, 2, kitMakeColor(255, 255, 255), 1);
  // Additive mode with brightness (255, 0, 0) adds only white's red: 0x10 + 0xFF saturates at
  // 0xFF, and green and blue keep 0x10.
  EXPECT_EQ(at(1, 1), 0xFF1010u);
}

TEST_F(GraphicsTest, TransparentFlagOffIgnoresAlpha) {
  fillScreen(0xFF0000FFu);
  int32_t g = image(1, 1, {0x00FF0000u});
  kitDrawGraph(0, 0, g, 1);
  // With the flag set, alpha 0 leaves the blue screen. With the flag off, the red is copied
  // regardless of alpha.
  EXPECT_EQ(at(0, 0), 0x0000FFu);
  kitDrawGraph(0, 0, g, 0);
  EXPECT_EQ(at(0, 0), 0xFF0000u);
}

TEST_F(GraphicsTest, AlphaTargetReceivesAnExactCopy) {
  // The filter copy: an alpha image drawn onto a cleared alpha graph must
  // come out unchanged, half-transparent pixels included.
  int32_t src = image(2, 1, {0x80FF8040u, 0x00000000u});
  int32_t copy = kitMakeDrawableGraph(2, 1, 1);
  ASSERT_EQ(kitSetDrawTarget(copy), 0);
  kitDrawGraph(0, 0, src, 1);
  EXPECT_EQ(kitGetGraphPixel(copy, 0, 0), 0x80FF8040u);
  EXPECT_EQ(kitGetGraphPixel(copy, 1, 0), 0x00000000u);
}

TEST_F(GraphicsTest, DrawTargetRulesAndFallback) {
  int32_t plain = image(2, 2, {0, 0, 0, 0});
  EXPECT_EQ(kitSetDrawTarget(plain), -1);  // not drawable
  EXPECT_EQ(kitSetDrawTarget(12345), -1);
  int32_t canvas = kitMakeDrawableGraph(4, 4, 0);
  ASSERT_EQ(kitSetDrawTarget(canvas), 0);
  EXPECT_EQ(kitGetDrawTarget(), canvas);
  kitDrawBox(0, 0, 4, 4, kitMakeColor(9, 9, 9), 1);
  EXPECT_EQ(at(0, 0, canvas), 0x090909u);
  EXPECT_EQ(at(0, 0), 0u);  // the screen is untouched
  kitReleaseHandle(canvas);
  // Releasing the graph that is the current target sends drawing back to the screen, so the next
  // box lands there.
  EXPECT_EQ(kitGetDrawTarget(), -2);
  EXPECT_EQ(kitDrawBox(0, 0, 1, 1, kitMakeColor(1, 2, 3), 1), 0);
  EXPECT_EQ(at(0, 0), 0x010203u);
}

}  // namespace
