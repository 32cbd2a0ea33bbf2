#pragma once
// The bandwidth yardstick of the drawing benchmarks: the best time of a
// plain memcpy of the same bytes, measured in the same run, so a figure
// reads as "so many memcpys" whatever else the machine is doing.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

// The screen the drawing benchmarks fill.
inline constexpr int kFrameW = 1280;
inline constexpr int kFrameH = 720;

// Best of a few memcpys of bytes, in seconds.
inline double memcpySeconds(size_t bytes) {
  std::vector<uint8_t> a(bytes, 1), b(bytes, 2);
  double best = 1e9;
  for (int i = 0; i < 40; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    std::memcpy(b.data(), a.data(), bytes);
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  return best;
}

// Times the benchmark loop by the wall clock, for reportBesideMemcpy.
class LoopClock {
 public:
  LoopClock() : start_(std::chrono::steady_clock::now()) {}
  double secondsPerIteration(const benchmark::State& state) const {
    double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    return state.iterations() > 0 ? total / double(state.iterations()) : total;
  }

 private:
  std::chrono::steady_clock::time_point start_;
};

// Adds "memcpy_ms" (a memcpy of frameBytes) and "x_memcpy" (the share of
// memcpy's speed the benchmark reached: 0.25 is a quarter as fast) to a
// benchmark whose iteration does the work of copyEquivalents memcpys.
inline void reportBesideMemcpy(benchmark::State& state, const LoopClock& clock, size_t frameBytes,
                               double copyEquivalents = 1) {
  const double perIteration = clock.secondsPerIteration(state);
  const double copy = memcpySeconds(frameBytes);
  state.counters["memcpy_ms"] = copy * 1e3;
  state.counters["x_memcpy"] = copy * copyEquivalents / perIteration;
}
