/*
 * Draws text onto a 640 x 480 back buffer and reads the pixels back to test fonts: advances,
 * edges, anti-aliasing, fallback faces, thickness, the glyph cache, draw state, scaling and
 * rotation, refused handles, printf-style formatting, and the fast glyph path against a row-by-row
 * reference. SetUp resets the screen, blend mode, brightness and filter. TearDown deletes every
 * font, so font handles never carry from one test to the next. Ink is measured with an InkBox over
 * every pixel that is not opaque black.
 */
#include "platform/text_draw.h"

#include <gtest/gtest.h>

#include "platform/window.h"

#include <cmath>
#include <set>
#include <vector>

#include "platform/blend.h"
#include "platform/draw_state.h"
#include "platform/graph.h"
#include "platform/mask_screen.h"
#include "platform/font_glyphs.h"
#include "platform/fonts.h"
#include "platform/opaque_colours.h"
#include "platform/pixels.h"
#include "platform/text_format.h"

namespace {

// The starting bounds are inverted, so the first inked pixel sets all four edges. An empty box
// keeps count 0 and meaningless width and height.
struct InkBox {
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
  int count = 0;
  int width() const { return x1 - x0 + 1; }
  int height() const { return y1 - y0 + 1; }
};

class TextDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Other suites may leave a tiny screen behind; these tests draw at 640 x 480.
    kitSetScreenMode(640, 480, 32, 60);
    kitResetDrawingForScreen();
    kitSetBlendMode(0, 255);
    kitSetDrawBrightness(255, 255, 255);
    kitSetDrawFilter(0);
  }
  void TearDown() override {
    kitDeleteAllFonts();
    kitSetBlendMode(0, 255);
    kitSetDrawBrightness(255, 255, 255);
  }
  // The top byte is forced to 0xFF, so comparisons against the opaque colour constants ignore
  // whatever alpha is stored.
  static uint32_t px(int x, int y) { return kitGetGraphPixel(kKitBackBuffer, x, y) | 0xFF000000u; }
  // The box of every pixel that is no longer black.
  static InkBox drawn() {
    // Scans the whole back buffer, so ink anywhere on the screen is counted, not just near the
    // text.
    InkBox b;
    const KitPixels& screen = kitBackBufferPixels();
    for (int y = 0; y < screen.height; ++y)
      for (int x = 0; x < screen.width; ++x)
        if (px(x, y) != kOpaqueBlack) {
          b.x0 = std::min(b.x0, x);
          b.y0 = std::min(b.y0, y);
          b.x1 = std::max(b.x1, x);
          b.y1 = std::max(b.y1, y);
          ++b.count;
        }
    return b;
  }
};

TEST_F(TextDrawTest, HalfAndFullWidthAdvances) {
  int32_t font = kitCreateFont("ＭＳ ゴシック", 24, 5, 0);
  ASSERT_GT(font, 0);
  // At size 24, half-width characters advance 12 and full-width ones 24. So "Aあ1" measures 12 + 24
  // + 12 = 48.
  EXPECT_EQ(kitGetTextWidth("A", -1, font, 0), 12);
  EXPECT_EQ(kitGetTextWidth("ｱ", -1, font, 0), 12);
  EXPECT_EQ(kitGetTextWidth("あ", -1, font, 0), 24);
  EXPECT_EQ(kitGetTextWidth("漢", -1, font, 0), 24);
  EXPECT_EQ(kitGetTextWidth("Aあ1", -1, font, 0), 48);
  // Byte length cuts the text, also inside a character; the widest line counts.
  EXPECT_EQ(kitGetTextWidth("Aあ1", 1, font, 0), 12);
  // A byte length of 2 ends inside the multi-byte あ, so only "A" is measured and the result is 12.
  EXPECT_EQ(kitGetTextWidth("Aあ1", 2, font, 0), 12);
  // The line "あいう" is 3 × 24 = 72 wide, wider than "AB" (24) and "C" (12).
  EXPECT_EQ(kitGetTextWidth("AB\nあいう\nC", -1, font, 0), 72);
  // An unknown handle measures 0 rather than failing.
  EXPECT_EQ(kitGetTextWidth("A", -1, 999999, 0), 0);
}

