/*
 * Checks where geometric draws put each source pixel: stretches and their filters, mirrored
 * corners, rotations in both forms, quads, source rectangles with flips, clipping at extreme
 * coordinates, tiling, derived graphs, rule transitions, primitives, coverage glyphs and clearing
 * part of the target. Most tests draw a tiny image of distinct opaque colours and read single
 * pixels back, masking alpha off because at() yields RGB. Where the exact arithmetic matters,
 * comments give the mapping from target pixel centre to source position.
 */
#include <climits>
#include <cmath>
#include <string>

#include "graphics_fixture.h"
#include "platform/blend.h"

namespace {

// Each colour sits in a different channel, so any swapped or mixed pixel shows.
constexpr uint32_t A = 0xFF110000u, B = 0xFF002200u, C = 0xFF000033u, D = 0xFF444444u;

// Bilinear stretch of two pixels to four: the centre of x = 1 maps to u = 1.5 * 2 / 4 - 0.5 =
// 0.25, a quarter of white, which is 0x40. The centre of x = 2 maps to 0.75, which is 0xBF.
// Nearest takes the pixel holding each centre instead.
TEST_F(GraphicsTest, StretchNearestAndBilinear) {
  struct Case {
    int filter;
    std::vector<uint32_t> row;
  } table[] = {
      {0, {0x000000, 0x000000, 0xFFFFFF, 0xFFFFFF}},
      {1, {0x000000, 0x404040, 0xBFBFBF, 0xFFFFFF}},
      {2, {0x000000, 0x404040, 0xBFBFBF, 0xFFFFFF}},  // anisotropic draws as bilinear
  };
  int32_t g = image(2, 1, {0xFF000000u, 0xFFFFFFFFu});
  for (const Case& c : table) {
    kitClearDrawTarget();
    kitSetDrawFilter(c.filter);
    kitDrawGraphStretched(0, 0, 4, 1, g, 1);
    std::vector<uint32_t> got = screenRow(0, 0, 4);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(nearColour(got[i], c.row[i], 1)) << "filter " << c.filter << " x " << i;
  }
}

// A draw without transparency shows every pixel's colour, alpha 0 or not;
// the bilinear filter must blend those colours, not drop them.
TEST_F(GraphicsTest, BilinearWithoutTransparencyKeepsTheColourOfAlphaZeroPixels) {
  std::vector<uint32_t> px;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) px.push_back(x < 4 ? 0x00FF0000u : 0xFF0000FFu);
  const int32_t g = image(8, 4, px);
  struct Draw {
    const char* what;
    void (*draw)(int32_t);
  } const draws[] = {
      {"stretched", [](int32_t graph) { kitDrawGraphStretched(0, 0, 16, 8, graph, 0); }},
      {"rotated", [](int32_t graph) { kitDrawGraphRotated(8.0, 4.0, 2.0, 0.0, graph, 0); }},
      {"quad", [](int32_t graph) { kitDrawGraphQuad(0, 0, 16, 0, 16, 8, 0, 8, graph, 0); }},
  };
  for (bool reference : {false, true}) {
    kitSetReferenceDrawing(reference);
    for (const Draw& d : draws) {
      SCOPED_TRACE(std::string(d.what) + (reference ? " reference" : " fast"));
      for (int filter : {0, 1}) {
        SCOPED_TRACE(filter);
        kitClearDrawTarget();
        kitSetDrawFilter(filter);
        d.draw(g);
        // Well inside each half both filters give its colour.
        EXPECT_EQ(at(2, 2), 0xFF0000u);
        EXPECT_EQ(at(0, 0), 0xFF0000u);
        EXPECT_EQ(at(13, 5), 0x0000FFu);
      }
      // Across the edge between the halves the bilinear filter mixes both.
      const uint32_t mostlyRed = at(7, 2), mostlyBlue = at(8, 2);
      EXPECT_GT(mostlyRed >> 16, mostlyRed & 0xFFu) << std::hex << mostlyRed;
      EXPECT_GT(mostlyRed & 0xFFu, 0u) << std::hex << mostlyRed;
      EXPECT_GT(mostlyBlue & 0xFFu, mostlyBlue >> 16) << std::hex << mostlyBlue;
      EXPECT_GT(mostlyBlue >> 16, 0u) << std::hex << mostlyBlue;
    }
  }
  // Reference drawing is a global switch, so it is turned off before later tests run.
  kitSetReferenceDrawing(false);
}

