// Decoding and converting a 640 x 480 Ogg Theora clip made by the builder,
// one frame after another on one core, beside a memcpy of the frame's
// pixels ("memcpy_ms"). The goal is under 3 ms a frame.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "builder/movie_writer.h"
#include "memcpy_reference.h"
#include "platform/movie_stream.h"

namespace {

constexpr int kMovieW = 640;
constexpr int kMovieH = 480;
constexpr int kFrames = 48;

// Moving gradients with a block that slides: detail the coder must carry
// in every frame, with key frames a second apart.
const std::vector<uint8_t>& clip() {
  static const std::vector<uint8_t> bytes = [] {
    MovieClip c;
    c.width = kMovieW;
    c.height = kMovieH;
    c.framesPerSecondNumerator = 24;
    c.keyFrameInterval = 24;
    c.quality = 48;
    c.sound = movieTone(440.0, kFrames / 24.0, 48000, 0.4f);
    for (int f = 0; f < kFrames; ++f) {
      std::vector<uint32_t> px(size_t{kMovieW} * kMovieH);
      for (int y = 0; y < kMovieH; ++y)
        for (int x = 0; x < kMovieW; ++x) {
          const bool block = x >= f * 8 && x < f * 8 + 120 && y >= 180 && y < 300;
          px[size_t(y) * kMovieW + x] = block ? 0xFFF0F0F0u
                                         : 0xFF000000u | uint32_t((x + f * 4) & 0xFF) << 16 |
                                               uint32_t((y * 2 + f) & 0xFF) << 8 | uint32_t((x + y) / 5 & 0xFF);
        }
      c.frames.push_back(std::move(px));
    }
    return buildMovie(c);
  }();
  return bytes;
}

void BM_MovieDecodeAndConvert640x480(benchmark::State& state) {
  auto stream = MovieStream::open(clip());
  if (!stream) {
    state.SkipWithError("the clip did not open");
    return;
  }
  std::vector<uint32_t> out(size_t{kMovieW} * kMovieH);
  int64_t frame = 0;
  LoopClock clock;
  for (auto _ : state) {
    // Wrapping to the start costs one seek each pass, as a looping movie does.
    frame = (frame + 1) % kFrames;
    stream->advanceTo(frame);
    stream->picture(out.data());
    benchmark::DoNotOptimize(out.data());
  }
  reportBesideMemcpy(state, clock, out.size() * 4);
}
BENCHMARK(BM_MovieDecodeAndConvert640x480)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MovieConvertOnly640x480(benchmark::State& state) {
  auto stream = MovieStream::open(clip());
  if (!stream) {
    state.SkipWithError("the clip did not open");
    return;
  }
  stream->advanceTo(10);
  std::vector<uint32_t> out(size_t{kMovieW} * kMovieH);
  LoopClock clock;
  for (auto _ : state) {
    stream->picture(out.data());
    benchmark::DoNotOptimize(out.data());
  }
  reportBesideMemcpy(state, clock, out.size() * 4);
}
BENCHMARK(BM_MovieConvertOnly640x480)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
