// A heavy game frame at 1280 x 720 drawn through the kit's own calls, as the
// player draws one: three tile layers (16 and 32 pixel chips), 100 sprites
// of 32 x 32 and 200 pictures of 64 to 256 pixels, 90 of them scaled or
// turned with bilinear sampling, some added, some with brightness offsets.
// The frame is made from a fixed seed, so every run draws the same pixels.
// Each row reports the frame time beside a memcpy of the frame's bytes in
// the same run ("x_memcpy": memcpy's time over the frame's) and, as
// "flush_ms", the part spent finishing the recorded draws at the frame's
// end (with the pool the rest went on recording them while the workers
// replayed). BM_HeavyPartOneThread draws one part of the frame alone (a
// tile layer, the sprites, or the pictures of one kind), to show where the
// frame's time goes. The small-draw rows give the cost of one 8 x 8 draw
// call, drawn at once and recorded for the pool.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include "memcpy_reference.h"
#include "platform/blend.h"
#include "platform/draw_batch.h"
#include "platform/draw_graph.h"
#include "platform/draw_state.h"
#include "platform/graph.h"
#include "platform/window.h"

namespace {


// Sprite-like pixels: a transparent margin, a soft rim of partial alpha,
// an opaque body; opaque pixels everywhere when withAlpha is false.
std::vector<uint32_t> spritePixels(int w, int h, std::mt19937& rng, bool withAlpha, int margin) {
  std::vector<uint32_t> px(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int edge = std::min(std::min(x, w - 1 - x), std::min(y, h - 1 - y));
      uint32_t a = !withAlpha || edge >= margin + 2 ? 255u : edge < margin ? 0u : 96u + 64u * (edge - margin);
      px[static_cast<size_t>(y) * w + x] = (a << 24) | (rng() & 0xFFFFFFu);
    }
  return px;
}

int32_t makeGraph(int w, int h, std::mt19937& rng, bool withAlpha, int margin) {
  std::vector<uint32_t> px = spritePixels(w, h, rng, withAlpha, margin);
  return kitCreateGraphFromPixels(px.data(), w, h, withAlpha);
}

// A sheet of chips: some fully transparent, some opaque, some with a
// transparent margin, as map chip sets hold.
int32_t makeChipSheet(int chip, int perSide, std::mt19937& rng) {
  const int side = chip * perSide;
  std::vector<uint32_t> px(static_cast<size_t>(side) * side);
  for (int cy = 0; cy < perSide; ++cy)
    for (int cx = 0; cx < perSide; ++cx) {
      int kind = static_cast<int>(rng() % 4);  // 0 empty, 1 opaque, 2-3 shaped
      std::vector<uint32_t> c = spritePixels(chip, chip, rng, kind != 1, kind == 0 ? chip : chip / 8);
      for (int y = 0; y < chip; ++y)
        for (int x = 0; x < chip; ++x)
          px[static_cast<size_t>(cy * chip + y) * side + cx * chip + x] = c[static_cast<size_t>(y) * chip + x];
    }
  return kitCreateGraphFromPixels(px.data(), side, side, true);
}

struct HeavyPicture {
  int32_t graph;
  int x, y;
  int mode, param;
  int red, green, blue;
  bool turned;  // drawn through the rotated form with bilinear sampling
  double rate, angle;
};

struct Frame {
  int32_t ground, chips16, chips32, sprites;
  std::vector<int> layer0, layer1, layer2;  // chip index per cell
  std::vector<std::pair<int, int>> spriteAt;
  std::vector<int> spriteCell;
  std::vector<HeavyPicture> pictures;
};

Frame makeFrame() {
  std::mt19937 rng(27);
  Frame f;
  f.ground = kitCreateGraphFromPixels(spritePixels(256, 256, rng, false, 0).data(), 256, 256, false);
  f.chips16 = makeChipSheet(16, 16, rng);
  f.chips32 = makeChipSheet(32, 8, rng);
  f.sprites = makeGraph(32 * 12, 32 * 8, rng, true, 3);
  for (int i = 0; i < (kFrameW / 16) * (kFrameH / 16); ++i) f.layer0.push_back(static_cast<int>(rng() % 256));
  for (int i = 0; i < (kFrameW / 16) * (kFrameH / 16); ++i) f.layer1.push_back(static_cast<int>(rng() % 256));
  for (int i = 0; i < (kFrameW / 32) * ((kFrameH + 31) / 32); ++i) f.layer2.push_back(static_cast<int>(rng() % 64));
  for (int i = 0; i < 100; ++i) {
    f.spriteAt.push_back({static_cast<int>(rng() % (kFrameW - 32)), static_cast<int>(rng() % (kFrameH - 32))});
    f.spriteCell.push_back(static_cast<int>(rng() % 96));
  }
  std::vector<int32_t> art;
  for (int side : {64, 96, 128, 160, 192, 224, 256, 80}) art.push_back(makeGraph(side, side * 3 / 4, rng, true, 2));
  for (int i = 0; i < 200; ++i) {
    HeavyPicture p{};
    p.graph = art[rng() % art.size()];
    p.x = static_cast<int>(rng() % kFrameW) - 64;
    p.y = static_cast<int>(rng() % kFrameH) - 64;
    int kind = static_cast<int>(rng() % 10);
    p.mode = kind < 6 ? 1 : kind < 8 ? 2 : 0;
    p.param = 128 + static_cast<int>(rng() % 128);
    bool tinted = rng() % 4 == 0;
    p.red = tinted ? 128 + static_cast<int>(rng() % 128) : 255;
    p.green = tinted ? 128 + static_cast<int>(rng() % 128) : 255;
    p.blue = tinted ? 128 + static_cast<int>(rng() % 128) : 255;
    p.turned = i % 20 < 9;  // 90 of 200
    p.rate = 0.5 + (rng() % 1000) / 1000.0;
    p.angle = i % 2 ? 0.0 : (rng() % 6283) / 1000.0;  // half of them only scaled
    f.pictures.push_back(p);
  }
  return f;
}

// The parts of the frame, each drawable alone to see where its time goes:
// the tile layers, the sprites and the pictures of each kind (upright,
// scaled only, turned). kAllParts draws them all in the frame's order.
enum FramePart { kGround, kChips16, kChips32, kSprites, kUpright, kScaled, kTurned, kPartCount, kAllParts = -1 };

void drawParts(const Frame& f, int part) {
  auto in = [part](int p) { return part == kAllParts || part == p; };
  kitSetDrawFilter(0);
  kitSetBlendMode(0, 255);
  kitSetDrawBrightness(255, 255, 255);
  if (in(kGround))
    for (int y = 0, k = 0; y < kFrameH; y += 16)
      for (int x = 0; x < kFrameW; x += 16, ++k) {
        int c = f.layer0[k];
        kitDrawGraphRect(x, y, (c % 16) * 16, (c / 16) * 16, 16, 16, f.ground, 0);
      }
  if (in(kChips16))
    for (int y = 0, k = 0; y < kFrameH; y += 16)
      for (int x = 0; x < kFrameW; x += 16, ++k) {
        int c = f.layer1[k];
        kitDrawGraphRect(x, y, (c % 16) * 16, (c / 16) * 16, 16, 16, f.chips16, 1);
      }
  if (in(kChips32))
    for (int y = 0, k = 0; y < kFrameH; y += 32)
      for (int x = 0; x < kFrameW; x += 32, ++k) {
        int c = f.layer2[k];
        kitDrawGraphRect(x, y, (c % 8) * 32, (c / 8) * 32, 32, 32, f.chips32, 1);
      }
  kitSetBlendMode(1, 255);
  if (in(kSprites))
    for (size_t i = 0; i < f.spriteAt.size(); ++i) {
      int c = f.spriteCell[i];
      kitDrawGraphRect(f.spriteAt[i].first, f.spriteAt[i].second, (c % 12) * 32, (c / 12) * 32, 32, 32, f.sprites, 1);
    }
  for (const HeavyPicture& p : f.pictures) {
    if (!in(!p.turned ? kUpright : p.angle == 0 ? kScaled : kTurned)) continue;
    kitSetBlendMode(p.mode, p.param);
    kitSetDrawBrightness(p.red, p.green, p.blue);
    if (p.turned) {
      kitSetDrawFilter(1);
      kitDrawGraphRotated(p.x + 64.0, p.y + 64.0, p.rate, p.angle, p.graph, 1);
      kitSetDrawFilter(0);
    } else {
      kitDrawGraph(p.x, p.y, p.graph, 1);
    }
  }
  kitSetDrawBrightness(255, 255, 255);
  kitSetBlendMode(0, 255);
}

void drawFrame(const Frame& f) { drawParts(f, kAllParts); }

void heavyFrame(benchmark::State& state, int threads) {
  kitSetScreenMode(kFrameW, kFrameH, 32, 60);
  kitSetDrawTarget(-2);
  kitSetDrawThreads(threads);
  Frame f = makeFrame();
  LoopClock clock;
  double flushing = 0;
  for (auto _ : state) {
    drawFrame(f);
    // As presenting the frame would: draws recorded for the threads run now.
    const auto from = std::chrono::steady_clock::now();
    kitFlushDraws();
    flushing += std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
  }
  reportBesideMemcpy(state, clock, size_t{kFrameW} * kFrameH * 4);
  // The time the frame's recorded draws took to replay at the end.
  state.counters["flush_ms"] = state.iterations() > 0 ? flushing * 1e3 / double(state.iterations()) : 0;
  kitSetDrawThreads(0);
  kitDeleteAllGraphs();
}

// One part of the frame on one core, drawn over a whole frame drawn once
// before (the pixels under it as in the frame).
void BM_HeavyPartOneThread(benchmark::State& state) {
  kitSetScreenMode(kFrameW, kFrameH, 32, 60);
  kitSetDrawTarget(-2);
  kitSetDrawThreads(1);
  Frame f = makeFrame();
  drawFrame(f);
  static const char* const names[kPartCount] = {"ground",  "chips16", "chips32", "sprites",
                                                "upright", "scaled",  "turned"};
  const int part = static_cast<int>(state.range(0));
  state.SetLabel(names[part]);
  LoopClock clock;
  for (auto _ : state) drawParts(f, part);
  reportBesideMemcpy(state, clock, size_t{kFrameW} * kFrameH * 4);
  kitSetDrawThreads(0);
  kitDeleteAllGraphs();
}

void BM_HeavyFrameOneThread(benchmark::State& state) { heavyFrame(state, 1); }
void BM_HeavyFramePool(benchmark::State& state) { heavyFrame(state, 0); }

// 10000 draws of an 8 x 8 chip with alpha: the fixed cost of a draw call,
// drawn at once on one thread or, with the pool, recorded for the bands
// ("record_ns": a recorded call before the flush that draws them).
void smallDrawCalls(benchmark::State& state, int threads) {
  kitSetScreenMode(kFrameW, kFrameH, 32, 60);
  kitSetDrawTarget(-2);
  kitSetDrawThreads(threads);
  kitSetBlendMode(1, 255);
  std::mt19937 rng(8);
  int32_t chip = makeGraph(8, 8, rng, true, 1);
  constexpr int kCalls = 10000;
  LoopClock clock;
  double recording = 0;
  for (auto _ : state) {
    const auto from = std::chrono::steady_clock::now();
    for (int i = 0; i < kCalls; ++i) kitDrawGraph((i * 8) % kFrameW, ((i * 8) / kFrameW * 8) % kFrameH, chip, 1);
    recording += std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
    kitFlushDraws();
  }
  state.counters["ns_per_call"] = clock.secondsPerIteration(state) * 1e9 / kCalls;
  if (threads != 1 && state.iterations() > 0)
    state.counters["record_ns"] = recording * 1e9 / kCalls / double(state.iterations());
  kitSetBlendMode(0, 255);
  kitSetDrawThreads(0);
  kitDeleteAllGraphs();
}

void BM_SmallDrawCall(benchmark::State& state) { smallDrawCalls(state, 1); }
void BM_SmallDrawCallPool(benchmark::State& state) { smallDrawCalls(state, 0); }

BENCHMARK(BM_HeavyFrameOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HeavyFramePool)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HeavyPartOneThread)->DenseRange(0, kPartCount - 1)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_SmallDrawCall)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_SmallDrawCallPool)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
