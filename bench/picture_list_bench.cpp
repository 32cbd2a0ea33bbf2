// Looking pictures up by number in a list of 10,000 records, with the index
// fresh and after many insertions without a rebuild, and the per-frame
// release pass with a few candidates over that list.

#include <benchmark/benchmark.h>

#include "picture_bench_support.h"
#include "pictures/picture_image_cache.h"
#include "pictures/picture_list.h"

namespace {

void lookUps(benchmark::State& state) {
  fillPictureList(10000, 3);
  if (state.range(0) == 1) {
    // Copies land between the records without a rebuild.
    for (int32_t n = 1; n < 30000; n += 30) {
      int32_t position = 0;
      findPicture(n, position);
      pictureList.pictures.insert(pictureList.pictures.begin() + position, Picture())->number = n;
    }
  }
  int32_t number = 0;
  for (auto _ : state) {
    int32_t position = 0;
    findPicture(number, position);
    benchmark::DoNotOptimize(position);
    number = (number + 7919) % 30000;
  }
  pictureList = PictureList();
}
BENCHMARK(lookUps)->Arg(0)->Arg(1);

void releasePass(benchmark::State& state) {
  fillPictureList(10000, 1);
  for (Picture& p : pictureList.pictures) p.sourceName = "Picture/shown.png";
  for (auto _ : state) {
    for (int i = 0; i < 4; ++i) releaseCandidates["Picture/given_up_" + std::to_string(i) + ".png"] = 1;
    releaseUnusedPictureImages();
  }
  pictureList = PictureList();
}
BENCHMARK(releasePass);

}  // namespace
