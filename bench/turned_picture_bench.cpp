// Turned pictures as a game frame holds them: 100 pictures of 64 to 256
// pixels with soft alpha edges, each scaled by 0.5 to 1.5 and turned by its
// own angle, bilinear, alpha blended on one thread (the turned share of the
// heavy frame, alone). The "Opaque" row draws opaque pictures the same way,
// the "Avx2" and "Sse2" rows with the wider kernels switched off.
// "pixels" counts the pixels of the turned rectangles on the screen.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "memcpy_reference.h"
#include "platform/blend.h"
#include "platform/draw_batch.h"
#include "platform/draw_graph.h"
#include "platform/draw_state.h"
#include "platform/graph.h"
#include "platform/raster.h"
#include "platform/window.h"

namespace {


struct Turned {
  int32_t graph;
  double x, y, rate, angle;
  double area;
};

std::vector<Turned> makePictures(bool withAlpha) {
  std::mt19937 rng(31);
  std::vector<int32_t> art;
  std::vector<double> areas;
  for (int side : {64, 96, 128, 160, 192, 224, 256, 80}) {
    const int w = side, h = side * 3 / 4;
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int edge = std::min(std::min(x, w - 1 - x), std::min(y, h - 1 - y));
        const uint32_t a = !withAlpha || edge >= 4 ? 255u : edge < 2 ? 0u : 160u;
        px[static_cast<size_t>(y) * w + x] = (a << 24) | (rng() & 0xFFFFFFu);
      }
    art.push_back(kitCreateGraphFromPixels(px.data(), w, h, withAlpha));
    areas.push_back(double(w) * h);
  }
  std::vector<Turned> out;
  for (int i = 0; i < 100; ++i) {
    const size_t k = rng() % art.size();
    Turned t{art[k], double(rng() % kFrameW), double(rng() % kFrameH), 0.5 + (rng() % 1000) / 1000.0,
             (rng() % 6283) / 1000.0, 0};
    t.area = areas[k] * t.rate * t.rate;
    out.push_back(t);
  }
  return out;
}

void turnedPictures(benchmark::State& state, bool withAlpha) {
  kitSetScreenMode(kFrameW, kFrameH, 32, 60);
  kitSetDrawTarget(-2);
  kitSetDrawThreads(1);
  kitSetDrawFilter(1);
  kitSetBlendMode(1, 255);
  const std::vector<Turned> pictures = makePictures(withAlpha);
  double area = 0;
  for (const Turned& t : pictures) area += t.area;
  LoopClock clock;
  for (auto _ : state) {
    for (const Turned& t : pictures) kitDrawGraphRotated(t.x, t.y, t.rate, t.angle, t.graph, 1);
    kitFlushDraws();
  }
  state.counters["pixels"] = benchmark::Counter(area, benchmark::Counter::kIsIterationInvariantRate);
  reportBesideMemcpy(state, clock, size_t{kFrameW} * kFrameH * 4, area / (double(kFrameW) * kFrameH));
  kitSetDrawFilter(0);
  kitSetBlendMode(0, 255);
  kitSetDrawThreads(0);
  kitDeleteAllGraphs();
}

void BM_TurnedPicturesOneThread(benchmark::State& state) { turnedPictures(state, true); }
void BM_TurnedOpaquePicturesOneThread(benchmark::State& state) { turnedPictures(state, false); }
void BM_TurnedPicturesOneThreadAvx2(benchmark::State& state) {
  kitSetAvx512Drawing(false);
  turnedPictures(state, true);
  kitSetAvx512Drawing(true);
}
void BM_TurnedPicturesOneThreadSse2(benchmark::State& state) {
  kitSetAvx2Drawing(false);
  turnedPictures(state, true);
  kitSetAvx2Drawing(true);
}

BENCHMARK(BM_TurnedPicturesOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TurnedOpaquePicturesOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TurnedPicturesOneThreadAvx2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TurnedPicturesOneThreadSse2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