TEST_F(TextDrawTest, EdgedGlyphHasEdgeColourAroundTextColour) {
  // The last argument, 2, is the edge width that the later bounds check expects on every side.
  int32_t font = kitCreateFont("ＭＳ ゴシック", 24, 5, 1, -1, 2);
  ASSERT_GT(font, 0);
  ASSERT_EQ(kitDrawTextWithFont(20, 20, "■H", kOpaqueRed, font, kOpaqueBlue), 0);
  int red = 0, blue = 0;
  for (int y = 0; y < 80; ++y) {
    for (int x = 0; x < 120; ++x) {
      const uint32_t c = px(x, y);
      if (c == kOpaqueBlue) ++blue;
      if (c != kOpaqueRed) continue;
      ++red;
      // A plain edged glyph: every text pixel touches only text or edge.
      for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) EXPECT_NE(px(x + dx, y + dy), kOpaqueBlack);
    }
  }
  EXPECT_GT(red, 100);
  EXPECT_GT(blue, 50);
  // The edge reaches its width beyond the glyph on every side.
  const InkBox edged = drawn();
  kitClearDrawTarget();
  // The same text drawn with an unedged font of the same size gives the plain bounds to compare
  // against.
  kitDrawTextWithFont(20, 20, "■H", kOpaqueRed, kitCreateFont("ＭＳ ゴシック", 24, 5, 0), kOpaqueBlue);
  const InkBox plain = drawn();
  EXPECT_EQ(edged.x0, plain.x0 - 2);
  EXPECT_EQ(edged.y0, plain.y0 - 2);
  EXPECT_EQ(edged.x1, plain.x1 + 2);
  EXPECT_EQ(edged.y1, plain.y1 + 2);
  // The advance is 24 for ■ plus 12 for H, or 36, the same as without an edge.
  EXPECT_EQ(kitGetTextWidth("■H", -1, font, 0), 36);  // the edge never widens the advance
}

TEST_F(TextDrawTest, AntialiasedTextHasIntermediateValuesAndPlainTextNone) {
  struct Case {
    int type;
    bool expectIntermediate;
  };
  // Types 0 and 1 must leave only pure reds, while types 2, 34 and 35 must show anti-aliased
  // in-between values.
  for (Case c : {Case{0, false}, Case{1, false}, Case{2, true}, Case{34, true}, Case{35, true}}) {
    SCOPED_TRACE(c.type);
    kitClearDrawTarget();
    int32_t font = kitCreateFont("ＭＳ ゴシック", 24, 5, c.type, -1, 1);
    ASSERT_GT(font, 0);
    // The text is white, and both the edge colour and the background have a red channel of 0. So
    // any red strictly between 0 and 255 can only come from blending at glyph borders.
    kitDrawTextWithFont(10, 10, "Sあ@", 0xFFFFFFFFu, font, 0xFF000080u);
    std::set<uint32_t> reds;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 100; ++x) reds.insert((px(x, y) >> 16) & 255);
    bool intermediate = false;
    for (uint32_t r : reds) intermediate |= (r != 0 && r != 255);
    EXPECT_EQ(intermediate, c.expectIntermediate);
    // Solid text must still reach full red, so a font that draws nothing cannot pass as plain.
    EXPECT_TRUE(reds.count(255));
  }
}

TEST_F(TextDrawTest, MissingFaceFallsBackAndJapaneseDraws) {
  EXPECT_EQ(kitIsFontAvailable("No Such Face 123"), 0);
  // An unknown face, two common faces and an empty name must all give a working font that can draw
  // the Japanese text.
  for (const char* face : {"No Such Face 123", "Arial", "Times New Roman", ""}) {
    SCOPED_TRACE(face);
    kitClearDrawTarget();
    int32_t font = kitCreateFont(face, 20, 5, 0);
    ASSERT_GT(font, 0);
    ASSERT_EQ(kitDrawTextWithFont(0, 0, "日本語のテキスト", 0xFFFFFFFFu, font), 0);
    InkBox b = drawn();
    EXPECT_GT(b.count, 150);
    EXPECT_GT(b.width(), 100);
    // Every character got a glyph of its own, none an empty box.
    KitFont* f = kitFontOf(font);
    // A width above 0 shows each character got a real glyph and not an empty placeholder.
    for (char32_t c : std::u32string_view(U"日本語")) EXPECT_GT(f->glyph(c).width, 0);
  }
}

