// kitFilterGraph over a full 1280 x 720 graph, on one thread and with the
// drawing threads, each beside a memcpy of the graph's bytes measured in
// the same run ("x_memcpy": memcpy's time over the filter's).

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "memcpy_reference.h"
#include "platform/blend.h"
#include "platform/graph.h"
#include "platform/graph_filter.h"

namespace {


void filter(benchmark::State& state, int threads, int type, int p1, int p2, int p3, int p4, int p5) {
  kitSetDrawThreads(threads);
  std::mt19937 rng(5);
  std::vector<uint32_t> px(size_t{kFrameW} * kFrameH);
  for (uint32_t& p : px) p = rng();
  int32_t g = kitCreateGraphFromPixels(px.data(), kFrameW, kFrameH, true);
  LoopClock clock;
  for (auto _ : state) kitFilterGraph(g, type, p1, p2, p3, p4, p5);
  reportBesideMemcpy(state, clock, size_t{kFrameW} * kFrameH * 4);
  kitDeleteAllGraphs();
  kitSetDrawThreads(0);
}

#define FILTER(name, ...)                                                                       \
  void BM_##name##OneThread(benchmark::State& s) { filter(s, 1, __VA_ARGS__); }                 \
  void BM_##name##Pool(benchmark::State& s) { filter(s, 0, __VA_ARGS__); }                      \
  BENCHMARK(BM_##name##OneThread)->Unit(benchmark::kMillisecond)->UseRealTime();                \
  BENCHMARK(BM_##name##Pool)->Unit(benchmark::kMillisecond)->UseRealTime();

FILTER(FilterHsb, kKitFilterHsb, 0, 40, 60, 30, 0)
FILTER(FilterHsbSetHue, kKitFilterHsb, 1, 200, -80, -40, 0)
FILTER(FilterGauss8, kKitFilterGauss, 8, 200, 0, 0, 0)
FILTER(FilterGauss32, kKitFilterGauss, 32, 1000, 0, 0, 0)
FILTER(FilterInvert, kKitFilterInvert, 0, 0, 0, 0, 0)
FILTER(FilterLevels, kKitFilterLevel, 20, 230, 140, 10, 250)

}  // namespace
