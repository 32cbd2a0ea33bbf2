/*
 * Draws the demo tileset in memory and saves it as two PNG files: a one-row base image whose
 * 32-pixel columns are chosen by chip number, and a three-frame pond image. Each pixel function
 * takes coordinates local to one tile and returns a 32-bit colour, with 0 left fully transparent;
 * drawnImage fills a row-major buffer by calling its function once per pixel.
 */
#include "builder/demo_tiles.h"

#include <vector>

#include "builder/demo_game.h"

namespace {


uint32_t grass(int x, int y) { return ((x * 7 + y * 13) % 11 == 0) ? 0xFF3E8E34u : 0xFF4CA242u; }
uint32_t road(int x, int y) { return ((x * 5 + y * 3) % 9 == 0) ? 0xFFB08A58u : 0xFFC8A46Au; }

// A flower: a yellow centre with red petals on a transparent chip.
uint32_t flower(int x, int y) {
  // d is the squared distance from the tile centre (16, 16), so the centre covers radius below 3
  // and the petals radius below 6.
  const int dx = x - kDemoTileSize / 2, dy = y - kDemoTileSize / 2, d = dx * dx + dy * dy;
  if (d < 9) return 0xFFF0D020u;
  if (d < 36) return 0xFFD83040u;
  return 0;
}

uint32_t stone(int x, int y) {
  const int dx = x - kDemoTileSize / 2, dy = y - kDemoTileSize / 2;
  // An ellipse squashed in y: it reaches about 10 pixels either side of the centre and 7 up or
  // down.
  return dx * dx + 2 * dy * dy < 120 ? 0xFF8A8A90u : 0u;
}

// Three frames of water, lighter ripples moving down each frame; pattern
// row 0 (the whole pond) and four more rows of the same water.
uint32_t pond(int x, int y) {
  const int frame = x / kDemoTileSize;
  // Frame 0 has its light rows at y 0, 1, 12, 13 and so on; frame 1 shifts them by 4, to 8, 9, 20,
  // 21.
  return ((y + frame * 4) % 12 < 2) ? 0xFF5AA0E8u : 0xFF2E6CC0u;
}

template <class Pixel>
std::vector<uint32_t> drawnImage(int width, int height, Pixel pixel) {
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels[static_cast<size_t>(y) * width + x] = pixel(x, y);
  return pixels;
}

}  // namespace

bool writeDemoTiles(const std::string& dataFolder) {
  const auto base = drawnImage(8 * kDemoTileSize, kDemoTileSize, [](int x, int y) {
    const int lx = x % kDemoTileSize, ly = y % kDemoTileSize;
    // The image is eight chips wide (256 by 32 pixels); columns 4 to 7 have no chip of their own
    // and fall back to grass.
    switch (x / kDemoTileSize) {
      case kDemoGrassChip: return grass(lx, ly);
      case kDemoRoadChip: return road(lx, ly);
      case kDemoFlowerChip: return flower(lx, ly);
      case kDemoStoneChip: return stone(lx, ly);
      default: return grass(lx, ly);
    }
  });
  const auto water = drawnImage(3 * kDemoTileSize, 5 * kDemoTileSize, pond);
  // The base image is written first, and && skips the pond when that fails.
  return writePngFile(dataFolder + kDemoBaseImage, base, 8 * kDemoTileSize, kDemoTileSize) &&
         writePngFile(dataFolder + kDemoPondImage, water, 3 * kDemoTileSize, 5 * kDemoTileSize);
}
