// A picture erased and shown again from the same file: its graph released
// and the file's bytes decoded anew, as a game that flips between pictures
// does. Arg 0 as the player runs (the released image kept a while), arg 1
// with nothing kept, so each show decodes into fresh memory. Beside them, a
// memcpy of the picture's pixels in the same run.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "memcpy_reference.h"
#include "platform/graph.h"
#include "platform/image_codec.h"
#include "platform/kept_images.h"

namespace {

constexpr int kPictureW = 640;
constexpr int kPictureH = 480;

// Smooth shading with fine grain, compressed as a drawn picture would be.
std::vector<uint8_t> picturePng() {
  std::vector<uint32_t> px(static_cast<size_t>(kPictureW) * kPictureH);
  uint32_t grain = 12345;
  for (int y = 0; y < kPictureH; ++y)
    for (int x = 0; x < kPictureW; ++x) {
      grain = grain * 1103515245u + 12345u;
      const uint32_t n = (grain >> 28) & 7u;
      const uint32_t r = (x * 255 / kPictureW + n) & 255u, g = (y * 255 / kPictureH + n) & 255u;
      px[static_cast<size_t>(y) * kPictureW + x] = 0xFF000000u | r << 16 | g << 8 | ((r + g) / 2);
    }
  std::vector<uint8_t> file;
  kitEncodePng(px.data(), kPictureW, kPictureH, kPictureW, false, 6, file);
  return file;
}

void BM_EraseThenShowPicture(benchmark::State& state) {
  const bool keep = state.range(0) == 0;
  const std::vector<uint8_t> file = picturePng();
  kitDropKeptImages();
  int32_t shown = kitCreateGraphFromMemory(file.data(), file.size());
  LoopClock clock;
  for (auto _ : state) {
    kitReleaseHandle(shown);
    if (!keep) kitDropKeptImages();
    shown = kitCreateGraphFromMemory(file.data(), file.size());
    if (shown < 0) {
      state.SkipWithError("the picture did not load");
      return;
    }
    benchmark::DoNotOptimize(shown);
  }
  reportBesideMemcpy(state, clock, size_t{kPictureW} * kPictureH * 4);
  kitReleaseHandle(shown);
  kitDropKeptImages();
}
BENCHMARK(BM_EraseThenShowPicture)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
