// The clamped vector forms of turned bilinear rows, row by row against the
// scalar clamped sampling they stand in for: every form the processor has
// must give its very pixels over a table of angles, rates, graph sizes
// (odd, and two pixels a side), starts off every edge and row lengths at
// every phase of the groups, and write nothing past the room it is given.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "platform/bilinear_scalar.h"
#include "platform/blend.h"
#include "platform/raster.h"
#include "platform/row_sampling.h"

namespace {

using sampling::ClampedForms;

struct TurnedFormCase {
  const char* name;
  ClampedForms form;
};

// The forms this processor can run, each switched on for the test.
std::vector<TurnedFormCase> turnedFormsHere() {
  std::vector<TurnedFormCase> forms;
#if defined(__SSE2__)
  forms.push_back({"SSE2", ClampedForms::Sse2});
#endif
  if (kitAvx2Drawing()) forms.push_back({"AVX2", ClampedForms::Avx2});
  if (kitAvx2Drawing() && kitSetAvx512Drawing(true)) forms.push_back({"AVX-512", ClampedForms::Avx512});
  return forms;
}

struct TurnedGraph {
  int width, height, pitch;
  std::vector<uint32_t> store;
  KitView view() {
    KitView v;
    v.base = store.data();
    v.pitch = pitch;
    v.width = width;
    v.height = height;
    return v;
  }
};

// Noise with a pitch wider than the graph, the spare columns filled with
// a colour no sample may show (the clamped forms read only inside).
TurnedGraph turnedNoise(std::mt19937& rng, int w, int h) {
  TurnedGraph g{w, h, w + 3, {}};
  g.store.assign(static_cast<size_t>(g.pitch) * h, 0xDEADBEEFu);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) g.store[static_cast<size_t>(y) * g.pitch + x] = rng();
  return g;
}

TEST(TurnedSampler, EveryClampedFormGivesTheScalarPixels) {
  const std::vector<TurnedFormCase> forms = turnedFormsHere();
  ASSERT_FALSE(forms.empty());
  std::mt19937 rng(57);
  const std::pair<int, int> sizes[] = {{97, 61}, {2, 2}, {3, 2}, {2, 9}, {9, 2}, {33, 17}, {255, 3}, {300, 40}};
  // Shallow turns (10 to 23 degrees off level) read a few graph rows per
  // group of samples; rows of more than one group (17 samples on) take
  // the AVX-512 form that reads a group ahead.
  const double degrees[] = {0, 1, 5, 10, 20, 23, 30, 45, 89, 90, 135, 160, 180, 200, 270, 300, 340, -3, 359.5};
  const double rates[] = {0.3, 1.0, 1.25, 3.7, 16.0};
  const int lengths[] = {1, 7, 15, 16, 17, 45, 130, 290};
  // Where each row starts, as a share of the graph's width and height:
  // inside, off the top-left and off the bottom-right corners, on the
  // first and last pixel centres, far off to one side.
  const std::pair<double, double> starts[] = {{0.41, 0.53}, {-0.3, -0.2}, {1.2, 1.1}, {0.0, 0.0}, {1.0, 1.0}, {-4.0, 0.5}};
  constexpr int kGuard = 8;
  for (const auto& size : sizes) {
    TurnedGraph g = turnedNoise(rng, size.first, size.second);
    const KitView s = g.view();
    for (double deg : degrees)
      for (double rate : rates) {
        const double a = deg * M_PI / 180;
        const int64_t du = std::llround(std::cos(a) / rate * 65536), dv = std::llround(std::sin(a) / rate * 65536);
        for (const auto& start : starts) {
          // Off the pixel grid by an odd fraction, so the weights vary.
          const int64_t u = std::llround((start.first * s.width + 0.37) * 65536);
          const int64_t v = std::llround((start.second * s.height + 0.61) * 65536);
          for (int n : lengths) {
            std::vector<uint32_t> want(n);
            sampling::sampleBilinear<false, true>(s, u, v, du, dv, n, want.data());
            for (const TurnedFormCase& f : forms) {
              SCOPED_TRACE(::testing::Message() << f.name << ", " << s.width << " x " << s.height << ", "
                                                << deg << " degrees, rate " << rate << ", start (" << start.first
                                                << ", " << start.second << "), " << n << " samples");
              std::vector<uint32_t> got(n + sampling::kSampleRoom + kGuard, 0x12345678u);
              ASSERT_TRUE(sampling::sampleBilinearClamped(s, u, v, du, dv, n, got.data(), f.form));
              for (int i = 0; i < n; ++i)
                ASSERT_EQ(got[i], want[i]) << "sample " << i << std::hex << ": got " << got[i] << ", want "
                                           << want[i];
              for (int i = n + sampling::kSampleRoom; i < n + sampling::kSampleRoom + kGuard; ++i)
                ASSERT_EQ(got[i], 0x12345678u) << "written past the room at " << i;
            }
          }
        }
      }
  }
}