TEST_F(GraphicsTest, StretchReversedCornersMirror) {
  int32_t g = image(3, 1, {A, B, C});
  // Corners given right to left mirror the row. The far corner stays excluded, so exactly three
  // pixels are drawn.
  kitDrawGraphStretched(3, 0, 0, 1, g, 1);
  EXPECT_EQ(screenRow(0, 0, 3), (std::vector<uint32_t>{C & 0xFFFFFF, B & 0xFFFFFF, A & 0xFFFFFF}));
  kitClearDrawTarget();
  // The image is one pixel high stretched over rows 0 and 1. Row 2, at the excluded far edge,
  // stays clear.
  kitDrawGraphStretched(0.0, 2.0, 3.0, 0.0, g, 1);  // float form, flipped vertically
  EXPECT_EQ(at(0, 0), A & 0xFFFFFF);
  EXPECT_EQ(at(0, 1), A & 0xFFFFFF);
  EXPECT_EQ(at(0, 2), 0u);
}

TEST_F(GraphicsTest, StretchEqualToSizeIsAPlainCopy) {
  int32_t g = image(2, 2, {A, B, C, D});
  // The far corner (7, 7) is excluded, so the 2 x 2 image covers 5..6 on each axis unscaled.
  kitDrawGraphStretched(5, 5, 7, 7, g, 1);
  EXPECT_EQ(at(5, 5), A & 0xFFFFFF);
  EXPECT_EQ(at(6, 6), D & 0xFFFFFF);
  EXPECT_EQ(at(7, 7), 0u);
}

// A 2 x 2 image about its centre at (5, 5): it covers [4, 6) x [4, 6).
TEST_F(GraphicsTest, RotationByQuarterAndHalfTurns) {
  struct Case {
    double angle;
    uint32_t tl, tr, bl, br;
  } table[] = {
      {0, A, B, C, D},
      {M_PI / 2, C, A, D, B},  // clockwise on screen
      {M_PI, D, C, B, A},
      {-M_PI / 2, B, D, A, C},
  };
  int32_t g = image(2, 2, {A, B, C, D});
  for (const Case& c : table) {
    for (int filter : {0, 1}) {
      kitClearDrawTarget();
      kitSetDrawFilter(filter);
      kitDrawGraphRotated(5.0, 5.0, 1.0, c.angle, g, 1);
      EXPECT_EQ(at(4, 4), c.tl & 0xFFFFFF) << c.angle << " filter " << filter;
      EXPECT_EQ(at(5, 4), c.tr & 0xFFFFFF) << c.angle;
      EXPECT_EQ(at(4, 5), c.bl & 0xFFFFFF) << c.angle;
      EXPECT_EQ(at(5, 5), c.br & 0xFFFFFF) << c.angle;
      EXPECT_EQ(at(3, 4), 0u);
      EXPECT_EQ(at(6, 5), 0u);
    }
  }
}

TEST_F(GraphicsTest, RotationXYFormTurnsAboutTheGivenPoint) {
  int32_t g = image(2, 2, {A, B, C, D});
  // Top-left corner pinned at (4, 4), a quarter turn clockwise: the image
  // now spans [2, 4) x [4, 6).
  kitDrawGraphRotated(4, 4, 0, 0, 1.0, 1.0, M_PI / 2, g, 1);
  EXPECT_EQ(at(3, 4), A & 0xFFFFFF);
  EXPECT_EQ(at(3, 5), B & 0xFFFFFF);
  EXPECT_EQ(at(2, 4), C & 0xFFFFFF);
  EXPECT_EQ(at(2, 5), D & 0xFFFFFF);
  kitClearDrawTarget();
  // Rates scale each axis of the graph: 2 x 1 unturned.
  kitDrawGraphRotated(0, 0, 0, 0, 2.0, 1.0, 0.0, g, 1);
  EXPECT_EQ(screenRow(0, 0, 5), (std::vector<uint32_t>{A & 0xFFFFFF, A & 0xFFFFFF, B & 0xFFFFFF, B & 0xFFFFFF, 0}));
  EXPECT_EQ(at(0, 2), 0u);
}

