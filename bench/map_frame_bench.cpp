// One map frame as the scene draws it, on one drawing thread, at 1280 x 720
// and 640 x 480, on a 100 x 100 map of 32-pixel tiles whose view moves a
// few pixels each frame. Two benchmarks:
// - BM_MapTileFrame: the three full tile layers alone (opaque chips, chips
//   with transparent parts, animated autotiles drawn as quarters) through
//   the three passes.
// - BM_MapFrame: the whole map scene through drawMapScene: the same three
//   layers, 100 events walking at random with their walking animation
//   spread over the view, the hero, and a fog as large as the screen at
//   opacity 128 over everything. The events' movement runs between the
//   frames and is not timed; the Time column and "ms_per_frame" are the
//   drawing alone.
// Each row reports the frame's time beside a memcpy of the frame's bytes
// timed in the same run ("memcpy_ms") and their ratio.

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "builder/demo_game.h"
#include "core/globals.h"
#include "core/random.h"
#include "core/screen_geometry.h"
#include "frame_bench_support.h"
#include "media/graphic_registry.h"
#include "memcpy_reference.h"
#include "platform/blend.h"
#include "platform/draw_batch.h"
#include "platform/draw_state.h"
#include "platform/graph.h"
#include "platform/window.h"
#include "state/screen_state.h"
#include "state/system_state.h"
#include "world/game_player.h"
#include "world/map_layers_draw.h"
#include "world/map_renderer.h"
#include "world/map_scene.h"
#include "world/map_state.h"
#include "world/tile_draw_range.h"

namespace {

constexpr int kT = 32;
constexpr int kMapSide = 100;
constexpr int kWalkers = 100;
// A character sheet of 6 x 4 cells (three patterns, eight directions).
constexpr int kCellW = 32, kCellH = 48;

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

// A figure in every cell: an opaque body with a soft outline, clear around.
uint32_t walkerPixel(int x, int y) {
  const int lx = x % kCellW - kCellW / 2, ly = y % kCellH - kCellH / 2;
  const int d = lx * lx * 4 + ly * ly;
  const uint32_t colour = 0x00804020u + static_cast<uint32_t>((x / kCellW) * 0x101010 + (y / kCellH) * 0x000820);
  if (d < 380) return 0xFF000000u | colour;
  if (d < 480) return 0x80000000u | colour;
  return 0;
}

// Mist: grey, lighter and darker in slow waves.
uint32_t fogPixel(int x, int y) {
  const uint32_t level = 0xA0u + static_cast<uint32_t>(((x / 7 + y / 5) % 32) * 2);
  return 0xFF000000u | level << 16 | level << 8 | level;
}

template <class Pixel>
bool writeImage(const std::string& path, int w, int h, Pixel pixel) {
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) pixels[static_cast<size_t>(y) * w + x] = pixel(x, y);
  return writePngFile(path, pixels, w, h);
}

// A temporary game folder with the tileset images, the screen on one
// drawing thread and the 100 x 100 map of three full layers in mapState.
class TileMapSetUp {
 public:
  TileMapSetUp(int width, int height) {
    char name[] = "/tmp/kova_map_bench_XXXXXX";
    if (::mkdtemp(name)) folder_ = std::string(name) + "/";
    savedData_ = dataPath;
    dataPath = folder_;
    writeImage(folder_ + "base.png", 8 * kT, 4 * kT, basePixel);
    writeImage(folder_ + "water.png", 3 * kT, 5 * kT, autotilePixel);
    setUpFrameScreen(width, height);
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
    mapState.tileTags.assign(64, 0);
    mapState.baseImageName = "base.png";
    mapState.autotileImageNames[0] = "water.png";
    mapState.mapId = 0;
    releaseAllGraphics();
  }
  ~TileMapSetUp() {
    releaseAllGraphics();
    mapState = MapState();
    dataPath = savedData_;
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    kitSetDrawThreads(0);
    kitDeleteAllGraphs();
  }
  const std::string& folder() const { return folder_; }

 private:
  std::string folder_, savedData_;
};

// The view of frame `frame`, in quarter pixels: it moves a few pixels a
// frame over the middle of the map, back to its start every 32 frames.
int32_t viewX(int frame) { return 4 * (40 * kT + (frame * 3) % 96); }
int32_t viewY(int frame) { return 4 * (40 * kT + (frame * 2) % 64); }

class TileFrameScene : public TileMapSetUp {
 public:
  using TileMapSetUp::TileMapSetUp;

