/*
 * Gathers the per-frame SceneView from mapState, the screen geometry globals, gameIniSettings and
 * the "Game.dat" byte settings. It also turns the system tone into a darkening brightness.
 */
#include "world/scene_view.h"

#include <algorithm>

#include "core/game_ini_settings.h"
#include "core/screen_geometry.h"
#include "data/game_basic_data.h"
#include "state/system_state.h"
#include "world/map_state.h"
#include "world/world_settings.h"

namespace {

// The "Game.dat" byte that switches character shadows on (1).
constexpr int kCharacterShadowsSetting = 5;

}  // namespace

bool characterShadowsSetting() {
  const auto& bytes = gameBasicData.byteSettings;
  // The size test comes first, so a settings list of six or fewer bytes reads as shadows off
  // instead of reading past its end.
  return kCharacterShadowsSetting < static_cast<int>(bytes.size()) &&
         bytes[static_cast<size_t>(kCharacterShadowsSetting)] == 1;
}

SceneView currentSceneView(bool maskInUse) {
  SceneView view;
  view.displayX = mapState.displayX;
  view.displayY = mapState.displayY;
  view.shakeX = mapState.shakeOffsetX;
  view.shakeY = mapState.shakeOffsetY;
  view.zoomPercent = mapState.zoomPercent;
  view.zoomCenterX = mapState.zoomCenterX;
  view.zoomCenterY = mapState.zoomCenterY;
  // A scale of 0 or below counts as 1, which also keeps the view divisions from dividing by zero;
  // e.g. a 1280 x 960 screen at scale 2 gives a 640 x 480 view.
  view.screenScale = std::max(1, screenScale);
  view.tileSize = tileSize;
  view.viewWidth = screenWidth / view.screenScale;
  view.viewHeight = screenHeight / view.screenScale;
  view.frameUnit = frameUnit;
  // Any flag value other than 1 gives 0, so drawing code can subtract softMode from 255 and get
  // only 255 or 254.
  view.softMode = gameIniSettings.softModeFlag == 1 ? 1 : 0;
  view.maskInUse = maskInUse;
  view.characterShadows = characterShadowsSetting();
  view.patternCount = patternCount();
  return view;
}

std::optional<ToneBrightness> screenToneBrightness() {
  const auto tone = toneBrightnessOf(systemState.toneRed, systemState.toneGreen, systemState.toneBlue);
  if (!tone) return std::nullopt;
  auto held = [](int32_t v) { return std::clamp(v, 0, 255); };
  return ToneBrightness{held(tone->red), held(tone->green), held(tone->blue)};
}