TEST_F(GraphicsTest, RotationFlipsMirrorTheGraph) {
  int32_t g = image(2, 2, {A, B, C, D});
  // The first flip argument mirrors horizontally, swapping the columns: B moves to top-left and C
  // to bottom-right.
  kitDrawGraphRotated(5.0, 5.0, 1.0, 0.0, g, 1, 1, 0);
  EXPECT_EQ(at(4, 4), B & 0xFFFFFF);
  EXPECT_EQ(at(5, 5), C & 0xFFFFFF);
}

TEST_F(GraphicsTest, QuadOnARectangleEqualsTheStretchedDraw) {
  int32_t g = image(3, 2, {A, B, C, D, 0xFF808080u, 0xFFFFFFFFu});
  for (int filter : {0, 1}) {
    kitSetDrawFilter(filter);
    kitClearDrawTarget();
    kitDrawGraphStretched(1, 2, 10, 9, g, 1);
    std::vector<uint32_t> stretched = screen();
    kitClearDrawTarget();
    // The corners are given clockwise from top-left over the same rectangle, and the result must
    // match to the bit under both filters.
    kitDrawGraphQuad(1, 2, 10, 2, 10, 9, 1, 9, g, 1);
    std::vector<uint32_t> quad = screen();
    for (size_t i = 0; i < quad.size(); ++i)
      EXPECT_EQ(quad[i], stretched[i]) << "filter " << filter << " at " << i % kW << "," << i / kW;
  }
}

TEST_F(GraphicsTest, QuadDrawsEachPixelOnce) {
  // Added twice along the shared diagonal would show as a brighter line.
  int32_t g = image(1, 1, {0xFF101010u});
  // Additive mode makes overlap visible: a pixel drawn twice would read 0x202020.
  kitSetBlendMode(2, 255);
  kitDrawGraphQuad(0.3, 0.2, 12.7, 1.5, 11.1, 10.9, 1.2, 9.4, g, 1);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) EXPECT_TRUE(at(x, y) == 0u || at(x, y) == 0x101010u) << x << "," << y;
}

TEST_F(GraphicsTest, RectDrawClipsAndFlips) {
  int32_t g = image(3, 2, {A, B, C, D, 0xFF555555u, 0xFF666666u});
  // Arguments run: screen x, y, source x, y, width, height, graph, transparent, flip x, flip y.
  // Source (1, 0) with width 2 gives B and C.
  kitDrawGraphRect(0, 0, 1, 0, 2, 2, g, 1, 0, 0);
  EXPECT_EQ(screenRow(0, 0, 3), (std::vector<uint32_t>{B & 0xFFFFFF, C & 0xFFFFFF, 0}));
  kitClearDrawTarget();
  kitDrawGraphRect(0, 0, 0, 0, 3, 1, g, 1, 1, 0);
  EXPECT_EQ(screenRow(0, 0, 3), (std::vector<uint32_t>{C & 0xFFFFFF, B & 0xFFFFFF, A & 0xFFFFFF}));
  kitClearDrawTarget();
  // Source rectangle partly outside the graph.
  kitDrawGraphRect(0, 0, -1, 0, 3, 1, g, 1, 0, 0);
  EXPECT_EQ(screenRow(0, 0, 3), (std::vector<uint32_t>{0, A & 0xFFFFFF, B & 0xFFFFFF}));
}

// A source rectangle reaching past the graph on every side, unflipped and
// flipped, near and past the screen's edges: only the graph's own pixels
// are drawn, each where the whole rectangle, flipped as asked, puts it.
TEST_F(GraphicsTest, RectDrawsReadOnlyTheGraphsPixels) {
  constexpr int w = 3, h = 2;
  const std::vector<uint32_t> px = {A, B, C, D, 0xFF555555u, 0xFF666666u};
  const int32_t g = image(w, h, px);
  constexpr uint32_t kMarker = 0xFF123456u;
  struct Rect {
    int x, y, srcX, srcY, width, height;
  };
  const Rect rects[] = {{2, 2, -1, -1, 5, 4}, {5, 1, 1, -2, 4, 3}, {-2, 8, -3, 1, 8, 5}, {kW - 3, kH - 2, 0, 0, 6, 6}};
  for (const Rect& r : rects)
    for (int flip = 0; flip < 4; ++flip) {
      SCOPED_TRACE(::testing::Message() << r.x << ", " << r.y << ", flip " << flip);
      const bool flipX = flip & 1, flipY = flip & 2;
      fillScreen(kMarker);
      kitDrawGraphRect(r.x, r.y, r.srcX, r.srcY, r.width, r.height, g, 0, flipX, flipY);
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
          const int cx = x - r.x, cy = y - r.y;
          // The flip reverses the whole requested rectangle, not just its part inside the graph.
          // For example, rectangle {2, 2, -1, -1, 5, 4} with flip x maps screen (3, 3) to u = -1 +
          // 5 - 1 - 1 = 2, which is C.
          const int u = r.srcX + (flipX ? r.width - 1 - cx : cx), v = r.srcY + (flipY ? r.height - 1 - cy : cy);
          const bool drawn = cx >= 0 && cx < r.width && cy >= 0 && cy < r.height && u >= 0 && u < w && v >= 0 && v < h;
          // Transparent is 0 here, so a drawn pixel is the source colour exactly, and any other
          // pixel must keep the marker.
          ASSERT_EQ(at(x, y), (drawn ? px[static_cast<size_t>(v) * w + u] : kMarker) & 0xFFFFFFu) << x << ", " << y;
        }
    }
}

