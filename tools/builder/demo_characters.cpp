#include "builder/demo_characters.h"

#include <cstdint>
#include <vector>

#include "builder/demo_game.h"
#include "builder/demo_tiles.h"

namespace {

constexpr int kT = kDemoTileSize;
constexpr int kColumns = 6;
constexpr int kRows = 4;

// Every cell holds the same figure: a body of `body` under a pale head,
// on a transparent background.
std::vector<uint32_t> sheet(uint32_t body) {
  const int width = kColumns * kT, height = kRows * kT;
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, 0u);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int cx = x % kT - kT / 2, cy = y % kT;
      uint32_t c = 0;
      if (cy >= kT / 8 && cy < kT * 3 / 8 && cx * cx < (kT / 6) * (kT / 6)) c = 0xFFF0C8A0u;
      else if (cy >= kT * 3 / 8 && cy < kT - 1 && cx * cx < (kT / 4) * (kT / 4)) c = body;
      pixels[static_cast<size_t>(y) * width + x] = c;
    }
  return pixels;
}

}  // namespace

bool writeDemoCharacters(const std::string& dataFolder) {
  return writePngFile(dataFolder + kDemoHeroImage, sheet(0xFF3050D0u), kColumns * kT, kRows * kT) &&
         writePngFile(dataFolder + kDemoSignImage, sheet(0xFF806030u), kColumns * kT, kRows * kT);
}

bool writeDemoCharacterSheet(const std::string& path) {
  return writePngFile(path, sheet(0xFF30A050u), kColumns * kT, kRows * kT);
}