TEST_F(TextDrawTest, DefaultFontFollowsItsSettings) {
  kitSetDefaultFontName("No Such Face 123");
  kitSetDefaultFontSize(16);
  kitSetDefaultFontType(0);
  kitSetDefaultFontThickness(5);
  // The default font still falls back from a missing face, and its full-width advance follows the
  // size setting: 16, then 30.
  EXPECT_EQ(kitGetTextWidth("あ", -1), 16);
  kitSetDefaultFontSize(30);
  EXPECT_EQ(kitGetTextWidth("あ", -1), 30);
  EXPECT_EQ(kitDrawText(0, 0, "テスト", 0xFFFFFFFFu), 0);
  EXPECT_GT(drawn().count, 50);
  // Size 0 is refused with -1. The next line puts back 16 for later tests.
  EXPECT_EQ(kitSetDefaultFontSize(0), -1);
  kitSetDefaultFontSize(16);
}

TEST_F(TextDrawTest, ThicknessEmboldensAndWidens) {
  int32_t normal = kitCreateFont("ＭＳ ゴシック", 24, 5, 0);
  int32_t bold = kitCreateFont("ＭＳ ゴシック", 24, 9, 0);
  kitDrawTextWithFont(0, 0, "lll", 0xFFFFFFFFu, normal);
  const int thin = drawn().count;
  kitClearDrawTarget();
  kitDrawTextWithFont(0, 0, "lll", 0xFFFFFFFFu, bold);
  // Bold must add more than half again as many inked pixels as the normal weight.
  EXPECT_GT(drawn().count, thin * 3 / 2);
  EXPECT_GT(kitGetTextWidth("lll", -1, bold, 0), kitGetTextWidth("lll", -1, normal, 0));
}

TEST_F(TextDrawTest, GlyphsAreRasterisedOncePerFont) {
  int32_t font = kitCreateFont("ＭＳ ゴシック", 24, 5, 35, -1, 2);
  KitFont* f = kitFontOf(font);
  ASSERT_TRUE(f);
  kitDrawTextWithFont(0, 0, "あいうabc", 0xFFFFFFFFu, font);
  const int64_t first = f->rasterisedCount();
  // The six distinct characters are rasterised once each. Redrawing them in another order five
  // times must not raise the count.
  EXPECT_EQ(first, 6);
  for (int i = 0; i < 5; ++i) kitDrawTextWithFont(0, 40, "うあいcba", 0xFFFFFFFFu, font);
  EXPECT_EQ(f->rasterisedCount(), first);
}

TEST_F(TextDrawTest, DrawStateAppliesToText) {
  int32_t font = kitCreateFont("ＭＳ ゴシック", 24, 5, 0);
  kitSetBlendMode(1, 128);
  kitDrawTextWithFont(0, 0, "■", 0xFFFFFFFFu, font);
  // With blend mode 1 at parameter 128, a white square over black leaves about 128 in the low
  // channel. A tolerance of 2 allows for rounding.
  EXPECT_NEAR(static_cast<int>(px(12, 12) & 255), 128, 2);
  kitSetBlendMode(0, 255);
  kitSetDrawBrightness(255, 0, 0);
  // Brightness (255, 0, 0) scales white text down to pure red.
  kitDrawTextWithFont(0, 0, "■", 0xFFFFFFFFu, font);
  EXPECT_EQ(px(12, 12), kOpaqueRed);
}

