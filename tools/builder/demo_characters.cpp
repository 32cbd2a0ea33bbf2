/*
 * Paints the demo's character sheets in memory and saves them as PNG files. sheet() draws the same
 * figure in every tile-sized cell of a 6 x 4 grid; the writers choose only the body colour and the
 * path. cx is the horizontal offset from the cell's centre and cy the row within the cell. With a
 * 32-pixel tile, the head spans rows 4 to 11 with |cx| up to 4, and the body spans rows 12 to 30
 * with |cx| up to 7.
 */
#include "builder/demo_characters.h"

#include <cstdint>
#include <vector>

#include "builder/demo_game.h"
#include "builder/demo_tiles.h"

namespace {

constexpr int kSheetColumns = 6;
constexpr int kSheetRows = 4;

// Every cell holds the same figure: a body of `body` under a pale head,
// on a transparent background.
std::vector<uint32_t> sheet(uint32_t body) {
  const int width = kSheetColumns * kDemoTileSize, height = kSheetRows * kDemoTileSize;
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, 0u);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int cx = x % kDemoTileSize - kDemoTileSize / 2, cy = y % kDemoTileSize;
      uint32_t c = 0;
      if (cy >= kDemoTileSize / 8 && cy < kDemoTileSize * 3 / 8 && cx * cx < (kDemoTileSize / 6) * (kDemoTileSize / 6)) c = 0xFFF0C8A0u;
      else if (cy >= kDemoTileSize * 3 / 8 && cy < kDemoTileSize - 1 && cx * cx < (kDemoTileSize / 4) * (kDemoTileSize / 4)) c = body;
      pixels[static_cast<size_t>(y) * width + x] = c;
    }
  return pixels;
}

}  // namespace

bool writeDemoCharacters(const std::string& dataFolder) {
  // The sign sheet is written only if the hero sheet was written.
  return writePngFile(dataFolder + kDemoHeroImage, sheet(0xFF3050D0u), kSheetColumns * kDemoTileSize, kSheetRows * kDemoTileSize) &&
         writePngFile(dataFolder + kDemoSignImage, sheet(0xFF806030u), kSheetColumns * kDemoTileSize, kSheetRows * kDemoTileSize);
}

bool writeDemoCharacterSheet(const std::string& path) {
  return writePngFile(path, sheet(0xFF30A050u), kSheetColumns * kDemoTileSize, kSheetRows * kDemoTileSize);
}
