// The vector kernels, the in-graph sampling runs and the row split across
// threads must give the very pixels of the plain scalar drawing (scaled and
// turned bilinear draws: within the README's rule). Each case draws random
// images onto a random target from the same start, once in reference mode
// and then fast, with AVX2 and without, and compares the results.

#include <cmath>
#include <functional>
#include <random>

#include "exact_bilinear.h"
#include "graphics_fixture.h"
#include "platform/blend.h"
#include "platform/raster.h"
#include "platform/upright_bilinear.h"

namespace {

constexpr int kBigW = 300;  // large enough for the split across threads
constexpr int kBigH = 230;
constexpr int kBilinearTolerance = 3;  // levels per channel, README.md

// Alpha values weighted to the cases kernels treat specially.
uint32_t randomPixel(std::mt19937& rng, bool withAlpha) {
  static const uint32_t alphas[] = {0, 255, 1, 254, 128};
  uint32_t rgb = rng() & 0xFFFFFFu;
  if (!withAlpha) return 0xFF000000u | rgb;
  uint32_t pick = rng() % 8;
  uint32_t a = pick < 5 ? alphas[pick] : rng() & 255u;
  return (a << 24) | rgb;
}

// Runs of transparent and opaque pixels as sprites have, plus noise.
int32_t randomGraph(std::mt19937& rng, int w, int h, bool withAlpha) {
  std::vector<uint32_t> px(static_cast<size_t>(w) * h);
  for (size_t i = 0; i < px.size();) {
    size_t run = 1 + rng() % 9;
    uint32_t kind = rng() % 4;
    for (; run > 0 && i < px.size(); --run, ++i) {
      uint32_t p = randomPixel(rng, withAlpha);
      if (withAlpha && kind == 0) p &= 0xFFFFFFu;
      if (kind == 1) p |= 0xFF000000u;
      px[i] = p;
    }
  }
  return kitCreateGraphFromPixels(px.data(), w, h, withAlpha);
}

// Soft alpha everywhere (no pixel opaque), with a fully transparent block,
// so every bilinear sample is weighted by alpha and some weigh nothing.
int32_t softGraph(std::mt19937& rng, int w, int h) {
  std::vector<uint32_t> px(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool clear = x >= w / 3 && x < w / 2 && y >= h / 3 && y < h / 2;
      px[static_cast<size_t>(y) * w + x] = ((clear ? 0u : rng() % 255u) << 24) | (rng() & 0xFFFFFFu);
    }
  return kitCreateGraphFromPixels(px.data(), w, h, true);
}

// Long runs as sprites have, ending at every phase of the wide kernels'
// groups: whole groups fully transparent, opaque or translucent.
int32_t spriteGraph(std::mt19937& rng, int w, int h) {
  std::vector<uint32_t> px(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int kind = (x + 5 * y) / 37 % 4;
      const uint32_t alpha = kind == 0 ? 0u : kind == 1 ? 255u : kind == 2 ? 1 + rng() % 254 : rng() & 255u;
      px[static_cast<size_t>(y) * w + x] = (alpha << 24) | (rng() & 0xFFFFFFu);
    }
  return kitCreateGraphFromPixels(px.data(), w, h, true);
}

void setPixels(int32_t graph, const std::vector<uint32_t>& px) {
  KitView v;
  ASSERT_TRUE(kitGraphView(graph, v));
  for (int y = 0; y < v.height; ++y) std::copy_n(px.data() + static_cast<size_t>(y) * v.width, v.width, v.row(y));
}

class FastPathTest : public GraphicsTest {
 protected:
  void TearDown() override {
    kitSetReferenceDrawing(false);
    kitSetAvx2Drawing(true);
    kitSetAvx512Drawing(true);
    kitSetDrawThreads(0);
    GraphicsTest::TearDown();
  }

  // A big back buffer (or a drawable graph with alpha on it) full of noise.
  int32_t bigTarget(bool alphaTarget) {
    kitSetScreenMode(kBigW, kBigH, 32, 60);
    int32_t target = -2;
    if (alphaTarget) {
      target = kitMakeDrawableGraph(kBigW, kBigH, 1);
      EXPECT_EQ(kitSetDrawTarget(target), 0);
    }
    KitView v;
    EXPECT_TRUE(kitGraphView(target, v));
    for (int y = 0; y < v.height; ++y)
      for (int x = 0; x < v.width; ++x) v.row(y)[x] = randomPixel(rng_, alphaTarget);
    return target;
  }

  void randomMask() {
    ASSERT_EQ(kitCreateMaskScreen(), 0);
    for (int y = 0; y < kBigH; ++y) {
      int width = 0;
      // The buffer belongs to the mask screen; the test scribbles on it
      // directly for noise no mask image would give.
      uint8_t* row = const_cast<uint8_t*>(kitMaskScreenRow(y, width));
      for (int x = 0; x < width; ++x) row[x] = static_cast<uint8_t>(x % 7 == 0 ? 0 : x % 5 == 0 ? 255 : rng_());
    }
  }

  struct Form {
    const char* name;
    bool avx2, avx512;
  };

  std::vector<uint32_t> drawnBy(int32_t target, const std::vector<uint32_t>& start, const std::function<void()>& draw,
                                bool reference, const Form& form) {
    setPixels(target, start);
    kitSetReferenceDrawing(reference);
    kitSetAvx2Drawing(form.avx2);
    kitSetAvx512Drawing(form.avx512);
    draw();
    kitSetReferenceDrawing(false);
    kitSetAvx2Drawing(true);
    kitSetAvx512Drawing(true);
    return pixelsOf(target);
  }

  // The fast forms, with the processor's widest kernels, again with
  // AVX-512 switched off and again with AVX2 off too: they do the same
  // maths, so equal to the bit. What they drew.
  std::vector<uint32_t> drawnFast(int32_t target, const std::vector<uint32_t>& start,
                                  const std::function<void()>& draw) {
    const std::vector<uint32_t> wide = drawnBy(target, start, draw, false, Form{"widest", true, true});
    for (const Form& form : {Form{"AVX2", true, false}, Form{"SSE2", false, false}})
      EXPECT_TRUE(drawnBy(target, start, draw, false, form) == wide) << form.name << " and the widest forms differ";
    return wide;
  }

  // The fast forms against the scalar reference: equal to the bit, or
  // within tolerance levels per channel where the README allows it.
  void expectSameAsReference(int32_t target, const std::function<void()>& draw, int tolerance = 0) {
    const std::vector<uint32_t> start = pixelsOf(target);
    const std::vector<uint32_t> want = drawnBy(target, start, draw, true, Form{"widest", true, true});
    EXPECT_NE(want, start) << "the draw changed nothing, so proves nothing";
    const std::vector<uint32_t> got = drawnFast(target, start, draw);
    ASSERT_EQ(want.size(), got.size());
    for (size_t i = 0; i < want.size(); ++i)
      if (tolerance == 0 ? want[i] != got[i]
                         : !nearColour(got[i], want[i], tolerance) || (got[i] >> 24) != (want[i] >> 24)) {
        ADD_FAILURE() << "first difference at (" << i % kBigW << ", " << i / kBigW << "): got " << std::hex
                      << got[i] << ", want " << want[i];
        return;
      }
  }

