// One map frame of the tile layers as the scene draws it: three full
// layers (opaque chips, chips with transparent parts, animated autotiles
// drawn as quarters) through the three passes, on a 100 x 100 map with
// 32-pixel tiles scrolling by a few pixels each frame, on one drawing
// thread. Rows at 1280 x 720 and 640 x 480 report the frame time beside a
// memcpy of the frame's bytes timed in the same run ("memcpy_ms"), and
// how many such memcpys one frame costs ("memcpys_per_frame").
// Sprites and fog join the frame when they are drawn.

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "builder/demo_game.h"
#include "core/globals.h"
#include "core/screen_geometry.h"
#include "media/graphic_registry.h"
#include "memcpy_reference.h"
#include "platform/blend.h"
#include "platform/draw_batch.h"
#include "platform/draw_state.h"
#include "platform/graph.h"
#include "platform/window.h"
#include "world/map_layers_draw.h"
#include "world/map_renderer.h"
#include "world/map_state.h"
#include "world/tile_draw_range.h"

namespace {

constexpr int kT = 32;
constexpr int kMapSide = 100;

// Sixteen opaque chips in the first two rows, sixteen with a transparent
// margin and a soft rim in the next two.
uint32_t basePixel(int x, int y) {
  const int chip = (y / kT) * 8 + x / kT;
  const uint32_t colour = 0x00302010u * static_cast<uint32_t>(chip % 7 + 1) + static_cast<uint32_t>((x * 3 + y) & 0x1F);
  if (chip < 16) return 0xFF000000u | colour;
  const int lx = x % kT, ly = y % kT;
  const int edge = std::min(std::min(lx, kT - 1 - lx), std::min(ly, kT - 1 - ly));
  const uint32_t alpha = edge < 4 ? 0u : edge < 6 ? 128u : 255u;
  return alpha << 24 | colour;
}

// Three frames of water with a see-through ripple in every quarter.
uint32_t autotilePixel(int x, int y) {
  const uint32_t alpha = ((x + y * 3) % 16 < 3) ? 96u : 255u;
  return alpha << 24 | static_cast<uint32_t>(0x2060C0 + ((x / kT) * 0x080808));
}

template <class Pixel>
bool writeImage(const std::string& path, int w, int h, Pixel pixel) {
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) pixels[static_cast<size_t>(y) * w + x] = pixel(x, y);
  return writePngFile(path, pixels, w, h);
}

class TileFrameScene {
 public:
  TileFrameScene(int width, int height) {
    char name[] = "/tmp/kova_map_bench_XXXXXX";
    if (::mkdtemp(name)) folder_ = std::string(name) + "/";
    savedData_ = dataPath;
    dataPath = folder_;
    writeImage(folder_ + "base.png", 8 * kT, 4 * kT, basePixel);
    writeImage(folder_ + "water.png", 3 * kT, 5 * kT, autotilePixel);
    kitSetScreenMode(width, height, 32, 60);
    kitSetDrawTarget(-2);
    screenWidth = width;
    screenHeight = height;
    screenScale = 1;
    tileSize = kT;
    mapState = MapState();
    MapData& map = mapState.mapData;
    map.header.width = map.header.height = kMapSide;
    resetLayers(map);
    for (int x = 0; x < kMapSide; ++x)
      for (int y = 0; y < kMapSide; ++y) {
        map.layers[0][x][y] = (x * 7 + y * 3) % 16;
        map.layers[1][x][y] = 16 + (x * 5 + y) % 16;
        // Four quarters from four pattern rows.
        map.layers[2][x][y] = 200000 + ((x + y) % 5) * 1000 + (x % 5) * 100 + (y % 5) * 10 + (x * y) % 5;
      }
    mapState.tileAttributes.assign(64, 0);
    mapState.baseImageName = "base.png";
    mapState.autotileImageNames[0] = "water.png";
    releaseAllGraphics();
    renderer_ = MapRenderer();
  }
  ~TileFrameScene() {
    releaseAllGraphics();
    mapState = MapState();
    dataPath = savedData_;
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // The tile part of drawMapScene: pass 0, every row of pass 1, pass 2.
  void drawFrame(int frame) {
    mapState.frameCounter = frame;
    renderer_.displayX = 500 + (frame * 3) % 700;
    renderer_.displayY = 300 + (frame * 2) % 500;
    invalidateTileDrawRange();
    drawMapLayers(renderer_, 0, -1);
    const TileDrawRange range = loadTileDrawRange();
    const int32_t top = renderer_.displayY / kT;
    for (int32_t r = range.firstRow; r < range.rowEnd; ++r) drawMapLayers(renderer_, 1, top + r);
    drawMapLayers(renderer_, 2, -1);
    kitFlushDraws();
  }

 private:
  std::string folder_, savedData_;
  MapRenderer renderer_;
};

void mapFrame(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  kitSetDrawThreads(1);
  {
    TileFrameScene scene(width, height);
    int frame = 0;
    scene.drawFrame(frame);
    LoopClock clock;
    for (auto _ : state) scene.drawFrame(++frame);
    const double perFrame = clock.secondsPerIteration(state);
    const size_t bytes = static_cast<size_t>(width) * height * 4;
    state.counters["memcpys_per_frame"] = perFrame / memcpySeconds(bytes);
    reportBesideMemcpy(state, clock, bytes);
  }
  kitSetDrawThreads(0);
  kitDeleteAllGraphs();
}

BENCHMARK(mapFrame)->Name("BM_MapTileFrame")->Args({1280, 720})->Args({640, 480})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
