#pragma once
// The screen geometry and frame unit derived at start-up from the game's
// settings in "Game.dat".

#include <cstdint>

struct ScreenSetup {
  int32_t screenWidth = 640;   // window pixels
  int32_t screenHeight = 480;
  int32_t screenScale = 1;     // 2 for games drawn at 320 x 240
  int32_t tileSize = 32;
  int32_t frameUnit = 1;       // 1/60 s ticks per game frame
};

struct ScreenSettingsFromGame {
  int32_t tileSizeSetting = 32;
  int16_t screenWidthSetting = 640;
  int16_t screenHeightSetting = 480;
  int32_t customScreenSize = 0;  // 1 or more: snap to the nearest standard size
  int32_t frameRate = 60;
};

// `currentTileSize` is kept when the setting names no supported size.
ScreenSetup deriveScreenSetup(const ScreenSettingsFromGame& game, int32_t currentTileSize);