  // The fast forms of an upright bilinear draw of source over the opaque
  // back buffer, placing the graph's corners (0, 0) and (w, h) at (x1, y1)
  // and (x2, y2), against the exact formula: within the bilinear rule at
  // the sampler's position, which steps in 16.16 and weighs in 256ths of a
  // pixel, so lies within a 256th of a pixel of the true one; pixels outside
  // untouched, and those whose centre lies on the edge left to the span.
  void expectWithinExact(int32_t target, int32_t source, const std::function<void()>& draw, const double (&at)[4],
                         const ExactBlend& blend) {
    const std::vector<uint32_t> start = pixelsOf(target), px = pixelsOf(source);
    int w = 0, h = 0;
    ASSERT_EQ(kitGetGraphSize(source, &w, &h), 0);
    const std::vector<uint32_t> got = drawnFast(target, start, draw);
    EXPECT_NE(got, start) << "the draw changed nothing, so proves nothing";
    auto inside = [](double c, double a, double b) {
      const double lo = std::min(a, b), hi = std::max(a, b);
      return std::fabs(c - lo) < 1e-3 || std::fabs(c - hi) < 1e-3 ? 0 : c > lo && c < hi ? 1 : -1;
    };
    for (int y = 0; y < kBigH; ++y)
      for (int x = 0; x < kBigW; ++x) {
        const double xc = x + 0.5, yc = y + 0.5;
        const int across = inside(xc, at[0], at[2]), down = inside(yc, at[1], at[3]);
        const size_t i = static_cast<size_t>(y) * kBigW + x;
        if (across == 0 || down == 0) continue;
        if (across < 0 || down < 0) {
          ASSERT_EQ(got[i], start[i]) << "drawn outside at (" << x << ", " << y << ")";
          continue;
        }
        const double u = (xc - at[0]) * w / (at[2] - at[0]) - 0.5, v = (yc - at[1]) * h / (at[3] - at[1]) - 0.5;
        int nearest = 256;
        for (int du = -1; du <= 1; ++du)
          for (int dv = -1; dv <= 1; ++dv) {
            const double su = (std::floor(u * 256) + du) / 256, sv = (std::floor(v * 256) + dv) / 256;
            nearest = std::min(nearest, levelsFrom(got[i], exactBilinearOver(px, w, h, su, sv, start[i], blend)));
          }
        ASSERT_LE(nearest, kBilinearTolerance) << "at (" << x << ", " << y << "): got " << std::hex << got[i];
        ASSERT_EQ(got[i] >> 24, start[i] >> 24);
      }
  }

  // Where a target pixel's centre falls in the graph, for the exact check
  // of a turned or tiled draw: -1 outside the draw, 0 on its edge (left to
  // the coverage rule), 1 inside; with the position, before the half pixel.
  struct CentreInGraph {
    int where;
    double gx, gy;
  };

  // Each pixel whose centre lies inside the draw is held to the exact
  // formula at the source position its centre maps back to. The vector
  // forms step that position in fixed point across a row, so it may stray
  // by a 256th of a pixel or two. Pixels outside must be untouched. Tiled
  // draws take the neighbours round the graph's edges.
  void expectMappedWithinExact(int32_t target, int32_t source, const std::function<void()>& draw,
                               const std::function<CentreInGraph(double, double)>& centreOf, bool tiled,
                               const ExactBlend& blend) {
    const std::vector<uint32_t> start = pixelsOf(target), px = pixelsOf(source);
    int w = 0, h = 0;
    ASSERT_EQ(kitGetGraphSize(source, &w, &h), 0);
    const std::vector<uint32_t> got = drawnFast(target, start, draw);
    EXPECT_NE(got, start) << "the draw changed nothing, so proves nothing";
    for (int ty = 0; ty < kBigH; ++ty)
      for (int tx = 0; tx < kBigW; ++tx) {
        const CentreInGraph c = centreOf(tx + 0.5, ty + 0.5);
        const size_t i = static_cast<size_t>(ty) * kBigW + tx;
        if (c.where < 0) {
          ASSERT_EQ(got[i], start[i]) << "drawn outside at (" << tx << ", " << ty << ")";
          continue;
        }
        if (c.where == 0) continue;
        int nearest = 256;
        for (int du = -2; du <= 2 && nearest > kBilinearTolerance; ++du)
          for (int dv = -2; dv <= 2; ++dv) {
            const double su = c.gx - 0.5 + du / 256.0, sv = c.gy - 0.5 + dv / 256.0;
            nearest =
                std::min(nearest, levelsFrom(got[i], exactBilinearOver(px, w, h, su, sv, start[i], blend, tiled)));
          }
        ASSERT_LE(nearest, kBilinearTolerance) << "at (" << tx << ", " << ty << "): got " << std::hex << got[i];
        ASSERT_EQ(got[i] >> 24, start[i] >> 24);
      }
  }

  // A draw turned about (x, y) by `angle`, the graph's centre placed there
  // and scaled by `rate`.
  void expectTurnedWithinExact(int32_t target, int32_t source, double x, double y, double rate, double angle,
                               const ExactBlend& blend) {
    int w = 0, h = 0;
    ASSERT_EQ(kitGetGraphSize(source, &w, &h), 0);
    const double c = std::cos(angle), s = std::sin(angle);
    constexpr double kEdge = 0.01;
    expectMappedWithinExact(
        target, source, [&] { kitDrawGraphRotated(x, y, rate, angle, source, 1); },
        [&](double tx, double ty) {
          const double gx = w / 2.0 + (c * (tx - x) + s * (ty - y)) / rate;
          const double gy = h / 2.0 + (-s * (tx - x) + c * (ty - y)) / rate;
          const bool outside = gx < -kEdge || gy < -kEdge || gx > w + kEdge || gy > h + kEdge;
          const bool inside = gx > kEdge && gy > kEdge && gx < w - kEdge && gy < h - kEdge;
          return CentreInGraph{outside ? -1 : inside ? 1 : 0, gx, gy};
        },
        false, blend);
  }

