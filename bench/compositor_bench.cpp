// Composites typical frames on the CPU and compares the pixel rate with a
// plain memcpy of the same bytes in the same run (the bandwidth limit).
// Rates are reported as "pixels" per second of wall time: drawn pixels for
// the draws, copied pixels for memcpy. Large draws are split across the
// drawing threads; the "OneThread" rows keep them on the caller's thread, for
// a like-for-like comparison with the single-threaded memcpy. "x_memcpy" is
// memcpy's time for the drawn pixels over the draw's time. Each iteration
// ends with the flush a frame ends with, so recorded draws are timed too.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "memcpy_reference.h"
#include "platform/blend.h"
#include "platform/draw_batch.h"
#include "platform/draw_graph.h"
#include "platform/draw_state.h"
#include "platform/graph.h"
#include "platform/pixels.h"
#include "platform/window.h"

namespace {

struct Screen {
  int width;
  int height;
};

void setScreen(const benchmark::State& state) {
  kitSetScreenMode(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), 32, 60);
  kitSetDrawTarget(-2);
  kitSetBlendMode(0, 255);
  kitSetDrawBrightness(255, 255, 255);
  kitSetDrawFilter(0);
}

// An image whose alpha varies, with a transparent border as sprites have.
int32_t alphaImage(int w, int h, uint32_t seed) {
  std::vector<uint32_t> px(static_cast<size_t>(w) * h);
  std::mt19937 rng(seed);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t a = (x < 2 || y < 2 || x >= w - 2 || y >= h - 2) ? 0 : (x + y) % 3 == 0 ? 128 : 255;
      px[static_cast<size_t>(y) * w + x] = (a << 24) | (rng() & 0xFFFFFFu);
    }
  return kitCreateGraphFromPixels(px.data(), w, h, true);
}

int32_t opaqueImage(int w, int h, uint32_t seed) {
  std::vector<uint32_t> px(static_cast<size_t>(w) * h);
  std::mt19937 rng(seed);
  for (uint32_t& p : px) p = 0xFF000000u | (rng() & 0xFFFFFFu);
  return kitCreateGraphFromPixels(px.data(), w, h, false);
}

void BM_Memcpy(benchmark::State& state) {
  const size_t pixels = static_cast<size_t>(state.range(0)) * state.range(1);
  std::vector<uint32_t> a(pixels, 1), b(pixels, 2);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), pixels * 4);
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  state.counters["pixels"] = benchmark::Counter(double(pixels), benchmark::Counter::kIsIterationInvariantRate);
}

// One full-screen alpha image drawn unscaled with alpha blending.
void BM_AlphaBlendFullScreen(benchmark::State& state) {
  setScreen(state);
  int w = kitGetScreenWidth(), h = kitGetScreenHeight();
  int32_t g = alphaImage(w, h, 1);
  kitSetBlendMode(1, 200);
  LoopClock clock;
  for (auto _ : state) {
    kitDrawGraph(0, 0, g, 1);
    kitFlushDraws();
  }
  state.counters["pixels"] = benchmark::Counter(double(w) * h, benchmark::Counter::kIsIterationInvariantRate);
  reportBesideMemcpy(state, clock, size_t(w) * h * 4);
  kitDeleteAllGraphs();
}

// A map screen of 32 x 32 alpha tiles.
void BM_TileScreen(benchmark::State& state) {
  setScreen(state);
  int w = kitGetScreenWidth(), h = kitGetScreenHeight();
  int32_t sheet = alphaImage(256, 256, 2);
  std::vector<int32_t> tiles;
  for (int i = 0; i < 64; ++i) tiles.push_back(kitDeriveGraph((i % 8) * 32, (i / 8) * 32, 32, 32, sheet));
  int64_t drawn = 0;
  LoopClock clock;
  for (auto _ : state) {
    int k = 0;
    for (int y = 0; y < h; y += 32)
      for (int x = 0; x < w; x += 32) kitDrawGraph(x, y, tiles[k++ & 63], 1);
    kitFlushDraws();
    drawn += int64_t{(w + 31) / 32} * ((h + 31) / 32) * 32 * 32;
  }
  state.counters["pixels"] = benchmark::Counter(double(drawn), benchmark::Counter::kIsRate);
  reportBesideMemcpy(state, clock, size_t(w) * h * 4);
  kitDeleteAllGraphs();
}

// 500 alpha sprites of 48 x 64 at scattered places.
void BM_Sprites(benchmark::State& state) {
  setScreen(state);
  int w = kitGetScreenWidth(), h = kitGetScreenHeight();
  int32_t sprite = alphaImage(48, 64, 3);
  std::mt19937 rng(7);
  std::vector<std::pair<int, int>> at(500);
  for (auto& p : at) p = {int(rng() % (w - 48)), int(rng() % (h - 64))};
  kitSetBlendMode(1, 255);
  LoopClock clock;
  for (auto _ : state) {
    for (auto& p : at) kitDrawGraph(p.first, p.second, sprite, 1);
    kitFlushDraws();
  }
  state.counters["pixels"] = benchmark::Counter(500.0 * 48 * 64, benchmark::Counter::kIsIterationInvariantRate);
  reportBesideMemcpy(state, clock, size_t(w) * h * 4, 500.0 * 48 * 64 / (double(w) * h));
  kitDeleteAllGraphs();
}

