// Premultiplied copies of graph stores: made at the first bilinear draw
// that scales or turns a graph with alpha, kept in step with every way of
// writing the graph, gone with the store; and bilinear draws through them
// within the README's rule of the exact formula.

#include <cmath>
#include <functional>
#include <memory>
#include <random>

#include "exact_bilinear.h"
#include "graphics_fixture.h"
#include "platform/blend.h"
#include "platform/graph_filter.h"
#include "platform/handles.h"
#include "platform/premultiplied.h"
#include "platform/text_draw.h"

namespace {

constexpr int kSide = 16;

// True only when the handle resolves, the graph has a store, and that store holds a premultiplied
// copy. The copy lives on the store, so every graph viewing the store sees the same one.
bool hasCopy(int32_t graph) {
  KitGraph* g = kitGraphOf(graph);
  return g && g->pixels && g->pixels->premultiplied;
}

// Soft alpha throughout, some pixels clear, some opaque.
std::vector<uint32_t> softPixels(std::mt19937& rng, int w, int h) {
  // Per pixel, one pick in six gives alpha 0, one gives 255, and the rest give a random alpha. The
  // colour bits are always random.
  std::vector<uint32_t> px(static_cast<size_t>(w) * h);
  for (uint32_t& p : px) {
    const uint32_t pick = rng() % 6;
    const uint32_t a = pick == 0 ? 0 : pick == 1 ? 255 : rng() & 255u;
    p = (a << 24) | (rng() & 0xFFFFFFu);
  }
  return px;
}

class PremultipliedTest : public GraphicsTest {
 protected:
  // Puts back AVX2 drawing and the thread count that the tests change.
  void TearDown() override {
    kitSetAvx2Drawing(true);
    kitSetDrawThreads(0);
    GraphicsTest::TearDown();
  }
  std::mt19937 rng_{777};
};

TEST_F(PremultipliedTest, MadeAtTheFirstBilinearDrawThatScalesOrTurnsAGraphWithAlpha) {
  struct Case {
    const char* name;
    bool alpha;       // the graph has partial alpha
    int filter;
    int transparent;
    bool alphaTarget;
    std::function<void(int32_t)> draw;
    bool made;
  };
  auto stretched = [](int32_t g) { kitDrawGraphStretched(0, 0, 13, 9, g, 1); };
  // Only the stretched, turned and tiled cases expect a copy. Each other case drops exactly one
  // condition: scaling, filter 1, partial alpha, the transparent flag, or a target without alpha.
  const Case cases[] = {
      {"unscaled", true, 1, 1, false, [](int32_t g) { kitDrawGraph(1, 1, g, 1); }, false},
      {"nearest", true, 0, 1, false, stretched, false},
      {"stretched", true, 1, 1, false, stretched, true},
      {"turned", true, 1, 1, false, [](int32_t g) { kitDrawGraphRotated(8.0, 6.0, 1.0, 0.3, g, 1); }, true},
      {"tiled", true, 1, 1, false, [](int32_t g) { kitDrawGraphTiled(0, 0, 16, 12, 0.5, 0.5, 0.7, 0.2, g, 1); }, true},
      {"opaque graph", false, 1, 1, false, stretched, false},
      {"alpha ignored", true, 1, 0, false, [](int32_t g) { kitDrawGraphStretched(0, 0, 13, 9, g, 0); }, false},
      {"onto alpha", true, 1, 1, true, stretched, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint32_t> px = softPixels(rng_, kSide, kSide);
    // The opaque case sets the top byte on every pixel, so the graph has no partial alpha.
    if (!c.alpha)
      for (uint32_t& p : px) p |= 0xFF000000u;
    const int32_t g = image(kSide, kSide, px);
    // The alpha target is a drawable graph of screen size made with flag 1, and it takes the draw
    // instead of the screen.
    if (c.alphaTarget) kitSetDrawTarget(kitMakeDrawableGraph(kW, kH, 1));
    kitSetDrawFilter(c.filter);
    // No copy exists before the draw, so whatever copy is found afterwards came from it.
    EXPECT_FALSE(hasCopy(g));
    c.draw(g);
    EXPECT_EQ(hasCopy(g), c.made);
    // Returns to the screen and frees the graphs, so each case starts clean.
    kitSetDrawTarget(-2);
    kitDeleteAllGraphs();
  }
}

// Each way of writing a graph: drawn again scaled afterwards, it shows
// what a fresh graph of its new pixels shows, with draws recorded for the
// drawing threads and without.
TEST_F(PremultipliedTest, FollowsEveryWayOfWritingTheGraph) {
  struct Write {
    const char* name;
    std::function<void(int32_t)> write;
  };
  const int32_t other = image(4, 4, std::vector<uint32_t>(16, 0x80FF8000u));
  // Points drawing at g, runs the draw, and returns to the screen (-2).
  auto into = [](int32_t g, const std::function<void()>& draw) {
    kitSetDrawTarget(g);
    draw();
    kitSetDrawTarget(-2);
  };
  // Six writes of different kinds. Each one must change g's pixels, which the assertion after the
  // write checks.
  const Write writes[] = {
      {"draw into", [&](int32_t g) { into(g, [&] { kitDrawGraph(3, 2, other, 1); }); }},
      {"text", [&](int32_t g) { into(g, [] { kitDrawText(0, 0, "Hi", 0xFFFFFFFFu); }); }},
      {"primitive", [&](int32_t g) { into(g, [] { kitDrawBox(2, 2, 9, 7, 0xFF00FF00u, 1); }); }},
      {"filter", [](int32_t g) { EXPECT_EQ(kitFilterGraph(g, 6), 0); }},
      {"pixel set", [](int32_t g) { EXPECT_EQ(kitSetGraphPixel(g, 5, 5, 0x40FFFFFFu), 0); }},
      {"clear", [&](int32_t g) { into(g, [] { kitClearDrawTarget(0, 0, 8, 16); }); }},
  };
  // Filter and blend are set once, so both sides of each comparison are drawn with the same
  // settings.
  kitSetDrawFilter(1);
  kitSetBlendMode(1, 220);
  for (int threads : {1, 3})
    for (const Write& w : writes) {
      SCOPED_TRACE(::testing::Message() << w.name << ", " << threads << " threads");
      kitSetDrawThreads(threads);
      // A fresh drawable graph for each write, filled with soft pixels directly through a view of
      // its store.
      const int32_t g = kitMakeDrawableGraph(kSide, kSide, 1);
      KitView v;
      ASSERT_TRUE(kitGraphView(g, v));
      const std::vector<uint32_t> px = softPixels(rng_, kSide, kSide);
      for (int y = 0; y < kSide; ++y) std::copy_n(px.data() + y * kSide, kSide, v.row(y));
      // Fills the screen, then draws g stretched and turned. Both draws scale with the filter, so
      // both go through the premultiplied copy when one exists.
      auto draw = [](int32_t graph) {
        fillScreen(0xFF204060u);
        kitDrawGraphStretched(-1, 0, 15, 12, graph, 1);
        kitDrawGraphRotated(8.0, 6.0, 0.9, 0.5, graph, 1);
        return screen();
      };
      // The first draw makes the copy that the write must then bring up to date.
      draw(g);
      ASSERT_TRUE(hasCopy(g));
      w.write(g);
      const std::vector<uint32_t> now = pixelsOf(g);
      ASSERT_NE(now, px) << "the write changed nothing, so proves nothing";
      // The written graph must draw exactly like a new graph of the same pixels, which starts with
      // no copy at all.
      const std::vector<uint32_t> shown = draw(g);
      EXPECT_EQ(shown, draw(image(kSide, kSide, now)));
      kitReleaseHandle(g);
    }
  kitDeleteAllGraphs();
}

TEST_F(PremultipliedTest, GoesWithTheStore) {
  const int32_t g = image(kSide, kSide, softPixels(rng_, kSide, kSide));
  // part is derived from g and shares g's store.
  const int32_t part = kitDeriveGraph(2, 2, 8, 8, g);
  kitSetDrawFilter(1);
  kitDrawGraphStretched(0, 0, 15, 11, part, 1);
  // The copy belongs to the shared store, so drawing part gives g a copy too.
  ASSERT_TRUE(hasCopy(g)) << "a derived graph's draw makes its store's copy";
  // A weak pointer watches the store without keeping it alive.
  const std::weak_ptr<KitPixels> store = kitGraphOf(g)->pixels;
  // Releasing g returns 0, but the store survives because part still holds it.
  EXPECT_EQ(kitReleaseHandle(g), 0);
  EXPECT_FALSE(store.expired()) << "the derived graph still views it";
  EXPECT_TRUE(hasCopy(part));
  EXPECT_EQ(kitReleaseHandle(part), 0);
  // Once the last graph on the store is released, the store goes, and its copy with it.
  EXPECT_TRUE(store.expired());
}

// The copy's pixels: each colour channel times alpha / 255, rounded.
TEST_F(PremultipliedTest, CopyHoldsColourTimesAlphaRounded) {
  // Eight alphas times six channel values gives 48 pixels. Red is c, green is 255 - c and blue is
  // c / 2, so all three channels vary.
  std::vector<uint32_t> px;
  for (uint32_t a : {0u, 1u, 2u, 127u, 128u, 129u, 254u, 255u})
    for (uint32_t c : {0u, 1u, 127u, 128u, 254u, 255u}) px.push_back((a << 24) | (c << 16) | ((255 - c) << 8) | (c / 2));
  px.push_back(0x7F80FF01u);  // past the last whole group: the scalar form too
  for (bool avx2 : {true, false}) {
    // Both AVX2 and non-AVX2 drawing must give the same rounded values.
    kitSetAvx2Drawing(avx2);
    std::vector<uint32_t> out(px.size());
    kitPremultiplyPixels(px.data(), out.data(), px.size());
    for (size_t i = 0; i < px.size(); ++i) {
      const uint32_t a = px[i] >> 24;
      uint32_t want = a << 24;
      // Alpha is kept, and each colour channel becomes lround(c * a / 255). For example, c 1 at a
      // 127 gives 0.498, which rounds to 0; at a 128 it gives 0.502, which rounds to 1; and c 255
      // at a 128 gives 128.
      for (int shift = 0; shift <= 16; shift += 8)
        want |= static_cast<uint32_t>(std::lround(((px[i] >> shift) & 255u) * a / 255.0)) << shift;
      EXPECT_EQ(out[i], want) << std::hex << px[i] << (avx2 ? " with AVX2" : " without AVX2");
    }
  }
}

// A scaled bilinear draw of soft pixels against the exact formula of the
// README in double precision, every mode with a premultiplied form, with
// and without brightness: within 3 levels per channel, the AVX2 and SSE2
// forms alike.
TEST_F(PremultipliedTest, BilinearStaysWithinTheRuleOfTheExactFormula) {
  constexpr int W = 120, H = 90, SW = 37, SH = 23;
  kitSetScreenMode(W, H, 32, 60);
  const std::vector<uint32_t> px = softPixels(rng_, SW, SH);
  const int32_t g = image(SW, SH, px);
  // A random opaque starting screen, copied in before every draw so both forms blend onto
  // identical pixels.
  std::vector<uint32_t> start(W * H);
  for (uint32_t& p : start) p = 0xFF000000u | (rng_() & 0xFFFFFFu);
  kitSetDrawFilter(1);
  // A fractional destination that starts left of the screen and ends past its right edge, so
  // clipping and sub-pixel offsets are exercised.
  const double x1 = -7.25, y1 = 3.5, x2 = 127.75, y2 = 81.0;
  const int bright[3] = {255, 190, 90};  // red, green, blue
  for (int mode : {0, 1, 2, 3, 10, 11})
    for (int param : {255, 190, 60})
      for (bool withBright : {false, true}) {
        SCOPED_TRACE(::testing::Message() << "mode " << mode << ", param " << param << ", bright " << withBright);
        kitSetBlendMode(mode, param);
        if (withBright) kitSetDrawBrightness(bright[0], bright[1], bright[2]);
        else kitSetDrawBrightness(255, 255, 255);
        // results[0] is drawn without AVX2 and results[1] with it.
        std::vector<uint32_t> results[2];
        for (bool avx2 : {true, false}) {
          kitSetAvx2Drawing(avx2);
          KitView v;
          ASSERT_TRUE(kitGraphView(-2, v));
          std::copy(start.begin(), start.end(), v.base);
          kitDrawGraphStretched(x1, y1, x2, y2, g, 1);
          results[avx2] = pixelsOf(-2);
        }
        // The two forms must agree bit for bit, so checking one of them against the exact formula
        // covers both.
        ASSERT_TRUE(results[0] == results[1]) << "AVX2 and SSE2 forms differ";
        ExactBlend blend{mode, param, {255, 255, 255}};
        // The brightness is copied in reverse, so blend.bright holds 90, 190, 255, the opposite
        // order of the red, green, blue array above.
        if (withBright) std::copy(std::rbegin(bright), std::rend(bright), blend.bright);
        int worst = 0;
        for (int y = 0; y < H; ++y)
          for (int x = 0; x < W; ++x) {
            const double xc = x + 0.5, yc = y + 0.5;
            // Only pixels whose centre falls inside the half-open destination rectangle are
            // checked.
            if (yc < y1 || yc >= y2 || xc < x1 || xc >= x2) continue;
            // Maps the pixel centre into source space, with -0.5 so that u = 0 is the centre of
            // source pixel 0. For x = 0, (0.5 + 7.25) * 37 / 135 - 0.5 ≈ 1.62.
            const double u = (xc - x1) * SW / (x2 - x1) - 0.5, v = (yc - y1) * SH / (y2 - y1) - 0.5;
            worst = std::max(worst, levelsFrom(results[1][y * W + x],
                                               exactBilinearOver(px, SW, SH, u, v, start[y * W + x], blend)));
          }
        // The largest levelsFrom over all checked pixels must stay within 3.
        EXPECT_LE(worst, 3);
      }
}

// The vector forms of the premultiplied kernels against their scalar form
// (spans of one pixel without AVX2), bit for bit, with AVX2 and without,
// over spans ending at every phase of the eights and fours.
TEST_F(PremultipliedTest, VectorKernelsMatchTheScalarForm) {
  // 61 pixels, so span lengths can end at every phase of groups of eight and four.
  constexpr int n = 61;
  std::vector<uint32_t> source = softPixels(rng_, n, 1), target(n);
  // The source is premultiplied in place, since these span ops take premultiplied pixels.
  kitPremultiplyPixels(source.data(), source.data(), source.size());
  for (uint32_t& p : target) p = 0xFF000000u | (rng_() & 0xFFFFFFu);
  KitView screenView;
  ASSERT_TRUE(kitGraphView(-2, screenView));
  // Prepares the span op for the screen under the current blend mode and brightness. A null op is
  // recorded as a failure and yields an empty op.
  auto prepared = [&](bool avx2) {
    kitSetAvx2Drawing(avx2);
    const KitSpanOp* op = kitPreparePremultipliedSpan(screenView);
    EXPECT_NE(op, nullptr);
    return op ? *op : KitSpanOp{};
  };
  for (int mode : {0, 1, 2, 3, 10, 11})
    for (int param : {255, 254, 128, 7})
      for (bool bright : {false, true}) {
        kitSetBlendMode(mode, param);
        // Brightness changes red and blue only, leaving green at 255.
        kitSetDrawBrightness(bright ? 240 : 255, 255, bright ? 13 : 255);
        const KitSpanOp scalar = prepared(false);
        ASSERT_NE(scalar.plain, nullptr);
        std::vector<uint32_t> one = target;
        // The reference result: the scalar op applied one pixel per call.
        for (int i = 0; i < n; ++i) scalar.plain(one.data() + i, source.data() + i, 1, nullptr, scalar);
        // The blend must change the target, or matching it would prove nothing.
        EXPECT_NE(one, target);
        for (bool avx2 : {true, false}) {
          const KitSpanOp op = prepared(avx2);
          ASSERT_NE(op.plain, nullptr);
          for (int length : {n, 1, 3, 4, 7, 8, 9, 12, 15, 16, 17, 30}) {
            SCOPED_TRACE(::testing::Message() << "mode " << mode << ", param " << param << ", bright " << bright
                                              << ", AVX2 " << avx2 << ", length " << length);
            // Pixels past the span stay as they were.
            std::vector<uint32_t> wide = target, want = target;
            // Only the first length pixels take the scalar result, and the rest of the row must
            // stay as the target was.
            std::copy_n(one.begin(), length, want.begin());
            op.plain(wide.data(), source.data(), length, nullptr, op);
            EXPECT_EQ(wide, want);
          }
        }
        // A batch of rows in one call (turned rows are blended so), each
        // anywhere on the target and of any length.
        SCOPED_TRACE(::testing::Message() << "a batch: mode " << mode << ", param " << param << ", bright " << bright);
        constexpr int kRows = 4;
        std::vector<uint32_t> grid(kRows * n);
        for (uint32_t& p : grid) p = 0xFF000000u | (rng_() & 0xFFFFFFu);
        std::vector<uint32_t> want = grid;
        const KitRowSpan spans[] = {{source.data(), 0, 2, n},
                                    {source.data() + 5, 3, 0, 17},
                                    {source.data() + 1, 40, 3, 9},
                                    {source.data(), 7, 2, 1}};
        // The reference applies each span pixel by pixel with the scalar op, in array order, at
        // row r.y and column r.x.
        for (const KitRowSpan& r : spans)
          for (int i = 0; i < r.n; ++i) scalar.plain(want.data() + r.y * n + r.x + i, r.src + i, 1, nullptr, scalar);
        KitView gridView;
        gridView.base = grid.data();
        // Rows lie back to back, so pitch and width are both n.
        gridView.pitch = gridView.width = n;
        gridView.height = kRows;
        // The batch runs through the AVX2-prepared op and must match the one-pixel reference
        // exactly.
        kitBlendRows(prepared(true), gridView, spans, static_cast<int>(std::size(spans)));
        EXPECT_EQ(grid, want);
      }
  // Mode 4 has no premultiplied form, so preparing a premultiplied span must return null.
  kitSetAvx2Drawing(true);
  kitSetBlendMode(4, 255);
  EXPECT_EQ(kitPreparePremultipliedSpan(screenView), nullptr) << "multiply needs the straight colour";
}

}  // namespace