TEST_F(GraphicsTest, DrawsClipToTheTargetAtAnyPosition) {
  int32_t g = image(2, 2, {A, B, C, D});
  // Only the image's bottom-right D falls on the screen.
  kitDrawGraph(-1, -1, g, 1);
  EXPECT_EQ(at(0, 0), D & 0xFFFFFF);
  kitDrawGraph(kW - 1, kH - 1, g, 1);
  EXPECT_EQ(at(kW - 1, kH - 1), A & 0xFFFFFF);
  kitClearDrawTarget();
  for (int filter : {0, 1}) {
    kitSetDrawFilter(filter);
    // Extreme, NaN and near-zero geometry must clip to nothing and still report success under both
    // filters. Only the unknown handle afterwards returns -1.
    EXPECT_EQ(kitDrawGraph(INT_MAX, INT_MIN, g, 1), 0);
    EXPECT_EQ(kitDrawGraphStretched(INT_MIN, INT_MIN, INT_MAX, INT_MAX, g, 1), 0);
    EXPECT_EQ(kitDrawGraphStretched(0.0, 0.0, NAN, 1e300, g, 1), 0);
    EXPECT_EQ(kitDrawGraphRotated(1e12, -1e12, 1e-9, 3.0, g, 1), 0);
    EXPECT_EQ(kitDrawGraphQuad(-1e9, -1e9, 1e9, -1e9, 1e9, 1e9, -1e9, 1e9, g, 1), 0);
    EXPECT_EQ(kitDrawGraphTiled(INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0, 0, 1e-3, 0, g, 1), 0);
  }
  EXPECT_EQ(kitDrawGraph(0, 0, 99999, 1), -1);
}

TEST_F(GraphicsTest, TiledRepeatsFromTheOrigin) {
  int32_t g = image(2, 1, {A, B});
  // Tiling starts at the rectangle's own corner, so screen x 1 shows A. The rectangle [1, 7) holds
  // six pixels and x 7 stays clear.
  kitDrawGraphTiled(1, 0, 6, 1, 0, 0, 1.0, 0.0, g, 1);
  EXPECT_EQ(screenRow(0, 0, 7), (std::vector<uint32_t>{0, A & 0xFFFFFF, B & 0xFFFFFF, A & 0xFFFFFF,
                                                      B & 0xFFFFFF, A & 0xFFFFFF, 0}));
  kitClearDrawTarget();
  // An origin of 1 source pixel at rate 2 shifts the grid two screen pixels, so the row starts in
  // B.
  kitDrawGraphTiled(0, 0, 4, 1, 1, 0, 2.0, 0.0, g, 1);  // grid starts 1 source pixel (2 drawn) in
  EXPECT_EQ(screenRow(0, 0, 4), (std::vector<uint32_t>{B & 0xFFFFFF, B & 0xFFFFFF, A & 0xFFFFFF, A & 0xFFFFFF}));
  kitClearDrawTarget();
  EXPECT_EQ(kitDrawGraphTiled(3, 3, 3, 8, 0, 0, 1.0, 0.0, g, 1), 0);  // empty rectangle
  EXPECT_EQ(at(3, 3), 0u);
}

