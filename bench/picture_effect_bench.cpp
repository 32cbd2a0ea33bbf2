// Range operations of the effect command over a list of 10,000 pictures:
// an effect and the mask switch over the whole number range, and copies of
// one picture onto 1,000 numbers spread among the others.

#include <benchmark/benchmark.h>

#include <climits>

#include "picture_bench_support.h"
#include "pictures/picture_effect.h"
#include "pictures/picture_list.h"

namespace {

void wholeRange(benchmark::State& state) {
  fillPictureList(10000, 3);
  const int32_t code = static_cast<int32_t>(state.range(0));
  for (auto _ : state) applyPictureRangeOperation(INT_MIN, INT_MAX, code, 200, 0, 0, 30);
  pictureList = PictureList();
}
BENCHMARK(wholeRange)
    ->Arg(static_cast<int32_t>(PictureEffectType::Flash))
    ->Arg(static_cast<int32_t>(PictureEffectType::MaskOff));

void copyAmongOthers(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    fillPictureList(10000, 3);
    state.ResumeTiming();
    applyPictureRangeOperation(1000, 1999, static_cast<int32_t>(PictureEffectType::Copy), 0, 0, 0, 0);
  }
  pictureList = PictureList();
}
BENCHMARK(copyAmongOthers);

}  // namespace