TEST_F(TextDrawTest, ScaledAndRotatedText) {
  int32_t font = kitCreateFont("ＭＳ ゴシック", 20, 5, 0);
  kitDrawTextWithFont(10, 10, "■■", 0xFFFFFFFFu, font);
  const InkBox plain = drawn();
  kitClearDrawTarget();
  ASSERT_EQ(kitDrawTextScaled(10.0, 10.0, 2.0, 1.5, "■■", 0xFFFFFFFFu, font), 0);
  const InkBox scaled = drawn();
  // Scaling by 2 across and 1.5 down changes the ink box by those factors, within 2 pixels.
  EXPECT_NEAR(scaled.width(), plain.width() * 2, 2);
  EXPECT_NEAR(scaled.height(), plain.height() * 1.5, 2);
  kitClearDrawTarget();
  // A quarter turn swaps the box's width and height.
  ASSERT_EQ(kitDrawTextRotated(150, 20, 1.0, 1.0, 0, 0, M_PI / 2, 0xFFFFFFFFu, font, 0, 0, "■■"), 0);
  const InkBox turned = drawn();
  EXPECT_NEAR(turned.width(), plain.height(), 2);
  EXPECT_NEAR(turned.height(), plain.width(), 2);
  EXPECT_LT(turned.x1, 150);  // a quarter turn clockwise swings the text left of its corner
  // A NaN scale and a negative font handle are both refused with -1.
  EXPECT_EQ(kitDrawTextScaled(0, 0, NAN, 1.0, "x", 0xFFFFFFFFu, font), -1);
  EXPECT_EQ(kitDrawTextRotated(0, 0, 1.0, 1.0, 0, 0, 0.0, 0xFFFFFFFFu, -5, 0, 0, "x"), -1);
}

TEST_F(TextDrawTest, TextOffTheTargetAndBrokenBytesAreHarmless) {
  int32_t font = kitCreateFont("ＭＳ ゴシック", 24, 5, 1);
  // Coordinates near the int32 limits must not overflow while the glyphs are placed.
  EXPECT_EQ(kitDrawTextWithFont(INT32_MAX - 5, INT32_MIN + 5, "abc", 0xFFFFFFFFu, font), 0);
  EXPECT_EQ(kitDrawTextWithFont(-10, -10, "\xE3\x81\xFF\x80\n\r\t", 0xFFFFFFFFu, font), 0);
  EXPECT_EQ(kitDrawTextWithFont(0, 0, "x", 0xFFFFFFFFu, 0), -1);
  // None of the three draws above may leave a visible pixel on the screen.
  EXPECT_EQ(drawn().count, 0);
}

TEST_F(TextDrawTest, FormattedTextNeverCrashesOnMismatchedArguments) {
  struct Case {
    std::string_view format;
    std::string expected;
  };
  // %I64d reads a 64-bit integer, and %.2i pads to two digits, so 5 becomes "05".
  EXPECT_EQ(kitFormatPrintf("%I64d.%I64dms", fmt::make_printf_args(int64_t{12}, int64_t{3})), "12.3ms");
  EXPECT_EQ(kitFormatPrintf("%.2i:%.2i", fmt::make_printf_args(5, 7)), "05:07");
  EXPECT_EQ(kitFormatPrintf("■V%d-%.2i:%5d(%s)", fmt::make_printf_args(1, 2, 3, "x")), "■V1-02:    3(x)");
  // When the arguments do not match the format, in type or in number, the format text is returned
  // unchanged instead of being formatted.
  EXPECT_EQ(kitFormatPrintf("%d %s", fmt::make_printf_args("text")), "%d %s");
  EXPECT_EQ(kitFormatPrintf("%s %s", fmt::make_printf_args("one")), "%s %s");
  EXPECT_EQ(kitFormatPrintf("%d", fmt::make_printf_args(2.5)), "%d");
  // A lone trailing % stays as it is.
  EXPECT_EQ(kitFormatPrintf("100%", fmt::make_printf_args()), "100%");
  kitSetDefaultFontName("ＭＳ ゴシック");
  // Wrongly typed arguments still draw and return 0, and the format text itself is what appears.
  EXPECT_EQ(kitDrawFormattedText(0, 0, 0xFFFFFFFFu, "%d:%s", "wrong", 3.5), 0);
  EXPECT_GT(drawn().count, 0);
  EXPECT_EQ(kitDrawFormattedText(0, 30, 0xFFFFFFFFu, "%s%s%s%s"), 0);
}