TEST_F(GraphicsTest, DerivedGraphsViewAndFollowRefills) {
  int32_t src = kitMakeDrawableGraph(4, 4, 0);
  kitSetGraphPixel(src, 2, 1, 0xFF123456u);
  // Arguments are x, y, width, height, source. The derived graph views the source's pixels, so (0,
  // 0) of cell is src's (2, 1).
  int32_t cell = kitDeriveGraph(2, 1, 2, 2, src);
  ASSERT_GT(cell, 0);
  int w = 0, h = 0;
  kitGetGraphSize(cell, &w, &h);
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(at(0, 0, cell), 0x123456u);
  // A rectangle reaching past the source (3 + 2 > 4) or having no width is refused with -1.
  EXPECT_EQ(kitDeriveGraph(3, 3, 2, 2, src), -1);  // not inside
  EXPECT_EQ(kitDeriveGraph(0, 0, 0, 1, src), -1);
  int32_t inner = kitDeriveGraph(1, 1, 1, 1, cell);  // a view of a view
  kitSetGraphPixel(src, 3, 2, 0xFF654321u);
  // inner's (0, 0) is cell's (1, 1), which is src's (3, 2). The write to src shows through both
  // views.
  EXPECT_EQ(at(0, 0, inner), 0x654321u);
  kitDrawGraph(0, 0, cell, 1);
  EXPECT_EQ(at(0, 0), 0x123456u);
  EXPECT_EQ(at(1, 1), 0x654321u);
  // Drawing into a derived drawable graph stays inside its rectangle.
  ASSERT_EQ(kitSetDrawTarget(cell), 0);
  // The box is far larger than cell but only fills cell's rectangle of src: (0, 0) of src stays
  // clear while (2, 1) changes.
  kitDrawBox(-5, -5, 50, 50, kitMakeColor(1, 1, 1), 1);
  EXPECT_EQ(at(0, 0, src), 0u);
  EXPECT_EQ(at(2, 1, src), 0x010101u);
  EXPECT_EQ(kitGetGraphCount(), 3);
  kitDeleteAllGraphs();
  EXPECT_EQ(kitGetGraphCount(), 0);
  // Deleting every graph, including the current target, returns drawing to the screen.
  EXPECT_EQ(kitGetDrawTarget(), -2);
}

TEST_F(GraphicsTest, RuleTransitionByBorder) {
  // Rule levels 0, 128, 255 under a white graph, border range 64.
  int32_t g = image(3, 1, {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu});
  int32_t rule = image(3, 1, {0xFF000000u, 0xFF808080u, 0xFFFFFFFFu}, false);
  struct Case {
    int border;
    std::vector<uint32_t> row;
  } table[] = {
      {0, {0xFFFFFF, 0xFFFFFF, 0xFFFFFF}},
      {128, {0x000000, 0x7F7F7F, 0xFFFFFF}},
      {255, {0x000000, 0x000000, 0x000000}},
  };
  kitSetBlendMode(1, 255);
  for (const Case& c : table) {
    kitClearDrawTarget();
    // As the border rises from 0 to 255 the white graph disappears over the rule: at border 128,
    // the pixel with rule level 128 comes out about half white. Tolerance 2 allows for rounding.
    kitDrawGraphWithRule(0, 0, g, rule, c.border, 64, 0);
    std::vector<uint32_t> got = screenRow(0, 0, 3);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(nearColour(got[i], c.row[i], 2)) << "border " << c.border << " x " << i;
  }
}