// 50 full-screen layers of the given image, each turned a little,
// bilinear, half transparent.
void rotatedLayers(benchmark::State& state, int32_t (*makeImage)(int w, int h, uint32_t seed)) {
  setScreen(state);
  int w = kitGetScreenWidth(), h = kitGetScreenHeight();
  int32_t layer = makeImage(w, h, 4);
  kitSetDrawFilter(1);
  kitSetBlendMode(1, 128);
  LoopClock clock;
  for (auto _ : state) {
    for (int i = 0; i < 50; ++i) kitDrawGraphRotated(w / 2.0, h / 2.0, 1.25, 0.05 * (i + 1), layer, 1);
    kitFlushDraws();
  }
  // Every layer covers the whole screen at rate 1.25 and these angles.
  state.counters["pixels"] = benchmark::Counter(50.0 * w * h, benchmark::Counter::kIsIterationInvariantRate);
  reportBesideMemcpy(state, clock, size_t(w) * h * 4, 50);
  kitDeleteAllGraphs();
}

void BM_RotatedBilinearLayers(benchmark::State& state) { rotatedLayers(state, opaqueImage); }

// The same with layers of partial alpha (a third of their pixels half
// transparent), so every sample weighs its neighbours' alpha.
void BM_RotatedBilinearAlphaLayers(benchmark::State& state) { rotatedLayers(state, alphaImage); }

// 200 alpha sprites of 64 x 64 stretched to 1.5 times their size.
void BM_ScaledAlphaSprites(benchmark::State& state) {
  setScreen(state);
  int w = kitGetScreenWidth(), h = kitGetScreenHeight();
  int32_t sprite = alphaImage(64, 64, 6);
  std::mt19937 rng(9);
  std::vector<std::pair<int, int>> at(200);
  for (auto& p : at) p = {int(rng() % (w - 96)), int(rng() % (h - 96))};
  kitSetDrawFilter(1);
  kitSetBlendMode(1, 255);
  LoopClock clock;
  for (auto _ : state) {
    for (auto& p : at) kitDrawGraphStretched(p.first, p.second, p.first + 96, p.second + 96, sprite, 1);
    kitFlushDraws();
  }
  state.counters["pixels"] = benchmark::Counter(200.0 * 96 * 96, benchmark::Counter::kIsIterationInvariantRate);
  reportBesideMemcpy(state, clock, size_t(w) * h * 4, 200.0 * 96 * 96 / (double(w) * h));
  kitDeleteAllGraphs();
}

// A full-screen picture new each time, turned three times: its first
// turned draw, the draw that makes its row-paired copy, and one from the
// copy. The copy's memory is what the draw that makes it waits on.
void BM_NewTurnedLayer(benchmark::State& state) {
  setScreen(state);
  int w = kitGetScreenWidth(), h = kitGetScreenHeight();
  std::vector<uint32_t> px(static_cast<size_t>(w) * h);
  std::mt19937 rng(4);
  for (uint32_t& p : px) p = 0xFF000000u | (rng() & 0xFFFFFFu);
  kitSetDrawFilter(1);
  kitSetBlendMode(1, 128);
  LoopClock clock;
  for (auto _ : state) {
    const int32_t layer = kitCreateGraphFromPixels(px.data(), w, h, false);
    for (int i = 0; i < 3; ++i) kitDrawGraphRotated(w / 2.0, h / 2.0, 1.25, 0.05 * (i + 1), layer, 1);
    kitFlushDraws();
    kitReleaseHandle(layer);
  }
  reportBesideMemcpy(state, clock, size_t(w) * h * 4, 3);
  kitDeleteAllGraphs();
}

template <void (*Body)(benchmark::State&)>
void OneThread(benchmark::State& state) {
  kitSetDrawThreads(1);
  Body(state);
  kitSetDrawThreads(0);
}

void BM_AlphaBlendFullScreenOneThread(benchmark::State& state) { OneThread<BM_AlphaBlendFullScreen>(state); }
// The SSE2 kernels, as processors without AVX2 draw.
void BM_AlphaBlendFullScreenOneThreadSse2(benchmark::State& state) {
  kitSetAvx2Drawing(false);
  OneThread<BM_AlphaBlendFullScreen>(state);
  kitSetAvx2Drawing(true);
}
void BM_RotatedBilinearLayersOneThread(benchmark::State& state) { OneThread<BM_RotatedBilinearLayers>(state); }
void BM_NewTurnedLayerOneThread(benchmark::State& state) { OneThread<BM_NewTurnedLayer>(state); }
void BM_RotatedBilinearAlphaLayersOneThread(benchmark::State& state) {
  OneThread<BM_RotatedBilinearAlphaLayers>(state);
}
void BM_ScaledAlphaSpritesOneThread(benchmark::State& state) { OneThread<BM_ScaledAlphaSprites>(state); }

#define SIZES ->Args({640, 480})->Args({1280, 720})->Unit(benchmark::kMillisecond)->UseRealTime()
BENCHMARK(BM_Memcpy) SIZES;
BENCHMARK(BM_AlphaBlendFullScreen) SIZES;
BENCHMARK(BM_AlphaBlendFullScreenOneThread) SIZES;
BENCHMARK(BM_AlphaBlendFullScreenOneThreadSse2) SIZES;
BENCHMARK(BM_TileScreen) SIZES;
BENCHMARK(BM_Sprites) SIZES;
BENCHMARK(BM_RotatedBilinearLayers) SIZES;
BENCHMARK(BM_RotatedBilinearLayersOneThread) SIZES;
BENCHMARK(BM_NewTurnedLayerOneThread) SIZES;
BENCHMARK(BM_RotatedBilinearAlphaLayers) SIZES;
BENCHMARK(BM_RotatedBilinearAlphaLayersOneThread) SIZES;
BENCHMARK(BM_ScaledAlphaSprites) SIZES;
BENCHMARK(BM_ScaledAlphaSpritesOneThread) SIZES;

}  // namespace