// A batch of rows of one draw, sampled in one go, gives each row's own
// samples: rows of every length (none, part of a group, whole groups),
// starting inside and off the edges, more rows than the form takes at
// once.
TEST(TurnedSampler, RowsSampledInOneGoGiveEachRowsOwnSamples) {
  if (!kitAvx2Drawing() || !kitSetAvx512Drawing(true)) GTEST_SKIP() << "no AVX-512 here";
  std::mt19937 rng(59);
  TurnedGraph g = turnedNoise(rng, 83, 47);
  const KitView s = g.view();
  const int lengths[] = {1, 0, 16, 17, 45, 7, 130, 32, 15};
  for (double deg : {3.0, 37.0, 100.0, 215.0}) {
    const double a = deg * M_PI / 180;
    const int64_t du = std::llround(std::cos(a) / 1.3 * 65536), dv = std::llround(std::sin(a) / 1.3 * 65536);
    std::vector<sampling::TurnedRow> rows;
    std::vector<size_t> at;
    size_t used = 0;
    for (int k = 0; k < 150; ++k) {
      const int n = lengths[k % 9];
      // Along the picture as a turned draw's rows go, some starting off it.
      const int64_t u = std::llround(((k % 13) * 7.3 - 9.0) * 65536), v = std::llround((k * 0.37 - 4.0) * 65536);
      rows.push_back({u, v, n, nullptr});
      at.push_back(used);
      used += n + sampling::kSampleRoom;
    }
    std::vector<uint32_t> out(used, 0x12345678u);
    for (size_t k = 0; k < rows.size(); ++k) rows[k].out = out.data() + at[k];
    ASSERT_TRUE(sampling::sampleBilinearClampedRows(s, du, dv, rows.data(), static_cast<int>(rows.size()),
                                                    ClampedForms::Avx512));
    for (size_t k = 0; k < rows.size(); ++k) {
      const sampling::TurnedRow& r = rows[k];
      SCOPED_TRACE(::testing::Message() << deg << " degrees, row " << k << ", " << r.n << " samples");
      std::vector<uint32_t> want(r.n);
      sampling::sampleBilinear<false, true>(s, r.u, r.v, du, dv, r.n, want.data());
      for (int i = 0; i < r.n; ++i) ASSERT_EQ(r.out[i], want[i]) << "sample " << i;
      if (r.n == 0) {
        ASSERT_EQ(r.out[0], 0x12345678u) << "a row of no samples written";
      }
    }
  }
  // One row out of reach refuses the whole batch, untouched.
  std::vector<uint32_t> out(64, 7u);
  const sampling::TurnedRow refused[] = {{0, 0, 10, out.data()}, {int64_t{1} << 40, 0, 10, out.data() + 32}};
  EXPECT_FALSE(sampling::sampleBilinearClampedRows(s, 30000, 20000, refused, 2, ClampedForms::Avx512));
  EXPECT_EQ(out, std::vector<uint32_t>(64, 7u));
  EXPECT_FALSE(sampling::sampleBilinearClampedRows(s, 30000, 20000, refused, 1, ClampedForms::Avx2));
}

// Graphs a pixel wide or high, and positions whose steps would leave 32
// bits, are refused untouched: the callers sample them otherwise.
TEST(TurnedSampler, ClampedFormsRefuseWhatTheyCannotReach) {
  std::mt19937 rng(58);
  struct Refused {
    const char* name;
    int w, h;
    int64_t u, v, du, dv;
  };
  const Refused cases[] = {
      {"one pixel wide", 1, 9, 0, 0, 30000, 20000},
      {"one pixel high", 9, 1, 0, 0, 30000, 20000},
      {"start far off", 20, 20, int64_t{1} << 40, 0, 30000, 20000},
      {"step beyond reach", 20, 20, 0, 0, int64_t{1} << 31, 1},
  };
  for (const TurnedFormCase& f : turnedFormsHere())
    for (const Refused& c : cases) {
      SCOPED_TRACE(::testing::Message() << f.name << ", " << c.name);
      TurnedGraph g = turnedNoise(rng, c.w, c.h);
      std::vector<uint32_t> out(40 + sampling::kSampleRoom, 7u);
      EXPECT_FALSE(sampling::sampleBilinearClamped(g.view(), c.u, c.v, c.du, c.dv, 40, out.data(), f.form));
      EXPECT_EQ(out, std::vector<uint32_t>(40 + sampling::kSampleRoom, 7u));
    }
}

}  // namespace