TEST_F(TextDrawTest, FontHandlesAndRefusedSizes) {
  // Sizes 0 and 513 are refused, and 12 is accepted.
  EXPECT_EQ(kitCreateFont("ＭＳ ゴシック", 0, 5, 0), -1);
  EXPECT_EQ(kitCreateFont("ＭＳ ゴシック", 513, 5, 0), -1);
  int32_t font = kitCreateFont("ＭＳ ゴシック", 12, 5, 0);
  ASSERT_GT(font, 0);
  EXPECT_EQ(kitIsFontValid(font), 1);
  EXPECT_EQ(kitIsFontTextureCached(font), 1);
  // Deleting every font invalidates the handle and its texture cache. A later draw with that
  // handle is refused.
  EXPECT_EQ(kitDeleteAllFonts(), 1);
  EXPECT_EQ(kitIsFontValid(font), 0);
  EXPECT_EQ(kitIsFontTextureCached(font), 0);
  EXPECT_EQ(kitDrawTextWithFont(0, 0, "x", 0xFFFFFFFFu, font), -1);
}

// Edged glyphs keep their composition for the next draw in the same
// colours: a draw in other colours must compose afresh, and a draw in the
// colours of an earlier one must match a font that never drew.
TEST_F(TextDrawTest, EdgedTextFollowsEachDrawsColours) {
  // Captures only the 100 × 60 corner where the text lands, so two draws can be compared whole.
  auto screen = [] {
    std::vector<uint32_t> all;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 100; ++x) all.push_back(px(x, y));
    return all;
  };
  auto drawWith = [&](int32_t font, uint32_t text, uint32_t edge) {
    kitClearDrawTarget();
    kitDrawTextWithFont(10, 10, "■H", text, font, edge);
    return screen();
  };
  kitSetBlendMode(1, 200);
  int32_t used = kitCreateFont("ＭＳ ゴシック", 24, 5, 3, -1, 2);
  ASSERT_GT(used, 0);
  const std::vector<uint32_t> redOnBlue = drawWith(used, kOpaqueRed, kOpaqueBlue);
  const std::vector<uint32_t> blueOnRed = drawWith(used, kOpaqueBlue, kOpaqueRed);
  EXPECT_NE(redOnBlue, blueOnRed);
  // Drawing again in the first colours must reproduce the first result exactly. A composition kept
  // from the blue-on-red draw would show here.
  EXPECT_EQ(drawWith(used, kOpaqueRed, kOpaqueBlue), redOnBlue);
  int32_t fresh = kitCreateFont("ＭＳ ゴシック", 24, 5, 3, -1, 2);
  // A font that has never drawn must give the same pixels as one that drew in other colours first.
  EXPECT_EQ(drawWith(fresh, kOpaqueBlue, kOpaqueRed), blueOnRed);
}