TEST_F(GraphicsTest, PrimitivesCoverTheirPixels) {
  const uint32_t white = kitMakeColor(255, 255, 255);
  // Corners are normalised and the far edges excluded, so this fills [1, 4) x [1, 3).
  kitDrawBox(4, 3, 1, 1, white, 1);  // corners in any order, far edges out
  EXPECT_EQ(at(1, 1), 0xFFFFFFu);
  EXPECT_EQ(at(3, 2), 0xFFFFFFu);
  EXPECT_EQ(at(4, 2), 0u);
  EXPECT_EQ(at(3, 3), 0u);
  kitClearDrawTarget();
  kitDrawBox(0, 0, 4, 4, white, 0);
  EXPECT_EQ(at(0, 0), 0xFFFFFFu);
  EXPECT_EQ(at(3, 3), 0xFFFFFFu);
  EXPECT_EQ(at(1, 1), 0u);
  kitClearDrawTarget();
  // The end point (4, 0) is not drawn, giving four pixels.
  kitDrawLine(0, 0, 4, 0, white);
  EXPECT_EQ(screenRow(0, 0, 5), (std::vector<uint32_t>{0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0}));
  kitClearDrawTarget();
  kitDrawLine(-100000, 5, 100000, 5, white);
  EXPECT_EQ(at(0, 5), 0xFFFFFFu);
  EXPECT_EQ(at(kW - 1, 5), 0xFFFFFFu);
  kitClearDrawTarget();
  kitDrawOval(5, 5, 0, 3, white, 1);
  kitDrawOval(5, 5, 3, -1, white, 1);
  // Zero and negative radii draw nothing. screen() keeps the opaque alpha, which is why 0xFF000000
  // is compared here.
  EXPECT_EQ(screen(), std::vector<uint32_t>(kW * kH, 0xFF000000u));
  kitDrawOval(5, 5, 2, 2, white, 1);
  EXPECT_EQ(at(5, 5), 0xFFFFFFu);
  EXPECT_EQ(at(3, 5), 0xFFFFFFu);
  EXPECT_EQ(at(7, 5), 0xFFFFFFu);
  EXPECT_EQ(at(5, 8), 0u);
  EXPECT_EQ(at(3, 3), 0u);
  kitClearDrawTarget();
  // The extra argument draws a ring at radius 4 that reaches (1, 5) but leaves the centre clear.
  kitDrawOval(5, 5, 4, 4, white, 0, 1);
  EXPECT_EQ(at(5, 5), 0u);  // the ring leaves the middle
  EXPECT_EQ(at(1, 5), 0xFFFFFFu);
  kitClearDrawTarget();
  kitDrawTriangle(0, 0, 8, 0, 0, 8, white, 1);
  EXPECT_EQ(at(0, 0), 0xFFFFFFu);
  EXPECT_EQ(at(6, 0), 0xFFFFFFu);
  // (6, 6) lies beyond the hypotenuse, since 6 + 6 > 8.
  EXPECT_EQ(at(6, 6), 0u);
}

TEST_F(GraphicsTest, CoverageBlendsAGlyphInColour) {
  const uint8_t glyph[2 * 2] = {255, 128, 0, 64};
  fillScreen(0xFF000000u);
  // Coverage 128 scales (200, 100) to about (100, 50), which is 0x643200. Coverage 64 gives (50,
  // 25), and coverage 0 leaves the pixel untouched.
  kitDrawCoverage(1, 1, glyph, 2, 2, 2, kitMakeColor(200, 100, 0));
  EXPECT_EQ(at(1, 1), 0xC86400u);
  EXPECT_TRUE(nearColour(at(2, 1), 0x643200u, 1));
  EXPECT_EQ(at(1, 2), 0u);
  EXPECT_TRUE(nearColour(at(2, 2), 0x321900u, 1));
}

}  // namespace

TEST_F(GraphicsTest, ClearingARectangleTouchesOnlyItsPartInsideTheTarget) {
  struct Case {
    int x1, y1, x2, y2;
    int cx1, cy1, cx2, cy2;  // what is cleared; empty when cx1 == cx2
  } cases[] = {
      {2, 3, 5, 7, 2, 3, 5, 7},
      {5, 7, 2, 3, 2, 3, 5, 7},              // corners in any order
      {-4, -4, 3, 2, 0, 0, 3, 2},            // far edges out
      {10, 8, 1000, 1000, 10, 8, kW, kH},
      {kW + 5, 0, kW + 50, kH, 0, 0, 0, 0},  // wholly right of the target
      {0, kH + 1, kW, kH + 9, 0, 0, 0, 0},   // wholly below
      {-50, 0, -5, kH, 0, 0, 0, 0},          // wholly left
      {4, 4, 4, 9, 0, 0, 0, 0},              // no width
  };
  const uint32_t white = 0xFFFFFFFFu;
  for (const Case& c : cases) {
    // The screen is refilled with white for every case, so only the cleared part turns opaque
    // black.
    fillScreen(white);
    EXPECT_EQ(kitClearDrawTarget(c.x1, c.y1, c.x2, c.y2), 0);
    std::vector<uint32_t> want(kW * kH, white);
    for (int y = c.cy1; y < c.cy2; ++y)
      for (int x = c.cx1; x < c.cx2; ++x) want[static_cast<size_t>(y) * kW + x] = 0xFF000000u;
    EXPECT_EQ(screen(), want) << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
  }
}
