#pragma once
// Tile drawing on a tiny screen: 16-pixel tiles, a 64 x 48 drawable graph
// as the target, tileset images written as PNGs into a temporary game
// folder, and the program's ending after an invalid tile recorded instead
// of carried out.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "media/game_folder_support.h"
#include "media/graphic_registry.h"
#include "platform/draw_state.h"
#include "platform/pixels.h"
#include "world/map_draw_links.h"
#include "world/map_layers_draw.h"
#include "world/map_renderer.h"
#include "world/tile_draw_range.h"
#include "world_fixture.h"

inline constexpr int kTile = 16;
inline constexpr int kScreenW = 64;
inline constexpr int kScreenH = 48;
inline constexpr uint32_t kBlack = 0x000000;

class TileDrawTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    tileSize = kTile;
    screenWidth = kScreenW;
    screenHeight = kScreenH;
    screenScale = 1;
    releaseAllGraphics();
    savedLinks_ = mapDrawLinks;
    endings().clear();
    mapDrawLinks.endProgram = [](int code) { endings().push_back(code); };
    mapDrawLinks.maskScreenInUse = nullptr;
    screen_ = kitMakeDrawableGraph(kScreenW, kScreenH, 0);
    kitSetDrawTarget(screen_);
    kitClearDrawTarget();
    kitSetDrawFilter(0);
  }
  void TearDown() override {
    kitSetDrawTarget(-2);
    kitReleaseHandle(screen_);
    releaseAllGraphics();
    mapDrawLinks = savedLinks_;
    WorldTest::TearDown();
  }

  static std::vector<int>& endings() {
    static std::vector<int> codes;
    return codes;
  }

  // A map of w x h empty cells.
  void emptyMap(int w, int h) {
    MapData& map = mapState.mapData;
    map = MapData();
    map.header.width = w;
    map.header.height = h;
    resetLayers(map);
    mapState.tileAttributes.assign(32 + 8 * 4, 0);
    mapState.mapId = 0;
  }
  void put(int layer, int x, int y, int32_t tile) {
    mapState.mapData.layers[static_cast<size_t>(layer)][static_cast<size_t>(x)][static_cast<size_t>(y)] = tile;
  }

  // The base image: 8 x `rows` chips, chip c coloured by chipPixel(c, x, y).
  template <class ChipPixel>
  void baseImage(const std::string& name, int rows, ChipPixel chipPixel) {
    folder_.png(name, 8 * kTile, rows * kTile, [&](int x, int y) {
      return chipPixel((y / kTile) * 8 + x / kTile, x % kTile, y % kTile);
    });
    mapState.baseImageName = name;
  }

  // Every pass of one frame with the display at (x, y) pixels.
  void drawFrame(MapRenderer& renderer, int32_t x = 0, int32_t y = 0) {
    renderer.displayX = x;
    renderer.displayY = y;
    invalidateTileDrawRange();
    drawMapLayers(renderer, 0, -1);
    for (int32_t row = -1; row <= mapState.getMapHeight(); ++row) drawMapLayers(renderer, 1, row);
    drawMapLayers(renderer, 2, -1);
  }

  uint32_t pixel(int x, int y) const { return kitGetGraphPixel(screen_, x, y) & 0xFFFFFFu; }

  GameFolder folder_;
  int32_t screen_ = -1;
  MapDrawLinks savedLinks_;
};

// Solid colours for chips and cells, all different and none black.
inline uint32_t paletteColour(int i) {
  return 0xFF000000u | static_cast<uint32_t>((40 + 13 * i) & 0xFF) << 16 | static_cast<uint32_t>((200 - 9 * i) & 0xFF) << 8 |
         static_cast<uint32_t>((90 + 29 * i) & 0xFF);
}
