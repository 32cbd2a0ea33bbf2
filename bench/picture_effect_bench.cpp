// Range operations of the effect command over a list of 10,000 pictures:
// an effect and the mask switch over the whole number range, and copies of
// one picture onto 1,000 numbers spread among the others.

#include <benchmark/benchmark.h>

#include <climits>

#include "pictures/picture_effect.h"
#include "pictures/picture_list.h"

namespace {

void fillList(int32_t count, int32_t step) {
  pictureList = PictureList();
  pictureList.pictures.resize(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) pictureList.pictures[static_cast<size_t>(i)].number = i * step;
  pictureList.rebuildPictureIndex();
}

void wholeRange(benchmark::State& state) {
  fillList(10000, 3);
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
    fillList(10000, 3);
    state.ResumeTiming();
    applyPictureRangeOperation(1000, 1999, static_cast<int32_t>(PictureEffectType::Copy), 0, 0, 0, 0);
  }
  pictureList = PictureList();
}
BENCHMARK(copyAmongOthers);

}  // namespace