  // A tiled draw over the rectangle [x1, x2) x [y1, y2).
  void expectTiledWithinExact(int32_t target, int32_t source, int x1, int y1, int x2, int y2, double originX,
                              double originY, double rate, double angle, const ExactBlend& blend) {
    const double c = std::cos(angle), s = std::sin(angle);
    expectMappedWithinExact(
        target, source, [&] { kitDrawGraphTiled(x1, y1, x2, y2, originX, originY, rate, angle, source, 1); },
        [&](double tx, double ty) {
          const double dx = tx - x1, dy = ty - y1;
          const bool inside = tx > x1 && tx < x2 && ty > y1 && ty < y2;
          return CentreInGraph{inside ? 1 : -1, (c * dx + s * dy) / rate - originX, (-s * dx + c * dy) / rate - originY};
        },
        true, blend);
  }

  // `check` for each of three sources with partial alpha in each of
  // `modes` (at parameter 170), with and without brightness, each case
  // drawn over the same noise.
  void forPremultipliedCases(int32_t target, std::initializer_list<int> modes,
                             const std::function<void(int32_t source, const ExactBlend& blend)>& check) {
    const int32_t sources[] = {randomGraph(rng_, 97, 61, true), softGraph(rng_, 83, 57),
                               randomGraph(rng_, 6, 5, true)};
    const std::vector<uint32_t> noise = pixelsOf(target);
    kitSetDrawFilter(1);
    for (int mode : modes)
      for (bool bright : {false, true})
        for (int32_t source : sources) {
          SCOPED_TRACE(::testing::Message() << "mode " << mode << ", bright " << bright << ", source " << source);
          kitSetBlendMode(mode, 170);
          kitSetDrawBrightness(255, bright ? 120 : 255, bright ? 230 : 255);
          setPixels(target, noise);
          check(source, ExactBlend{mode, 170, {bright ? 230 : 255, bright ? 120 : 255, 255}});
        }
    kitSetDrawBrightness(255, 255, 255);
  }

