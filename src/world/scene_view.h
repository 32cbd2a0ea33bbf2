#pragma once
// What the sprites and scroll layers of the map scene need to know of the
// frame they draw: the camera, the map shake and zoom, the logical screen,
// the tile size and the settings that shape drawing. The scene fills one
// record per frame (currentSceneView) and hands it to every sprite and
// layer, so they can be drawn against any view in tests.

#include <cstdint>
#include <optional>

#include "state/screen_effects.h"

struct SceneView {
  int32_t displayX = 0;  // map display origin, quarter pixels
  int32_t displayY = 0;
  int32_t shakeX = 0;  // map shake offset, pixels
  int32_t shakeY = 0;
  int32_t zoomPercent = 100;
  int32_t zoomCenterX = 0;  // screen pixels
  int32_t zoomCenterY = 0;
  int32_t screenScale = 1;
  int32_t tileSize = 32;
  int32_t viewWidth = 640;  // the logical screen, pixels
  int32_t viewHeight = 480;
  int32_t frameUnit = 1;
  int32_t softMode = 0;  // 1: software drawing, opacities held below 255
  // Moves every character's drawn body and shadow down by this many pixels.
  int32_t characterOffsetY = 0;
  // The game's mask screen exists: characters switch its use by their mask mode.
  bool maskInUse = false;
  bool characterShadows = false;
  int32_t patternCount = 3;
};

// The view of the running game: `mapState`, the screen geometry, "Game.ini"
// and "Game.dat". The mask state belongs to the pictures, which the caller
// asks.
SceneView currentSceneView(bool maskInUse);

// Whether "Game.dat" gives characters shadows.
bool characterShadowsSetting();

// The draw brightness that darkens the map by the screen tone, each
// channel 255 + the tone where the tone is 0 or below, held to 0..255; none
// when every channel is above 0 (nothing to darken).
std::optional<ToneBrightness> screenToneBrightness();
