#include "app/screen_setup.h"

#include <cstdlib>

namespace {

struct Size {
  int32_t width, height;
};

// In this order: the first entry wins a tie.
constexpr Size standardSizes[] = {{320, 240}, {640, 480}, {800, 600},  {848, 480},  {854, 480},  {960, 720},
                                  {960, 540}, {1024, 768}, {1024, 576}, {1280, 960}, {1280, 720}};

}  // namespace

ScreenSetup deriveScreenSetup(const ScreenSettingsFromGame& game, int32_t currentTileSize) {
  ScreenSetup s;
  s.screenScale = 1;
  s.tileSize = currentTileSize;
  switch (game.tileSizeSetting) {
    case 48: case 40: case 32: case 16: s.tileSize = game.tileSizeSetting; break;
    default: break;
  }
  int32_t w = game.screenWidthSetting;
  int32_t h = game.screenHeightSetting;
  if (w == 320 && h == 240) s.screenScale = 2;
  s.screenWidth = w * s.screenScale;
  s.screenHeight = h * s.screenScale;

  if (game.customScreenSize >= 1) {
    int32_t best = 99999;
    const Size* chosen = nullptr;
    for (const Size& size : standardSizes) {
      int32_t distance = std::abs(size.width - w) + std::abs(size.height - h);
      if (distance < best) {
        best = distance;
        chosen = &size;
      }
    }
    if (chosen) {
      s.screenScale = (chosen->width == 320 && chosen->height == 240) ? 2 : 1;
      s.screenWidth = chosen->width * s.screenScale;
      s.screenHeight = chosen->height * s.screenScale;
    }
  }
  // Rates above 60 would make a frame last no ticks at all, so the frame
  // loop would never wait and frame timers would stand still: such games
  // run at 60 frames a second.
  int32_t f = game.frameRate >= 1 ? game.frameRate : 1;
  s.frameUnit = f > 60 ? 1 : 60 / f;
  return s;
}
