#include "state/system_state.h"

#include <algorithm>

#include "core/game_ini_settings.h"
#include "core/screen_geometry.h"
#include "state/screen_state.h"

// Made before the globals of the folders above, which read it as they are
// made (the hero takes its defaults from it); the linker promises no order.
// The priorities rise with the folders: core, data, state.
SystemState systemState __attribute__((init_priority(1100)));

SystemState::SystemState() { applySystemDefaults(); }

float drawRateOfFrameSkip(int32_t level) {
  switch (std::clamp(level, 0, 2)) {
    case 0: return 1.0f;
    case 1: return 0.5f;
    default: return 0.25f;
  }
}

void SystemState::applySystemDefaults() {
  const int32_t scale = screenScale > 0 ? screenScale : 1;
  const int32_t w = screenWidth / scale;
  defaultFontSize = w >= 800 ? 28 : (w >= 640 ? 22 : 12);
  systemValue23 = w >= 640 ? 10 : 5;

  frameCounter = 0;
  seVolume = bgsVolume = bgmVolume = 100;
  systemValue49 = 0;
  drawRateFactor = 1.0f;

  // Products truncate toward zero; the tile size is small, so they fit.
  const int64_t t = tileSize;
  systemValue5 = static_cast<int16_t>(10 * t);
  systemValue6 = static_cast<int16_t>(t * 43 / 10);
  systemValue40 = static_cast<int16_t>(t * 47 / 10);
  systemValue41 = static_cast<int16_t>(t * 125 / 10);

  // The object keeps the setting as it stands; the live object runs at the
  // clamped level, whichever object is being built.
  frameSkipLevel = gameIniSettings.frameSkip;
  gameIniSettings.frameSkip = std::clamp(gameIniSettings.frameSkip, 0, 2);
  systemState.frameSkipLevel = gameIniSettings.frameSkip;
  systemState.drawRateFactor = drawRateOfFrameSkip(gameIniSettings.frameSkip);

  systemValue123 = 0;
  systemValue125 = 5;
  systemValue122 = 0;
  systemValue129 = 100;
  systemValue130 = 100;

  filtersOn = 0;
  hueMode1 = hueMode2 = 0;
  filterStage1 = FilterStage{};
  filterStage2 = FilterStage{};

  const int32_t v = gameDataVersion() >= 230 ? 14 / scale : -999;
  systemValue26 = systemValue27 = v;

  languageOverride = -1;
  savedText4.clear();
  fontSlotNames.assign(5, std::string());
  fontSlotStates.assign(5, 0);
}
