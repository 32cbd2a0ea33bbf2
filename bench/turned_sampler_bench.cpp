// The turned bilinear sampler alone, with no blending and no row set-up:
// a batch of 24 turned rows sampled again and again from a row-paired
// copy, as a turned picture's rows are. Row 0 samples a picture's rows (a
// 256 x 192 source, rows of 160 samples, unscaled); row 1 a full-screen
// layer's (a 1280 x 720 source, rows of 1280 samples, enlarged by 1.25).
// Both are turned by 0.6 radians. "ns_per_group" is the time of sixteen
// samples; "x_memcpy" sets the sampler's speed beside memcpy's, as the
// layer benchmarks do (a memcpy of a 1280 x 720 frame over the time to
// sample as many pixels). With no blending and no row set-up the figure
// moves less than a drawing benchmark's, so it shows changes to the
// sampler that the frames' noise hides.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "memcpy_reference.h"
#include "platform/pixel_vector.h"
#include "platform/pixels.h"
#include "platform/row_pairs.h"
#include "platform/row_sampling.h"

namespace {

struct SamplerCase {
  int width, height;
  double rate;
  int rowLength;
};
constexpr SamplerCase kCases[] = {{256, 192, 1.0, 160}, {1280, 720, 1.25, 1280}};
constexpr int kRows = 24;
constexpr double kAngle = 0.6;
constexpr double kOne = 65536;  // positions and steps are 16.16

void BM_TurnedSamplerOneThread(benchmark::State& state) {
  using namespace sampling;
  const SamplerCase& c = kCases[state.range(0)];
  state.SetLabel(state.range(0) == 0 ? "picture" : "layer");
  if (clampedForms() != ClampedForms::Avx512) {
    state.SkipWithError("the stream sampler needs AVX-512");
    return;
  }
  std::vector<uint32_t> pixels(static_cast<size_t>(c.width) * c.height);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint32_t>(i * 2654435761u) | 0xFF000000u;
  const int pitch = kitRowPairsPitch(c.width + 2);
  // Two words a pixel, the copy on a cache line as the player's are.
  KitPixelVector pairs(kitRowPairsWords(c.height, pitch));
  kitPairRows(pixels.data(), c.width, c.height, pitch, pairs.data());
  KitView source;
  source.base = pixels.data();
  source.pitch = c.width;
  source.width = c.width;
  source.height = c.height;
  source.alpha = false;
  const double ux = std::cos(kAngle) / c.rate, uy = std::sin(kAngle) / c.rate;
  const int64_t du = std::llround(ux * kOne), dv = std::llround(uy * kOne);
  // Each row's samples on a cache line, with the room the sampler writes
  // past a row's end.
  const int slot = (c.rowLength + kSampleRoom + 15) & ~15;
  KitPixelVector out(static_cast<size_t>(slot) * kRows);
  // Neighbouring rows across the source's middle, every sample inside.
  std::vector<TurnedRow> rows(kRows);
  for (int r = 0; r < kRows; ++r) {
    const double across = r - kRows / 2.0;
    const double x = c.width / 2.0 - ux * c.rowLength / 2 - uy * across;
    const double y = c.height / 2.0 - uy * c.rowLength / 2 + ux * across;
    rows[r] = {std::llround(x * kOne), std::llround(y * kOne), c.rowLength, out.data() + static_cast<size_t>(r) * slot,
               nullptr};
  }
  const KitRowPairsView view{kitRowPairsAt(pairs.data(), pitch, 0, 0), pitch, true};
  LoopClock clock;
  for (auto _ : state) {
    sampleBilinearClampedRows(source, du, dv, rows.data(), kRows, ClampedForms::Avx512, view);
    benchmark::ClobberMemory();
  }
  const double samples = double(kRows) * c.rowLength;
  state.counters["ns_per_group"] = clock.secondsPerIteration(state) * 1e9 / (samples / 16);
  const double framePixels = double(kFrameW) * kFrameH;
  reportBesideMemcpy(state, clock, static_cast<size_t>(framePixels) * 4, samples / framePixels);
}

BENCHMARK(BM_TurnedSamplerOneThread)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
