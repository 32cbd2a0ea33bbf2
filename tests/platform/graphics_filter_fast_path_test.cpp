// The filters' vector forms and their split across threads must give the
// pixels of the scalar forms, and the scalar forms must stay within one
// level of the exact (double-precision) formulas.

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "graphics_fixture.h"
#include "platform/blend.h"
#include "platform/filter_blur.h"
#include "platform/filter_colour.h"
#include "platform/graph_filter.h"
#include "platform/raster.h"

namespace {

struct HsbCase {
  int mode, hue, saturation, brightness;
};

const HsbCase kHsbCases[] = {
    {0, 40, 60, 30},  {0, -120, 0, 0},   {0, 725, -80, -40}, {1, 200, -80, -40}, {1, 0, 1020, 255},
    {0, 0, -255, 0},  {0, 359, 255, -255}, {1, -30, 0, 100},  {0, 180, 500, 0},
};

// Fills n pixels with random ARGB words. About one pixel in eight is turned into a grey that keeps
// its alpha.
std::vector<uint32_t> noise(std::mt19937& rng, size_t n) {
  std::vector<uint32_t> px(n);
  for (uint32_t& p : px) {
    p = rng();
    // Multiplying the blue byte by 0x010101 copies it into all three colour channels. For example,
    // 0x12345678 becomes 0x12787878.
    if (rng() % 8 == 0) p = (p & 0xFF000000u) | ((p & 255u) * 0x010101u);  // greys, where hue is undefined
  }
  return px;
}

// The formula as written: HSV in double precision, brightness after.
uint32_t hsbExact(uint32_t p, const HsbCase& c) {
  int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
  int mx = std::max({r, g, b}), mn = std::min({r, g, b});
  // d is the chroma span held as a double, so the hue divisions below are real divisions. s is 0
  // for black, so there is no division by zero.
  double v = mx / 255.0, s = mx == 0 ? 0 : double(mx - mn) / mx, h = 0, d = mx - mn;
  if (mx != mn) {
    // Picks the hue sector by the largest channel. For example, r=255, g=128, b=0 gives d=255 and
    // h = 60*(128/255) ≈ 30.1.
    h = mx == r ? 60.0 * ((g - b) / d) : mx == g ? 60.0 * ((b - r) / d + 2) : 60.0 * ((r - g) / d + 4);
    if (h < 0) h += 360;
  }
  // Mode 1 replaces the hue with the case's hue. Any other mode adds the case's hue to the pixel's
  // hue.
  h = c.mode == 1 ? c.hue : h + c.hue;
  // Saturation scales by 1 + sat/255, with sat clamped first. A sat of -255 gives a factor of 0,
  // which makes grey. A sat of 1020 gives a factor of 5, and the result is capped at 1.
  s = std::clamp(s * (1.0 + std::clamp(c.saturation, -255, 1020) / 255.0), 0.0, 1.0);
  // fmod keeps the sign of its input, so a hue of -120 stays -120 here and becomes 240 on the next
  // line. A hue of 725 becomes 5.
  h = std::fmod(h, 360.0);
  if (h < 0) h += 360;
  // ch is the chroma, x is the second-largest component inside the sector, and m lifts all three
  // channels to the value v.
  double ch = v * s, x = ch * (1 - std::fabs(std::fmod(h / 60.0, 2.0) - 1)), m = v - ch;
  double rgb[6][3] = {{ch, x, 0}, {x, ch, 0}, {0, ch, x}, {0, x, ch}, {x, 0, ch}, {ch, 0, x}};
  // The % 6 keeps the sector index inside the six-row table.
  const double* o = rgb[static_cast<int>(h / 60.0) % 6];
  // Alpha is carried over untouched.
  uint32_t out = p & 0xFF000000u;
  for (int k = 0; k < 3; ++k) {
    int value = static_cast<int>(std::lround((o[k] + m) * 255));
    int bright = std::clamp(c.brightness, -255, 255);
    // Brightness acts after rounding, and integer division truncates. Positive brightness moves
    // the value toward 255: value 100 with bright 51 gives 100 + 155*51/255 = 131. Negative
    // brightness scales the value down: value 100 with bright -51 gives 100*204/255 = 80.
    value = bright > 0 ? value + (255 - value) * bright / 255 : value * (255 + bright) / 255;
    out |= uint32_t(std::clamp(value, 0, 255)) << (16 - 8 * k);
  }
  return out;
}

// The vector kernels with the processor's widest forms, again with AVX-512
// switched off and again with AVX2 switched off too.
enum class KernelForms { Widest, Avx2, Sse2 };

void useForms(KernelForms forms) {
  // Sse2 switches both AVX flags off. Avx2 switches off only AVX-512. Widest leaves both on.
  kitSetAvx2Drawing(forms != KernelForms::Sse2);
  kitSetAvx512Drawing(forms == KernelForms::Widest);
}

class FilterKernelTest : public ::testing::TestWithParam<KernelForms> {
 protected:
  void SetUp() override { useForms(GetParam()); }
  // Restores the widest forms so that later tests do not inherit a narrower setting.
  void TearDown() override { useForms(KernelForms::Widest); }
};

INSTANTIATE_TEST_SUITE_P(EachVectorForm, FilterKernelTest,
                         ::testing::Values(KernelForms::Widest, KernelForms::Avx2, KernelForms::Sse2));

// Pixels that reach every channel's ends: black, white, the primaries and
// secondaries, greys, one-level differences, then noise.
std::vector<uint32_t> extremes(std::mt19937& rng, size_t n) {
  static const uint32_t kFixed[] = {0x00000000u, 0xFFFFFFFFu, 0x80FF0000u, 0x0000FF00u, 0xFF0000FFu, 0x12FFFF00u,
                                    0x3400FFFFu, 0x56FF00FFu, 0xFF808080u, 0xFF010000u, 0xFF000001u, 0xFFFEFFFFu,
                                    0xFFFF0001u, 0x00010101u, 0xFF7F8081u, 0xFFFEFEFFu};
  std::vector<uint32_t> px = noise(rng, n);
  // Only the first min(n, 16) pixels are replaced, so short rows get only a prefix of the fixed
  // pixels.
  for (size_t i = 0; i < n && i < std::size(kFixed); ++i) px[i] = kFixed[i];
  return px;
}

// The brightness in the vector forms against its table, and the row's
// ends: every width from one pixel up past two vectors, the extremes of
// each parameter, and no write past the row.
TEST_P(FilterKernelTest, HsbRowsOfEveryWidthMatchTheScalarRows) {
  // The cases take brightness beyond ±255, hues at and beyond whole turns, and saturation past its
  // clamp. They also include one step either side of a 60-degree sector edge.
  const HsbCase cases[] = {
      {0, 0, 0, 0},         {0, 0, 0, 1},        {0, 0, 0, -1},        {0, 0, 0, 255},      {0, 0, 0, -255},
      {0, 0, 0, 300},       {0, 0, 0, -300},     {0, -360, -255, 128}, {0, 360, -300, -128}, {1, 720, 1020, 7},
      {1, 359, 5000, -7},   {0, 59, 1, 254},     {0, 61, -1, -254},    {1, 300, 255, 200},  {0, -1, 765, -200},
      {1, -1000000, 0, 0},  {0, 1000000, 100, 50},
  };
  std::mt19937 rng(36);
  for (const HsbCase& c : cases) {
    const KitHsbFilter f = kitMakeHsbFilter(c.mode, c.hue, c.saturation, c.brightness);
    for (int n = 1; n <= 70; ++n) {
      // The buffer holds n+1 pixels, but only n are filtered. The extra pixel must match as well,
      // which catches any vector write past the row.
      std::vector<uint32_t> a = extremes(rng, n + 1), b = a;
      kitHsbRow(a.data(), n, f);
      kitHsbRowScalar(b.data(), n, f);
      EXPECT_EQ(a, b) << c.mode << " " << c.hue << " " << c.saturation << " " << c.brightness << ", " << n;
    }
  }
  // Every channel level through every brightness.
  std::vector<uint32_t> ramp(256);
  // Red rises, green falls and blue steps by 7 modulo 256. Together they give every level in every
  // channel.
  for (uint32_t c = 0; c < 256; ++c) ramp[c] = 0xFF000000u | (c << 16) | ((255 - c) << 8) | ((c * 7) & 255);
  // Brightness runs one step past each end so that the clamping path is exercised.
  for (int bright = -256; bright <= 256; ++bright)
    for (int mode : {0, 1}) {
      const KitHsbFilter f = kitMakeHsbFilter(mode, 0, 0, bright);
      std::vector<uint32_t> a = ramp, b = ramp;
      kitHsbRow(a.data(), 256, f);
      kitHsbRowScalar(b.data(), 256, f);
      ASSERT_EQ(a, b) << "brightness " << bright << ", mode " << mode;
    }
}

TEST_P(FilterKernelTest, HsbVectorRowsMatchTheScalarRows) {
  std::mt19937 rng(31);
  for (const HsbCase& c : kHsbCases) {
    const KitHsbFilter f = kitMakeHsbFilter(c.mode, c.hue, c.saturation, c.brightness);
    // Tests one long row with an uneven tail, plus a few short rows.
    for (int n : {4099, 7, 8, 13}) {
      std::vector<uint32_t> a = noise(rng, n), b = a;
      kitHsbRow(a.data(), n, f);
      kitHsbRowScalar(b.data(), n, f);
      EXPECT_EQ(a, b) << c.mode << " " << c.hue << " " << c.saturation << " " << c.brightness << ", " << n;
    }
  }
}

TEST(HsbFilterTest, StaysWithinOneLevelOfTheExactFormula) {
  std::mt19937 rng(32);
  for (const HsbCase& c : kHsbCases) {
    const KitHsbFilter f = kitMakeHsbFilter(c.mode, c.hue, c.saturation, c.brightness);
    std::vector<uint32_t> px = noise(rng, 20000);
    std::vector<uint32_t> got = px;
    kitHsbRowScalar(got.data(), static_cast<int>(got.size()), f);
    for (size_t i = 0; i < px.size(); ++i) {
      uint32_t want = hsbExact(px[i], c);
      // The filter must leave alpha exactly as it was.
      ASSERT_EQ(got[i] >> 24, px[i] >> 24);
      // Each colour channel may differ from the double-precision result by at most one level.
      ASSERT_TRUE(nearColour(got[i], want, 1)) << std::hex << px[i] << std::dec << " case " << c.mode << " "
                                               << c.hue << " " << c.saturation << " " << c.brightness;
    }
  }
}

TEST_P(FilterKernelTest, ConvolveVectorRowsMatchTheScalarRows) {
  std::mt19937 rng(33);
  for (int taps : {1, 2, 3, 9, 17, 33})
    for (int n : {1, 3, 4, 7, 8, 15, 64, 130}) {
      std::vector<int16_t> weight(taps);
      int sum = 0;
      // Each weight is drawn below 16384/taps. For example, with 3 taps every draw is below 5461.
      for (int16_t& w : weight) sum += w = static_cast<int16_t>(rng() % (16384 / taps));
      // The centre tap absorbs the remainder, so the weights always sum to exactly 16384.
      weight[taps / 2] = static_cast<int16_t>(weight[taps / 2] + 16384 - sum);
      // The line holds n+taps pixels. This is enough for the last pixel's last tap to read index
      // n+taps-2.
      std::vector<uint32_t> line = noise(rng, n + taps);
      std::vector<const uint32_t*> src;
      // Tap j starts j pixels into the same line, so output pixel i reads line[i+j].
      for (int j = 0; j < taps; ++j) src.push_back(line.data() + j);
      std::vector<uint32_t> a(n), b(n);
      kitConvolveRow(src.data(), weight.data(), taps, a.data(), n);
      kitConvolveRowScalar(src.data(), weight.data(), taps, b.data(), n);
      EXPECT_EQ(a, b) << taps << " taps, " << n << " pixels";
    }
}

// The blur, both passes in one over bands of rows, against the reference
// two passes: graphs from one pixel up, widths and heights either side of
// a vector and of the kernel, every radius, on one thread and on several
// (whose bands share rows at their edges). The view has a pitch wider than
// its width, and the pixels beside it stay.
class BlurFormTest : public FilterKernelTest {
 protected:
  void TearDown() override {
    // Resets reference mode and the thread count before the base TearDown restores the vector
    // forms.
    kitSetReferenceDrawing(false);
    kitSetDrawThreads(0);
    FilterKernelTest::TearDown();
  }
};

INSTANTIATE_TEST_SUITE_P(EachVectorForm, BlurFormTest,
                         ::testing::Values(KernelForms::Widest, KernelForms::Avx2, KernelForms::Sse2));

TEST_P(BlurFormTest, OnePassBandsMatchTheReferenceBlur) {
  struct Size {
    int w, h;
  };
  const Size sizes[] = {{1, 1}, {1, 9}, {9, 1}, {2, 2}, {15, 3}, {16, 17}, {17, 40}, {3, 70}, {33, 200}, {131, 97}, {64, 301}};
  // Width 0 and widths well past small graphs test the kernel's edge cases.
  const int widths[] = {0, 1, 2, 3, 8, 15, 16, 17, 32, 33, 64};
  const int strengths[] = {1, 100, 300, 100000};
  std::mt19937 rng(37);
  for (const Size& size : sizes) {
    // The pitch is 5 wider than the view, which leaves pixels beside each row to check afterwards.
    const int pitch = size.w + 5;
    const std::vector<uint32_t> start = extremes(rng, static_cast<size_t>(pitch) * size.h);
    for (int width : widths)
      for (int strength : strengths) {
        auto blur = [&](bool reference, int threads) {
          // Each run starts from its own copy of the same pixels.
          std::vector<uint32_t> px = start;
          kitSetDrawThreads(threads);
          kitSetReferenceDrawing(reference);
          KitView v;
          v.base = px.data();
          v.pitch = pitch;
          v.width = size.w;
          v.height = size.h;
          kitGaussBlur(v, width, strength);
          kitSetReferenceDrawing(false);
          return px;
        };
        // The reference blur on one thread is the baseline that every other run must equal.
        const std::vector<uint32_t> want = blur(true, 1);
        for (int y = 0; y < size.h; ++y)
          for (int x = size.w; x < pitch; ++x) ASSERT_EQ(want[static_cast<size_t>(pitch) * y + x], start[static_cast<size_t>(pitch) * y + x]);
        // Eight threads is more than the number of rows in the small sizes.
        for (int threads : {1, 3, 8})
          EXPECT_TRUE(want == blur(false, threads))
              << size.w << " x " << size.h << ", width " << width << ", strength " << strength << ", " << threads
              << " threads";
      }
  }
}

class FilterGraphTest : public GraphicsTest {
 protected:
  void TearDown() override {
    kitSetReferenceDrawing(false);
    kitSetDrawThreads(0);
    GraphicsTest::TearDown();
  }
  // The filter on a derived rectangle of a large noisy graph, in reference
  // mode and fast on three threads: the same pixels, the rest untouched.
  void expectSameAsReference(int type, int p1, int p2, int p3, int p4, int p5) {
    // A fixed seed gives every call the same starting graph.
    std::mt19937 rng(34);
    const int w = 333, h = 251;
    std::vector<uint32_t> start = noise(rng, size_t{w} * h);
    auto run = [&](bool reference) {
      kitSetReferenceDrawing(reference);
      int32_t g = kitCreateGraphFromPixels(start.data(), w, h, true);
      // Leaves a border of 3 columns on the left, 2 on the right, and 2 rows at the top and at the
      // bottom outside the filtered part.
      int32_t part = kitDeriveGraph(3, 2, w - 5, h - 4, g);
      EXPECT_EQ(kitFilterGraph(part, type, p1, p2, p3, p4, p5), 0);
      kitSetReferenceDrawing(false);
      std::vector<uint32_t> out;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) out.push_back(kitGetGraphPixel(g, x, y));
      return out;
    };
    kitSetDrawThreads(3);
    const std::vector<uint32_t> want = run(true);
    // The filter must change something; otherwise the equality checks below would prove nothing.
    EXPECT_NE(want, start);
    // The first and last pixels lie in the border, so they must stay as they started.
    EXPECT_EQ(want[0], start[0]);
    EXPECT_EQ(want.back(), start.back());
    for (KernelForms forms : {KernelForms::Widest, KernelForms::Avx2, KernelForms::Sse2}) {
      useForms(forms);
      EXPECT_TRUE(want == run(false)) << "filter " << type << ", forms " << static_cast<int>(forms);
    }
    // Puts the widest forms back after the loop over forms.
    useForms(KernelForms::Widest);
  }
};