// Plain glyphs are blended as whole rectangles of pixels kept in the
// colours of their last two draws; the reference draws their coverage row
// by row. Held to it in every blend mode, with brightness, in three colours
// drawn in turn (so the kept colours are replaced), one-bit and
// anti-aliased, past every edge of the target, onto an alpha target and
// under the mask screen.
TEST_F(TextDrawTest, PlainGlyphsMatchTheCoverageDrawnRowByRow) {
  uint32_t seed = 12345;
  // A linear congruential generator with a fixed seed, so every run scribbles the same noise.
  auto noise = [&] {
    seed = seed * 1664525u + 1013904223u;
    return seed;
  };
  // One one-bit font at size 24 and one anti-aliased font at size 17.
  const int32_t fonts[] = {kitCreateFont("ＭＳ ゴシック", 24, 5, 0, -1, 1), kitCreateFont("ＭＳ ゴシック", 17, 5, 2, -1, 1)};
  for (int32_t font : fonts) ASSERT_GT(font, 0);
  const int32_t alphaTarget = kitMakeDrawableGraph(640, 480, 1);
  ASSERT_GT(alphaTarget, 0);
  for (int32_t target : {kKitBackBuffer, alphaTarget})
    for (bool masked : {false, true}) {
      // The mask screen is exercised only on the back buffer.
      if (target != kKitBackBuffer && masked) continue;
      ASSERT_EQ(kitSetDrawTarget(target), 0);
      if (masked) {
        ASSERT_EQ(kitCreateMaskScreen(), 0);
        for (int y = 0; y < 480; ++y) {
          int width = 0;
          // The test scribbles noise on the mask screen's own buffer.
          uint8_t* row = const_cast<uint8_t*>(kitMaskScreenRow(y, width));
          // Columns that are multiples of 7 get 0, other multiples of 5 get 255, and the rest get
          // noise. So fully blocked, fully open and partial mask values all occur; for example x =
          // 35 gets 0.
          for (int x = 0; x < width; ++x) row[x] = static_cast<uint8_t>(x % 7 == 0 ? 0 : x % 5 == 0 ? 255 : noise());
        }
      }
      std::vector<uint32_t> start;
      {
        KitView v;
        ASSERT_TRUE(kitGraphView(target, v));
        for (int y = 0; y < v.height; ++y)
          for (int x = 0; x < v.width; ++x) {
            // The back buffer's noise is forced opaque, while the alpha target keeps noise in its
            // alpha byte as well.
            v.row(y)[x] = target == kKitBackBuffer ? noise() | 0xFF000000u : noise();
            start.push_back(v.row(y)[x]);
          }
      }
      auto drawn = [&](bool reference) {
        KitView v;
        EXPECT_TRUE(kitGraphView(target, v));
        // Each pass restores the same noisy start, so the reference and fast runs draw onto
        // identical pixels. This relies on rows being 640 wide.
        for (int y = 0; y < v.height; ++y) std::copy_n(start.data() + static_cast<size_t>(y) * 640, 640, v.row(y));
        kitSetReferenceDrawing(reference);
        // The three colours are used in turn across the 2 × 4 × 4 = 32 draws, so the kept colours
        // keep being replaced.
        const uint32_t colours[] = {0xFFFF2010u, 0xFF000000u, 0xFF30A0FFu};
        int k = 0;
        for (int32_t font : fonts)
          for (const auto& at : {std::pair{-5, -7}, std::pair{100, 200}, std::pair{101, 200}, std::pair{610, 465}})
            for (int turn = 0; turn < 4; ++turn)
              kitDrawTextWithFont(at.first + 3 * turn, at.second + turn, "Wあ@g", colours[k++ % 3], font, 0);
        kitSetReferenceDrawing(false);
        std::vector<uint32_t> out;
        EXPECT_TRUE(kitGraphView(target, v));
        for (int y = 0; y < v.height; ++y) out.insert(out.end(), v.row(y), v.row(y) + v.width);
        return out;
      };
      for (int mode : {0, 1, 2, 3, 4, 10, 11})
        for (int param : {255, 128}) {
          SCOPED_TRACE(::testing::Message() << "target " << target << ", masked " << masked << ", mode " << mode
                                            << ", parameter " << param);
          kitSetBlendMode(mode, param);
          // Brightness is scaled only in the 128 passes, so brightness is tested both alone and
          // together with a partial blend.
          kitSetDrawBrightness(param == 128 ? 200 : 255, 255, param == 128 ? 37 : 255);
          const std::vector<uint32_t> want = drawn(true);
          // The reference must change the start, or the comparison below would pass on an empty
          // draw.
          EXPECT_NE(want, start);
          EXPECT_TRUE(drawn(false) == want);
        }
      kitEnableMaskScreen(0);
      kitDeleteMaskScreen();
    }
  // Puts back the default target for the tests that follow.
  kitSetDrawTarget(kKitBackBuffer);
}

}  // namespace
