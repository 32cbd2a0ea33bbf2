// The per-frame picture update over 10,000 moving records, and the frame
// in which most of them finish their erase at once: every second record,
// or one long run of neighbours, leaves the list.

#include <benchmark/benchmark.h>

#include "pictures/picture_erase.h"
#include "pictures/picture_frame.h"
#include "pictures/picture_list.h"
#include "pictures/picture_move.h"

namespace {

constexpr int32_t kKeep = -1000000;

void fillMovingList(int32_t count) {
  pictureList = PictureList();
  pictureList.pictures.resize(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    Picture& p = pictureList.pictures[static_cast<size_t>(i)];
    p.number = i;
    p.hidden = 0;
    movePicture(p, i, i, kKeep, kKeep, 15, 1000000, kKeep, kKeep, kKeep, 0x1000000, 0, 0);
  }
  pictureList.rebuildPictureIndex();
}

void updateMoving(benchmark::State& state) {
  fillMovingList(10000);
  for (auto _ : state) updatePictures();
  pictureList = PictureList();
}
BENCHMARK(updateMoving);

// Arg 0: every second record finishes; 1: all but the last one, as a run.
void removeFinished(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    fillMovingList(10000);
    for (size_t i = 0; i + 1 < pictureList.pictures.size(); ++i)
      if (state.range(0) == 1 || i % 2 == 0) erasePicture(pictureList.pictures[i], 0, 0, 0x1000000);
    state.ResumeTiming();
    updatePictures();
  }
  pictureList = PictureList();
}
BENCHMARK(removeFinished)->Arg(0)->Arg(1);

}  // namespace