TEST_F(FilterGraphTest, EveryFilterMatchesItsReferenceAcrossThreads) {
  expectSameAsReference(kKitFilterGauss, 32, 900, 0, 0, 0);
  expectSameAsReference(kKitFilterGauss, 8, 150, 0, 0, 0);
  expectSameAsReference(kKitFilterHsb, 0, 77, 40, -20, 0);
  expectSameAsReference(kKitFilterInvert, 0, 0, 0, 0, 0);
  expectSameAsReference(kKitFilterLevel, 20, 230, 140, 10, 250);
}

// The blur within one level of a double-precision separable Gaussian with
// repeated edges.
TEST_F(FilterGraphTest, BlurStaysWithinOneLevelOfTheExactGaussian) {
  std::mt19937 rng(35);
  const int w = 40, h = 30, radius = 8;
  const double sigma = 3.0;
  std::vector<uint32_t> px = noise(rng, size_t{w} * h);
  int32_t g = kitCreateGraphFromPixels(px.data(), w, h, true);
  // The exact model below uses radius 8 and sigma 3 for these arguments.
  ASSERT_EQ(kitFilterGraph(g, kKitFilterGauss, 2 * radius, 300), 0);
  double weight[2 * radius + 1], total = 0;
  // Each raw weight is exp(-i²/18). For example, i=3 gives exp(-0.5) ≈ 0.607, before the weights
  // are normalised to sum to 1.
  for (int i = -radius; i <= radius; ++i) total += weight[i + radius] = std::exp(-(i * i) / (2 * sigma * sigma));
  for (double& v : weight) v /= total;
  // Shifts 0, 8, 16 and 24 cover all four channels, alpha included.
  for (int c = 0; c < 32; c += 8) {
    std::vector<double> across(size_t{w} * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        double sum = 0;
        // Clamping the index repeats the edge pixel past each side of the row.
        for (int j = -radius; j <= radius; ++j) sum += weight[j + radius] * ((px[y * w + std::clamp(x + j, 0, w - 1)] >> c) & 255);
        across[y * w + x] = sum;
      }
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        double sum = 0;
        // The vertical pass reads the unrounded horizontal sums, so the model never rounds between
        // passes.
        for (int j = -radius; j <= radius; ++j) sum += weight[j + radius] * across[std::clamp(y + j, 0, h - 1) * w + x];
        int got = (kitGetGraphPixel(g, x, y) >> c) & 255;
        // The filter's integer result may differ from the double-precision sum by at most one
        // level.
        ASSERT_LE(std::fabs(got - sum), 1.0) << x << ", " << y << " channel shift " << c;
      }
  }
}

}  // namespace