  std::mt19937 rng_{20240611};
};

struct KernelCase {
  int mode;
  int param;
  bool bright;
  bool mask;
  bool transparent;
  bool alphaTarget;
};

class BlendKernelTest : public FastPathTest, public ::testing::WithParamInterface<KernelCase> {};

TEST_P(BlendKernelTest, MatchesTheScalarKernel) {
  const KernelCase c = GetParam();
  kitSetDrawThreads(3);
  int32_t target = bigTarget(c.alphaTarget);
  int32_t graph = randomGraph(rng_, 257, 181, true);  // odd widths leave scalar tails
  int32_t sprite = spriteGraph(rng_, 291, 40);
  if (c.mask) randomMask();
  kitSetBlendMode(c.mode, c.param);
  if (c.bright) kitSetDrawBrightness(200, 255, 37);
  expectSameAsReference(target, [&] {
    kitDrawGraph(-3, 5, graph, c.transparent);
    kitDrawGraphRect(40, -7, 3, 2, 61, 90, graph, c.transparent, 1, 0);
    kitDrawGraph(1, 185, sprite, c.transparent);
    // Chips narrower than the wide kernels' groups, some with tails, from
    // scattered and from sprite-like sources (runs of clear, opaque and
    // partial pixels); one reaches past the right edge.
    int x = 2;
    for (int w : {8, 16, 24, 5, 12, 31, 8}) {
      kitDrawGraphRect(x, 150, 7, 11, w, 9, graph, c.transparent, 0, 0);
      kitDrawGraphRect(x, 162, 30 + 3 * w, 5, w, 20, sprite, c.transparent, 0, 0);
      x += w + 13;
    }
    kitDrawGraphRect(kBigW - 10, 130, 40, 3, 16, 16, sprite, c.transparent, 0, 0);
  });
}

std::vector<KernelCase> kernelCases() {
  std::vector<KernelCase> out;
  for (int mode : {0, 1, 2, 3, 4, 10, 11})
    for (int param : {255, 200, 30})
      for (int k = 0; k < 16; ++k) out.push_back({mode, param, (k & 1) != 0, (k & 2) != 0, (k & 4) != 0, (k & 8) != 0});
  return out;
}

INSTANTIATE_TEST_SUITE_P(AllKernels, BlendKernelTest, ::testing::ValuesIn(kernelCases()));

// Chips and sprites drawn at once on one thread, not recorded: widths of
// whole eights go straight to the widest kernel that serves them, other
// widths through the rectangle form, under every mode.
TEST_F(FastPathTest, ChipsDrawnAtOnceMatchTheScalarKernel) {
  kitSetDrawThreads(1);
  const int32_t target = bigTarget(false);
  const int32_t graph = randomGraph(rng_, 257, 181, true);
  const int32_t sprite = spriteGraph(rng_, 291, 40);
  for (int mode : {0, 1, 2, 3, 4, 10, 11})
    for (int param : {255, 200})
      for (bool bright : {false, true}) {
        SCOPED_TRACE(::testing::Message() << "mode " << mode << ", parameter " << param << ", bright " << bright);
        kitSetBlendMode(mode, param);
        kitSetDrawBrightness(bright ? 200 : 255, 255, bright ? 37 : 255);
        expectSameAsReference(target, [&] {
          int x = 1;
          for (int w : {8, 16, 24, 32, 40, 64, 48, 7, 33}) {
            kitDrawGraphRect(x, 3, 5, 9, w, 16, graph, 1, 0, 0);
            kitDrawGraphRect(x, 40, 20 + w, 3, w, 32, sprite, 1, 0, 0);
            kitDrawGraphRect(x, 80, 11, 30, w, 8, graph, 0, 0, 0);
            x += w + 3;
          }
        });
      }
  kitSetBlendMode(0, 255);
  kitSetDrawBrightness(255, 255, 255);
}

// Rows of every odd width up to 70 end at every lane of the widest
// kernels' vectors and groups (their last pixels under a mask): each row of
// the source holds one alpha throughout (0, 1, 128, 254, 255, so the
// kernels' skips and copies are taken), the last mixes them. Unscaled
// draws at once and stretched draws of premultiplied copies, under every
// mode, opacity and brightness.
int32_t alphaRowsGraph(std::mt19937& rng) {
  static const uint32_t alphas[] = {0, 1, 128, 254, 255};
  constexpr int kW = 70, kH = 6;
  std::vector<uint32_t> px(static_cast<size_t>(kW) * kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      px[static_cast<size_t>(y) * kW + x] = (alphas[y < 5 ? y : (x * 3 + x / 5) % 5] << 24) | (rng() & 0xFFFFFFu);
  return kitCreateGraphFromPixels(px.data(), kW, kH, true);
}

// Each odd width once, side by side down the target.
void forOddWidths(const std::function<void(int x, int y, int w)>& draw) {
  int x = 1, y = 1;
  for (int w = 1; w < 70; w += 2) {
    if (x + w > kBigW - 1) {
      x = 1;
      y += 8;
    }
    draw(x, y, w);
    x += w + 1;
  }
}

TEST_F(FastPathTest, RowsOfEveryWidthMatchTheScalarKernel) {
  kitSetDrawThreads(1);
  const int32_t target = bigTarget(false);
  const int32_t source = alphaRowsGraph(rng_);
  // Each case over the same noise: multiplying again and again would
  // darken the target to black, where a draw changes nothing.
  const std::vector<uint32_t> noise = pixelsOf(target);
  for (int mode : {0, 1, 2, 3, 4, 10, 11})
    for (int param : {255, 254, 128, 30})
      for (bool bright : {false, true})
        for (int transparent : {1, 0}) {
          SCOPED_TRACE(::testing::Message() << "mode " << mode << ", parameter " << param << ", bright " << bright
                                            << ", transparent " << transparent);
          setPixels(target, noise);
          kitSetBlendMode(mode, param);
          kitSetDrawBrightness(bright ? 200 : 255, 255, bright ? 37 : 255);
          expectSameAsReference(target, [&] {
            forOddWidths([&](int x, int y, int w) { kitDrawGraphRect(x, y, 70 - w, 0, w, 6, source, transparent, 0, 0); });
          });
        }
  kitSetBlendMode(0, 255);
  kitSetDrawBrightness(255, 255, 255);
}

// The premultiplied blend has no form in reference drawing (which weighs
// by alpha, README.md): the forms are held to each other to the bit, the
// SSE2 one finishing each row by the scalar blend (all of the narrowest
// rows), and their rows stay where the draw put them.
TEST_F(FastPathTest, PremultipliedRowsOfEveryWidthMatchTheScalarBlend) {
  kitSetDrawThreads(1);
  const int32_t target = bigTarget(false);
  const int32_t source = alphaRowsGraph(rng_);
  const std::vector<uint32_t> noise = pixelsOf(target);
  kitSetDrawFilter(1);
  for (int mode : {0, 1, 2, 3, 10, 11})
    for (int param : {255, 254, 128, 30})
      for (bool bright : {false, true}) {
        SCOPED_TRACE(::testing::Message() << "mode " << mode << ", parameter " << param << ", bright " << bright);
        kitSetBlendMode(mode, param);
        kitSetDrawBrightness(bright ? 200 : 255, 255, bright ? 37 : 255);
        const std::vector<uint32_t> got = drawnFast(target, noise, [&] {
          forOddWidths([&](int x, int y, int w) { kitDrawGraphStretched(x, y, x + w, y + 7, source, 1); });
        });
        EXPECT_NE(got, noise) << "the draws changed nothing, so prove nothing";
        for (int y = 0; y < kBigH; ++y)
          for (int x = 0; x < kBigW; ++x) {
            bool inside = false;
            forOddWidths([&](int dx, int dy, int w) { inside = inside || (x >= dx && x < dx + w && y >= dy && y < dy + 7); });
            const size_t i = static_cast<size_t>(y) * kBigW + x;
            if (!inside) {
              ASSERT_EQ(got[i], noise[i]) << "drawn outside at (" << x << ", " << y << ")";
            }
          }
      }
  kitSetDrawFilter(0);
  kitSetBlendMode(0, 255);
  kitSetDrawBrightness(255, 255, 255);
}

// Upright scaled draws of premultiplied copies, blended a block of rows at
// a time by the rectangle kernels: the widest forms against the AVX2 and
// SSE2 ones (their rows blended one by one) to the bit, at random places,
// sizes and mirrorings that clip the draw at each edge and corner of the
// target or not at all, odd widths among them, under every mode with a
// premultiplied form, opacity and brightness.
TEST_F(FastPathTest, UprightPremultipliedBlocksMatchRowByRow) {
  kitSetDrawThreads(1);
  const int32_t target = bigTarget(false);
  const int32_t sources[] = {randomGraph(rng_, 53, 37, true), softGraph(rng_, 83, 57)};
  const std::vector<uint32_t> noise = pixelsOf(target);
  // Where each edge of a draw lands: off the target before it, across the
  // edge, inside.
  auto edge = [&](int side, bool low, bool clipped) {
    const double inside = low ? 5 + rng_() % 40 : side - 5 - rng_() % 40;
    if (!clipped) return inside;
    return low ? -double(1 + rng_() % 30) - 0.25 : side + double(rng_() % 30) + 0.75;
  };
  kitSetDrawFilter(1);
  for (int clip = 0; clip < 9; ++clip)  // none, each edge, each corner
    for (int mode : {0, 1, 2, 3, 10, 11})
      for (int param : {255, 128})
        for (bool bright : {false, true}) {
          const bool left = clip == 1 || clip == 5 || clip == 8, right = clip == 2 || clip == 6 || clip == 7;
          const bool top = clip == 3 || clip == 5 || clip == 6, bottom = clip == 4 || clip == 7 || clip == 8;
          double x1 = edge(kBigW, true, left), x2 = edge(kBigW, false, right);
          double y1 = edge(kBigH, true, top), y2 = edge(kBigH, false, bottom);
          // Some narrow draws of odd widths inside the target.
          if (clip == 0 && param == 128) x2 = x1 + 1 + 2 * (rng_() % 20);
          if (rng_() % 3 == 0) std::swap(x1, x2);
          if (rng_() % 3 == 0) std::swap(y1, y2);
          const int32_t source = sources[rng_() % 2];
          SCOPED_TRACE(::testing::Message() << "clip " << clip << ", mode " << mode << ", param " << param
                                            << ", bright " << bright << ", from (" << x1 << ", " << y1 << ") to ("
                                            << x2 << ", " << y2 << ")");
          kitSetBlendMode(mode, param);
          kitSetDrawBrightness(bright ? 200 : 255, 255, bright ? 37 : 255);
          const std::vector<uint32_t> got =
              drawnFast(target, noise, [&] { kitDrawGraphStretched(x1, y1, x2, y2, source, 1); });
          EXPECT_NE(got, noise) << "the draw changed nothing, so proves nothing";
        }
  kitSetDrawFilter(0);
  kitSetBlendMode(0, 255);
  kitSetDrawBrightness(255, 255, 255);
}

// Rotations, stretches and quads whose rows run off the graph on either
// side, at exact quarter turns (steps of zero) and at angles and rates
// that put the edges of the in-graph run on every sub-pixel phase.
TEST_F(FastPathTest, TexturedDrawsMatchTheScalarSampling) {
  struct Draw {
    const char* name;
    std::function<void(int32_t)> draw;
  };
  std::vector<Draw> draws = {
      {"rotated", [](int32_t g) { kitDrawGraphRotated(150.3, 110.7, 1.37, 0.4, g, 1); }},
      {"rotated back", [](int32_t g) { kitDrawGraphRotated(140.0, 120.0, 2.0, -2.9, g, 1, 1, 0); }},
      {"quarter turn", [](int32_t g) { kitDrawGraphRotated(150, 115, 1.0, M_PI / 2, g, 1); }},
      {"half turn flipped", [](int32_t g) { kitDrawGraphRotated(151, 116, 1.0, M_PI, g, 1, 0, 1); }},
      {"shrunk", [](int32_t g) { kitDrawGraphRotated(100.5, 90.25, 0.75, 1.1, g, 0); }},
      {"xy form", [](int32_t g) { kitDrawGraphRotated(20, 30, 5, 7, 3.1, 0.7, 0.2, g, 1); }},
      {"stretched", [](int32_t g) { kitDrawGraphStretched(-20.25, 13.5, 317.75, 201.0, g, 1); }},
      {"mirrored", [](int32_t g) { kitDrawGraphStretched(280, 220, 3, 1, g, 1); }},
      {"quad", [](int32_t g) { kitDrawGraphQuad(10, 20, 290, 3, 250, 225, -30, 180, g, 1); }},
      {"tiled", [](int32_t g) { kitDrawGraphTiled(5, 7, 290, 220, 3.5, 1.25, 0.8, 0.3, g, 1); }},
  };
  kitSetDrawThreads(3);
  int32_t target = bigTarget(false);
  const int32_t sources[] = {randomGraph(rng_, 97, 61, true), randomGraph(rng_, 64, 64, false),
                             randomGraph(rng_, 1, 40, true), randomGraph(rng_, 2, 2, true),
                             softGraph(rng_, 83, 57)};
  // Each case from the same noise: multiplying again and again would
  // darken the target until no draw changed it.
  const std::vector<uint32_t> noise = pixelsOf(target);
  // Alpha blending samples sources with alpha premultiplied; multiply has
  // no such form and weighs the samples by alpha.
  for (int mode : {1, 4})
    for (int filter : {0, 1})
      for (int32_t source : sources)
        for (const Draw& d : draws) {
          SCOPED_TRACE(::testing::Message() << d.name << ", mode " << mode << ", filter " << filter << ", source "
                                            << source);
          kitSetDrawFilter(filter);
          kitSetBlendMode(mode, 190);
          setPixels(target, noise);
          // Nearest sampling is exact; bilinear within the README's rule.
          expectSameAsReference(target, [&] { d.draw(source); }, filter == 0 ? 0 : kBilinearTolerance);
        }
}

// The down pass of upright scaled rows gives the narrower forms' pixels at
// every width, the widest form's last columns under a mask included, and
// writes nothing past the row.
TEST_F(FastPathTest, BilinearDownMatchesTheNarrowerFormsAtEveryWidth) {
  constexpr int kMost = 50, kGuard = 4;
  std::vector<uint32_t> r0(kMost), r1(kMost);
  for (int i = 0; i < kMost; ++i) {
    r0[i] = static_cast<uint32_t>(rng_());
    r1[i] = i % 5 == 0 ? r0[i] : static_cast<uint32_t>(rng_());
  }
  for (uint32_t fv : {0u, 1u, 97u, 255u, 256u})
    for (int cols = 1; cols <= kMost; ++cols) {
      SCOPED_TRACE(::testing::Message() << cols << " columns, fraction " << fv);
      std::vector<uint32_t> got[2], opaque[2];
      for (int wide = 0; wide < 2; ++wide) {
        kitSetAvx512Drawing(wide == 1);
        got[wide].assign(cols + kGuard, 0x12345678u);
        opaque[wide].assign(cols + kGuard, 0x12345678u);
        kitBilinearDown(r0.data(), r1.data(), cols, fv, got[wide].data(), opaque[wide].data());
      }
      kitSetAvx512Drawing(true);
      EXPECT_EQ(got[1], got[0]);
      EXPECT_EQ(opaque[1], opaque[0]);
      for (int i = cols; i < cols + kGuard; ++i) ASSERT_EQ(got[1][i], 0x12345678u) << "written past the row";
    }
}

// Upright scaled draws take each sample's pair from rows interpolated down
// once: enlarged (every eight samples within eight columns), shrunk up to
// two to one (within eight per half group) and beyond (pairs one by one),
// mirrored, reaching past the graph's edges on every side, as narrow as
// one group and a sample more, in bands across threads, with alpha taken
// as it is and premultiplied, onto opaque and alpha targets and under the
// mask screen.
TEST_F(FastPathTest, UprightScaledDrawsMatchTheScalarSampling) {
  // Each draw places the graph's corners (0, 0) and (w, h) at x1, y1 and
  // x2, y2 of the placement.
  struct Draw {
    const char* name;
    std::function<void(int32_t, int)> draw;
    std::function<void(int, int, double (&)[4])> placed;
  };
  auto stretched = [](const char* name, double x1, double y1, double x2, double y2) {
    return Draw{name, [=](int32_t g, int t) { kitDrawGraphStretched(x1, y1, x2, y2, g, t); },
                [=](int, int, double(&at)[4]) { at[0] = x1, at[1] = y1, at[2] = x2, at[3] = y2; }};
  };
  std::vector<Draw> draws = {
      stretched("enlarged", 10.25, 5.5, 190.75, 150.0),
      stretched("enlarged seven times", -300.5, -200.0, 400.0, 230.0),
      stretched("shrunk to three fifths", 3.5, 2.0, 61.7, 39.1),
      stretched("shrunk to two fifths", 100.0, 50.0, 138.8, 74.4),
      stretched("shrunk to a tenth", 200.0, 100.0, 209.7, 126.0),
      stretched("mirrored", 290.0, 225.0, 220.0, 150.0),
      stretched("mirrored enlarged", 299.0, 0.0, 10.0, 229.0),
      stretched("one group wide", 7.5, 160.0, 15.5, 229.0),
      stretched("a sample past a group", 20.0, 160.0, 29.0, 200.0),
      stretched("past the left and top", -37.3, -11.6, 120.0, 90.0),
      stretched("past the right and bottom", 250.2, 190.9, 340.0, 260.0),
      {"rotated by nothing", [](int32_t g, int t) { kitDrawGraphRotated(150.3, 110.7, 2.37, 0.0, g, t); },
       [](int w, int h, double(&at)[4]) {
         at[0] = 150.3 - w * 2.37 / 2, at[1] = 110.7 - h * 2.37 / 2, at[2] = 150.3 + w * 2.37 / 2,
         at[3] = 110.7 + h * 2.37 / 2;
       }},
      {"flipped unturned", [](int32_t g, int t) { kitDrawGraphRotated(120.0, 100.0, 2.2, 0.0, g, t, 1, 1); },
       [](int w, int h, double(&at)[4]) {
         at[0] = 120.0 + w * 1.1, at[1] = 100.0 + h * 1.1, at[2] = 120.0 - w * 1.1, at[3] = 100.0 - h * 1.1;
       }},
      {"quad", [](int32_t g, int t) { kitDrawGraphQuad(30.5, 20.5, 250.5, 20.5, 250.5, 200.5, 30.5, 200.5, g, t); },
       [](int, int, double(&at)[4]) { at[0] = 30.5, at[1] = 20.5, at[2] = 250.5, at[3] = 200.5; }},
  };
  struct Setting {
    const char* name;
    int transparent;
    bool alphaTarget;
    bool mask;
  };
  const Setting settings[] = {{"alpha premultiplied", 1, false, false},
                              {"alpha ignored", 0, false, false},
                              {"onto alpha", 0, true, false},
                              {"under the mask", 0, false, true}};
  kitSetDrawThreads(3);
  kitSetDrawFilter(1);
  for (const Setting& setting : settings) {
    int32_t target = bigTarget(setting.alphaTarget);
    if (setting.mask) randomMask();
    const int32_t sources[] = {randomGraph(rng_, 97, 61, true), randomGraph(rng_, 64, 64, false),
                               randomGraph(rng_, 1, 40, true),  randomGraph(rng_, 40, 1, true),
                               randomGraph(rng_, 2, 2, true),   softGraph(rng_, 83, 57)};
    const std::vector<uint32_t> noise = pixelsOf(target);
    for (int32_t source : sources)
      for (const Draw& d : draws) {
        SCOPED_TRACE(::testing::Message() << setting.name << ", " << d.name << ", source " << source);
        kitSetBlendMode(1, 190);
        setPixels(target, noise);
        const std::function<void()> draw = [&] { d.draw(source, setting.transparent); };
        // The scalar reference truncates the alpha-weighted sample and its
        // weight and may itself lie past the rule from the exact formula
        // where partial alpha is drawn near full weight: premultiplied
        // draws are held to the exact formula instead.
        if (setting.transparent == 1) {
          int w = 0, h = 0;
          ASSERT_EQ(kitGetGraphSize(source, &w, &h), 0);
          double at[4];
          d.placed(w, h, at);
          expectWithinExact(target, source, draw, at, ExactBlend{1, 190});
        } else {
          expectSameAsReference(target, draw, kBilinearTolerance);
        }
      }
    if (setting.mask) kitDeleteMaskScreen();
    if (setting.alphaTarget) kitSetDrawTarget(-2);
    kitDeleteAllGraphs();
  }
}

// Bilinear draws of sources with alpha sample their premultiplied copies
// in every mode that has a form for them, with and without brightness.
TEST_F(FastPathTest, PremultipliedDrawsMatchTheScalarSampling) {
  const std::function<void(int32_t)> draws[] = {
      [](int32_t g) { kitDrawGraphRotated(150.3, 110.7, 1.37, 0.4, g, 1); },
      [](int32_t g) { kitDrawGraphStretched(280, 220, 3, 1, g, 1); },
      [](int32_t g) { kitDrawGraphTiled(5, 7, 290, 220, 3.5, 1.25, 0.8, 0.3, g, 1); },
  };
  kitSetDrawThreads(3);
  int32_t target = bigTarget(false);
  const int32_t sources[] = {randomGraph(rng_, 97, 61, true), softGraph(rng_, 83, 57)};
  kitSetDrawFilter(1);
  for (int mode : {0, 1, 2, 3, 10, 11})
    for (bool bright : {false, true})
      for (int32_t source : sources)
        for (size_t d = 0; d < std::size(draws); ++d) {
          SCOPED_TRACE(::testing::Message() << "mode " << mode << ", bright " << bright << ", source " << source
                                            << ", draw " << d);
          kitSetBlendMode(mode, 170);
          kitSetDrawBrightness(255, bright ? 120 : 255, bright ? 230 : 255);
          expectSameAsReference(target, [&] { draws[d](source); }, kBilinearTolerance);
        }
}

// Turned draws of sources with partial alpha, enlarged, shrunk and at
// several angles, in every blend mode that samples premultiplied, with and
// without brightness: within the bilinear rule of the exact formula.
TEST_F(FastPathTest, TurnedPremultipliedDrawsStayWithinTheExactRule) {
  kitSetDrawThreads(3);
  const int32_t target = bigTarget(false);
  struct Turn {
    double x, y, rate, angle;
  };
  const Turn turns[] = {{150.3, 110.7, 1.37, 0.4}, {140.0, 120.0, 0.75, -2.9}, {151.0, 116.0, 2.6, 1.1}};
  for (const Turn& t : turns) {
    SCOPED_TRACE(::testing::Message() << "angle " << t.angle);
    forPremultipliedCases(target, {0, 1, 2, 3, 10, 11}, [&](int32_t source, const ExactBlend& blend) {
      expectTurnedWithinExact(target, source, t.x, t.y, t.rate, t.angle, blend);
    });
  }
}

// Tiled draws likewise, their samples wrapping round the graph's edges:
// turned and scaled, upright at the graph's own size with the seams
// between pixels, and shrunk so that many tiles cross the rectangle.
TEST_F(FastPathTest, TiledPremultipliedDrawsStayWithinTheExactRule) {
  kitSetDrawThreads(3);
  const int32_t target = bigTarget(false);
  struct Tiling {
    int x1, y1, x2, y2;
    double originX, originY, rate, angle;
  };
  const Tiling tilings[] = {{5, 7, 290, 220, 3.5, 1.25, 0.8, 0.3},
                            {40, 30, 200, 180, 0.5, 0.5, 1.0, 0.0},
                            {0, 0, kBigW, kBigH, -10.5, 4.25, 1.9, -1.2}};
  for (const Tiling& t : tilings) {
    SCOPED_TRACE(::testing::Message() << "angle " << t.angle);
    forPremultipliedCases(target, {1, 2, 10}, [&](int32_t source, const ExactBlend& blend) {
      expectTiledWithinExact(target, source, t.x1, t.y1, t.x2, t.y2, t.originX, t.originY, t.rate, t.angle, blend);
    });
  }
}

// Turned bilinear rows of opaque sources clamp each sample's position
// into the graph and interpolate as the scalar form does, so every fast
// form gives its very pixels: rows running off the graph on either side,
// rows shorter than one group and ending at every phase of the groups,
// graphs of two pixels a side, and the right end of a graph too wide for
// the vector forms' 32-bit positions (its rows take the other path). Drawn
// as they are or by a weight, the samples are blended as they are made;
// with brightness, after.
TEST_F(FastPathTest, TurnedOpaqueSamplingIsExact) {
  kitSetDrawThreads(3);
  int32_t target = bigTarget(false);
  const std::pair<int, int> sizes[] = {{97, 61}, {2, 2}, {2, 9}, {9, 2}, {kKitMaxImageSide, 3}};
  struct Blend {
    int mode, param, red;
  };
  const Blend blends[] = {{1, 200, 255}, {1, 255, 255}, {0, 255, 255}, {1, 200, 130}};
  kitSetDrawFilter(1);
  // Each case over the same noise: copies would leave the last one's
  // pixels as they were.
  const std::vector<uint32_t> noise = pixelsOf(target);
  int turn = 0;
  for (const auto& size : sizes) {
    const int w = size.first, h = size.second;
    const int32_t source = randomGraph(rng_, w, h, false);
    ASSERT_GE(source, 0);
    for (double angle : {0.3, 1.2, -2.0, 3.0}) {
      const Blend& b = blends[turn++ % 4];
      kitSetBlendMode(b.mode, b.param);
      kitSetDrawBrightness(b.red, 255, 255);
      setPixels(target, noise);
      SCOPED_TRACE(::testing::Message() << w << " x " << h << ", angle " << angle << ", mode " << b.mode
                                        << ", param " << b.param << ", red " << b.red);
      expectSameAsReference(target, [&] {
        kitDrawGraphRotated(150.25, 115.5, 1.7, angle, source, 0);
        kitDrawGraphRotated(40.5, 50.75, 9.5, angle + 0.01, source, 0);
        kitDrawGraphRotated(250, 200, 0.45, -angle, source, 0);
        kitDrawGraphRotated(150, 115, w - 20, h / 2, 1.7, 11.0, angle, source, 0);
        kitDrawGraphQuad(10, 20, 290, 3, 250, 225, -30, 180, source, 0);
        // The whole graph squeezed into a sliver: steps of many pixels.
        kitDrawGraphQuad(100, 10, 100.9, 10.3, 101.2, 200, 100.3, 199.7, source, 0);
      });
    }
  }
  kitSetDrawBrightness(255, 255, 255);
}

// A sheet turned again and again is sampled from a copy of its pixels
// with a border repeating its edges, and a part of it from the same copy,
// where the sheet's own pixels lie round the part: each clamps at its own
// edges, to the bit.
TEST_F(FastPathTest, TurnedPartsOfASheetClampAtTheirOwnEdges) {
  kitSetDrawThreads(3);
  const int32_t target = bigTarget(false);
  const int32_t sheet = randomGraph(rng_, 64, 48, false);
  const int32_t parts[] = {sheet, kitDeriveGraph(17, 9, 23, 19, sheet), kitDeriveGraph(0, 0, 30, 48, sheet),
                           kitDeriveGraph(40, 30, 24, 18, sheet)};
  kitSetDrawFilter(1);
  kitSetBlendMode(1, 200);
  const std::vector<uint32_t> noise = pixelsOf(target);
  for (int32_t part : parts)
    // No draw upright: those take the rows interpolated down once.
    for (double angle : {0.3, -2.1}) {
      SCOPED_TRACE(::testing::Message() << "part " << part << ", angle " << angle);
      ASSERT_GE(part, 0);
      setPixels(target, noise);
      expectSameAsReference(target, [&] {
        for (int i = 0; i < 3; ++i)
          kitDrawGraphRotated(70.5 + 80 * i, 60.25 + 50 * i, 1.3 + 0.6 * i, angle + i, part, 0);
      });
    }
}

// A picture turned again and again is sampled from a copy of its pixels
// made at its second turned draw: a change to the pixels shows at once,
// in the first draw after it and in those after the copy is made again.
TEST_F(FastPathTest, TurnedDrawsShowTheirSourceAsItChanges) {
  kitSetDrawThreads(3);
  int32_t target = bigTarget(false);
  const int32_t sources[] = {randomGraph(rng_, 97, 61, false), randomGraph(rng_, 83, 57, true)};
  kitSetDrawFilter(1);
  kitSetBlendMode(1, 200);
  for (int32_t source : sources)
    for (int change = 0; change < 3; ++change) {
      SCOPED_TRACE(::testing::Message() << "source " << source << ", change " << change);
      int w = 0, h = 0;
      ASSERT_EQ(kitGetGraphSize(source, &w, &h), 0);
      setPixels(source, pixelsOf(randomGraph(rng_, w, h, source == sources[1])));
      expectSameAsReference(
          target,
          [&] {
            // Apart: the bilinear rule holds for one draw over the noise.
            for (int i = 0; i < 3; ++i) kitDrawGraphRotated(55.25 + 95 * i, 55.5 + 60 * i, 0.9, 0.3 + i, source, 1);
          },
          source == sources[1] ? kBilinearTolerance : 0);
    }
}

// The rows of turned and sheared draws, where each starts and ends and the
// source position of its first pixel, are the same whichever form sets
// them up (eight rows at a time with AVX-512): polygons reaching past each
// edge of the screen, corners and edges on pixel centres and half pixels,
// draws one to nine rows high (every part of a group of eight), slivers,
// rates from tiny to huge, and rows split into bands across threads.
TEST_F(FastPathTest, TurnedRowsMatchWhicheverFormSetsThemUp) {
  struct Draw {
    const char* name;
    std::function<void(int32_t)> draw;
  };
  std::vector<Draw> draws = {
      {"past the left and top", [](int32_t g) { kitDrawGraphRotated(-10.0, -8.0, 1.6, 0.5, g, 1); }},
      {"past the right and bottom", [](int32_t g) { kitDrawGraphRotated(kBigW + 6.5, kBigH + 3.5, 1.9, 2.2, g, 1); }},
      {"over the whole screen", [](int32_t g) { kitDrawGraphRotated(150.0, 115.0, 40.0, 0.3, g, 1); }},
      {"corners on centres", [](int32_t g) { kitDrawGraphQuad(20.5, 30.5, 120.5, 40.5, 110.5, 90.5, 10.5, 80.5, g, 1); }},
      {"corners on half pixels", [](int32_t g) { kitDrawGraphQuad(20, 30, 121, 41, 110, 90, 10, 80, g, 1); }},
      {"one row", [](int32_t g) { kitDrawGraphQuad(30, 50.2, 200, 50.4, 201, 50.9, 31, 50.8, g, 1); }},
      {"sliver", [](int32_t g) { kitDrawGraphQuad(100, 10, 100.9, 10.3, 101.2, 200, 100.3, 199.7, g, 1); }},
      {"tiny", [](int32_t g) { kitDrawGraphRotated(70.4, 60.6, 0.02, 1.0, g, 1); }},
  };
  // Squeezed to `rows` rows of the screen from row 100 on.
  const char* const squeezed[] = {"1 row", "2 rows", "3 rows", "4 rows", "5 rows", "6 rows", "7 rows", "8 rows", "9 rows"};
  for (int rows = 1; rows <= 9; ++rows)
    draws.push_back({squeezed[rows - 1], [rows](int32_t g) {
                       const double top = 100.0 + rows * 0.1, bottom = 100.0 + rows;
                       kitDrawGraphQuad(40.3, top, 260.7, top - 0.4, 255.1, bottom, 35.6, bottom + 0.3, g, 1);
                     }});
  kitSetDrawThreads(3);
  int32_t target = bigTarget(false);
  const int32_t source = randomGraph(rng_, 37, 23, true);
  const std::vector<uint32_t> noise = pixelsOf(target);
  for (int filter : {0, 1})
    for (const Draw& d : draws) {
      SCOPED_TRACE(::testing::Message() << d.name << ", filter " << filter);
      kitSetDrawFilter(filter);
      kitSetBlendMode(1, 255);
      setPixels(target, noise);
      expectSameAsReference(target, [&] { d.draw(source); }, filter == 0 ? 0 : kBilinearTolerance);
    }
}

// Nearest stretches of upright rectangles sample each source row once and
// blend it as often as it shows (a window skin's edges and centre): held to
// the scalar drawing, which samples every row, over skin cells stretched
// across and down, enlarged by whole and by broken rates, shrunk, mirrored,
// one row high, at whole and fractional corners and past every edge of the
// screen, in each blend mode, with and without the transparent flag and
// brightness, onto opaque and alpha targets, under the mask screen, and
// recorded for the drawing threads.
TEST_F(FastPathTest, NearestStretchesMatchTheScalarSampling) {
  struct Place {
    const char* name;
    double x1, y1, x2, y2;
  };
  const Place places[] = {
      {"across", 20, 10, 260, 26},           {"down", 5, 30, 21, 200},
      {"both", 30, 40, 270, 190},            {"whole rate", 40, 50, 88, 98},
      {"broken corners", 7.25, 3.5, 291.75, 41.4}, {"shrunk", 100, 100, 109, 105},
      {"mirrored", 250, 200, 12, 60},        {"one row", 10, 120, 290, 121},
      {"past left and top", -37, -11, 120, 70}, {"past right and bottom", 180, 150, 340, 260},
      {"wider than the screen", -50, 60, 350, 64},
  };
  for (int threads : {1, 3})
    for (bool alphaTarget : {false, true})
      for (bool masked : {false, true}) {
        if (alphaTarget && masked) continue;
        kitSetDrawThreads(threads);
        const int32_t target = bigTarget(alphaTarget);
        if (masked) randomMask();
        const int32_t skin = spriteGraph(rng_, 48, 48);
        const int32_t plain = randomGraph(rng_, 48, 48, false);
        int32_t cells[9];
        for (int i = 0; i < 9; ++i) cells[i] = kitDeriveGraph(i % 3 * 16, i / 3 * 16, 16, 16, i == 4 ? plain : skin);
        const std::vector<uint32_t> noise = pixelsOf(target);
        for (int mode : {0, 1, 2, 3, 4, 10, 11})
          for (int param : {255, 128})
            for (int transparent : {1, 0}) {
              SCOPED_TRACE(::testing::Message() << threads << " threads, alpha target " << alphaTarget
                                                << ", masked " << masked << ", mode " << mode << ", parameter "
                                                << param << ", transparent " << transparent);
              kitSetBlendMode(mode, param);
              kitSetDrawBrightness(param == 128 ? 200 : 255, 255, param == 128 ? 37 : 255);
              setPixels(target, noise);
              expectSameAsReference(target, [&] {
                int k = 0;
                for (const Place& p : places) {
                  const int32_t cell = cells[k++ % 9];
                  if (p.x1 == std::floor(p.x1) && p.y1 == std::floor(p.y1) && p.x2 == std::floor(p.x2) &&
                      p.y2 == std::floor(p.y2))
                    kitDrawGraphStretched(int(p.x1), int(p.y1), int(p.x2), int(p.y2), cell, transparent);
                  else
                    kitDrawGraphStretched(p.x1, p.y1, p.x2, p.y2, cell, transparent);
                }
              });
            }
        kitEnableMaskScreen(0);
        kitDeleteMaskScreen();
        kitSetDrawTarget(-2);
      }
  kitSetBlendMode(0, 255);
  kitSetDrawBrightness(255, 255, 255);
}

// Chips of a sheet with alpha whose own pixels are all opaque, drawn as
// they are over a cleared screen, go through the kernels that skip the
// alpha tests: held to the scalar kernel over a clear done at once, with
// brightness, next to chips with holes and translucent ones, past every
// edge of the screen and overlapping.
TEST_F(FastPathTest, OpaqueChipsOverAClearedScreenMatchTheScalarKernel) {
  const int32_t target = bigTarget(false);
  std::vector<uint32_t> px(96 * 32);
  for (size_t i = 0; i < px.size(); ++i) {
    const int x = static_cast<int>(i % 96);
    px[i] = randomPixel(rng_, true);
    if (x < 64) px[i] |= 0xFF000000u;  // two opaque chips, then one with holes
  }
  const int32_t sheet = kitCreateGraphFromPixels(px.data(), 96, 32, true);
  const int32_t chips[] = {kitDeriveGraph(0, 0, 32, 32, sheet), kitDeriveGraph(32, 0, 32, 32, sheet),
                           kitDeriveGraph(64, 0, 32, 32, sheet), kitDeriveGraph(40, 8, 13, 7, sheet)};
  for (int threads : {1, 3})
    for (bool bright : {false, true}) {
      SCOPED_TRACE(::testing::Message() << threads << " threads, bright " << bright);
      kitSetDrawThreads(threads);
      kitSetDrawBrightness(bright ? 200 : 255, 255, bright ? 37 : 255);
      expectSameAsReference(target, [&] {
        kitClearDrawTarget();
        int k = 0;
        for (int y = -20; y < kBigH; y += 29)
          for (int x = -17; x < kBigW; x += 31) kitDrawGraph(x, y, chips[k++ % 4], 1);
      });
    }
  kitSetDrawBrightness(255, 255, 255);
}

// Every thread count gives the same pixels, also counts beyond the cores.
TEST_F(FastPathTest, ThreadCountNeverChangesTheResult) {
  int32_t target = bigTarget(false);
  int32_t graph = randomGraph(rng_, 200, 150, true);
  const std::vector<uint32_t> start = pixelsOf(target);
  kitSetDrawFilter(1);
  kitSetBlendMode(1, 170);
  std::vector<uint32_t> first;
  for (int threads : {1, 2, 3, 7}) {
    kitSetDrawThreads(threads);
    EXPECT_EQ(kitDrawThreads(), threads);
    setPixels(target, start);
    kitDrawGraphRotated(150.0, 115.0, 1.8, 0.7, graph, 1);
    kitDrawGraph(30, 20, graph, 1);
    if (first.empty()) first = pixelsOf(target);
    else EXPECT_EQ(pixelsOf(target), first) << threads << " threads";
  }
}

}  // namespace
