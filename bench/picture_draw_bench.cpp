// A frame of 200 pictures of 64 x 64 to 256 x 256 over a 1280 x 720 screen
// on one drawing thread: turned and zoomed, alpha and additive, some with
// a positive colour (drawn twice). Reports the time per frame beside a
// memcpy of the frame's bytes measured in the same run.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "frame_bench_support.h"
#include "pictures/picture.h"
#include "pictures/picture_draw.h"
#include "platform/blend.h"
#include "platform/draw_state.h"
#include "platform/graph.h"
#include "platform/window.h"

namespace {

constexpr int kPictures = 200;

int32_t spriteImage(int w, int h, std::mt19937& rng) {
  std::vector<uint32_t> px(static_cast<size_t>(w) * h);
  const uint32_t tint = rng() & 0xFFFFFFu;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool edge = x < 2 || y < 2 || x >= w - 2 || y >= h - 2;
      const uint32_t alpha = edge ? 0 : (x + y) % 7 == 0 ? 160 : 255;
      px[static_cast<size_t>(y) * w + x] = alpha << 24 | (tint ^ static_cast<uint32_t>(x * 3 + y * 5));
    }
  return kitCreateGraphFromPixels(px.data(), w, h, true);
}

// Which pictures turn or zoom: all mixed, or the same scene kept upright
// and unscaled, so the cost of the turned and scaled draws shows apart.
enum SceneMix { mixed = 0, upright = 1 };

std::vector<Picture> pictureScene(SceneMix mix) {
  std::mt19937 rng(20261214);
  std::vector<Picture> scene(kPictures);
  int number = 0;
  for (Picture& p : scene) {
    const int w = 64 + static_cast<int>(rng() % 193), h = 64 + static_cast<int>(rng() % 193);
    p.number = number++;
    p.hidden = 0;
    p.remainingFrames = -1;
    p.cellWidth = p.startCellWidth = w;
    p.cellHeight = p.startCellHeight = h;
    p.graphHandle = spriteImage(w, h, rng);
    p.cellHandles = {p.graphHandle};
    p.targetX = p.startX = rng() % kFrameW;
    p.targetY = p.startY = rng() % kFrameH;
    p.anchor = 1;
    p.targetOpacity = p.startOpacity = 128 + static_cast<int32_t>(rng() % 128);
    uint32_t kind = rng() % 8;
    if (mix == upright) kind = 7;
    if (kind < 2) p.targetAngle = p.startAngle = static_cast<int32_t>(rng() % 3600);
    if (kind == 2 || kind == 3) p.targetZoomX = p.startZoomX = p.targetZoomY = p.startZoomY = 50 + rng() % 150;
    p.targetBlend = rng() % 4 == 0 ? 1 : 0;
    if (rng() % 4 == 0) p.targetColor = {static_cast<int32_t>(rng() % 120), 0, 0};  // a second, additive pass
    if (rng() % 4 == 0) p.targetColor.blue = -static_cast<int32_t>(rng() % 200);
  }
  return scene;
}

void BM_PictureFrame(benchmark::State& state) {
  setUpFrameScreen(kFrameW, kFrameH);
  kitSetDrawFilter(1);
  std::vector<Picture> scene = pictureScene(static_cast<SceneMix>(state.range(0)));
  // Pixels covered per frame, a pass each: the second pass of a positive
  // colour counts again.
  double covered = 0;
  for (const Picture& p : scene) {
    const double passes = p.targetColor.red > 0 ? 2 : 1;
    covered += passes * p.cellWidth * p.cellHeight * p.targetZoomX * p.targetZoomY / 10000.0;
  }
  LoopClock clock;
  for (auto _ : state) {
    kitClearDrawTarget();
    for (Picture& p : scene) drawPicture(p, 1);
  }
  const double perFrame = reportFrameBesideMemcpy(state, clock, kFrameW, kFrameH);
  state.counters["ns_per_pixel"] = perFrame * 1e9 / covered;
  kitSetDrawThreads(0);
  kitSetDrawFilter(0);
  kitDeleteAllGraphs();
}

BENCHMARK(BM_PictureFrame)->Arg(mixed)->Arg(upright)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