  // The tile part of drawMapScene: pass 0, every row of pass 1, pass 2.
  void drawFrame(int frame) {
    mapState.frameCounter = frame;
    renderer_.displayX = viewX(frame) / 4;
    renderer_.displayY = viewY(frame) / 4;
    invalidateTileDrawRange();
    drawMapLayers(renderer_, 0, -1);
    const TileDrawRange range = loadTileDrawRange();
    const int32_t top = renderer_.displayY / kT;
    for (int32_t r = range.firstRow; r < range.rowEnd; ++r) drawMapLayers(renderer_, 1, top + r);
    drawMapLayers(renderer_, 2, -1);
    kitFlushDraws();
  }

 private:
  MapRenderer renderer_;
};

void BM_MapTileFrame(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  TileFrameScene scene(width, height);
  int frame = 0;
  scene.drawFrame(frame);
  LoopClock clock;
  for (auto _ : state) scene.drawFrame(++frame);
  reportFrameBesideMemcpy(state, clock, width, height);
}

// The whole map scene: the tile map above, walkers, the hero and the fog.
class WholeMapScene : public TileMapSetUp {
 public:
  WholeMapScene(int width, int height) : TileMapSetUp(width, height) {
    writeImage(folder() + "walker.png", 6 * kCellW, 4 * kCellH, walkerPixel);
    writeImage(folder() + "fog.png", width, height, fogPixel);
    frameUnit = 1;
    nextRandom(2, 4321);
    systemState = SystemState();
    player = Game_Player();
    mapState.displayX = viewX(0);
    mapState.displayY = viewY(0);
    // Ten rows of ten walkers over the view, clear of its edges.
    const int columns = width / kT - 6, rows = height / kT - 6;
    MapData& map = mapState.mapData;
    for (int i = 0; i < kWalkers; ++i) {
      MapEventData definition;
      definition.id = i;
      definition.name = "walker" + std::to_string(i);
      definition.x = 43 + (i % 10) * columns / 10;
      definition.y = 43 + (i / 10) * rows / 10;
      EventPage page;
      page.graphicName = "walker.png";
      // Random moves at speed 4 without rest, with the walking animation.
      page.moveSettings.bytes = {2, 2, 4, 0, 0x02, 0};
      definition.pages = {page};
      map.events.push_back(definition);
    }
    mapState.events.reserve(kWalkers);
    for (const MapEventData& definition : map.events) mapState.events.emplace_back(0, definition);
    setCharacterGraphic(player, "walker.png");
    player.setCharacterPosition(43 + columns / 2, 43 + rows / 2, 0);
    player.gatherFollowers();
    resetSceneSprites(scene_);
    // After the reset, which clears the scene's fog.
    systemState.fogFile = "fog.png";
    systemState.fogOpacity = 128;
    systemState.fogBlend = 0;
    screenState.fogChanged = 1;
  }
  ~WholeMapScene() {
    player = Game_Player();
    systemState = SystemState();
    screenState = ScreenState();
  }

  // The world's frame: the walkers move and animate; the view moves on.
  // Every 64 frames the walkers start again from their places, so that
  // none wanders out of the view.
  void update(int frame) {
    if (frame % 64 == 0)
      for (size_t i = 0; i < mapState.events.size(); ++i) {
        const MapEventData& definition = mapState.mapData.events[i];
        mapState.events[i].setCharacterPosition(definition.x, definition.y, 0);
      }
    mapState.updateMap();
    player.updatePlayer(0, 1);
    mapState.displayX = viewX(frame);
    mapState.displayY = viewY(frame);
    scene_.drawOriginX = mapState.displayX / 4;
    scene_.drawOriginY = mapState.displayY / 4;
  }

  void drawFrame() {
    drawMapScene(scene_);
    kitFlushDraws();
  }

 private:
  MapScene scene_;
};

void BM_MapFrame(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  WholeMapScene scene(width, height);
  int frame = 0;
  scene.update(frame);
  scene.drawFrame();
  double drawing = 0;
  for (auto _ : state) {
    scene.update(++frame);
    const auto start = std::chrono::steady_clock::now();
    scene.drawFrame();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    drawing += seconds;
  }
  reportFrameTimeBesideMemcpy(state, state.iterations() > 0 ? drawing / double(state.iterations()) : drawing, width,
                              height);
}

BENCHMARK(BM_MapTileFrame)->Args({1280, 720})->Args({640, 480})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MapFrame)->Args({1280, 720})->Args({640, 480})->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
