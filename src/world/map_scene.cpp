/*
 * Sets up, resets and draws the map scene. The constructor publishes the renderer as the live one,
 * and the destructor clears that and every other global pointer into the scene, each only while it
 * still names this scene. A frame's draw goes panorama, pictures at -2, tile pass 0, pictures at
 * -1, then the sprites and tile rows in draw-row order, tile pass 2 and fog, setting brightness
 * and filter between steps and leaving both at defaults. resetSceneSprites rebuilds every sprite
 * and the renderer and points the screen state at the new layers.
 */
#include "world/map_scene.h"

#include <algorithm>
#include <utility>

#include "core/screen_geometry.h"
#include "platform/draw_state.h"
#include "platform/mask_screen.h"
#include "state/screen_state.h"
#include "state/system_state.h"
#include "world/map_draw_links.h"
#include "world/map_layers_draw.h"
#include "world/scene_view.h"
#include "world/tile_draw_range.h"
#include "world/tileset_graphics.h"

MapScene::MapScene() {
  liveMapRenderer = &renderer;
  systemState.fogOption = 0;
}

MapScene::~MapScene() {
  // Each pointer is cleared only if it still points into this scene, so one already set elsewhere
  // survives.
  if (liveMapRenderer == &renderer) liveMapRenderer = nullptr;
  if (screenState.panoramaLayer == &panorama) screenState.panoramaLayer = nullptr;
  if (screenState.fogLayer == &fog) screenState.fogLayer = nullptr;
  releaseChoiceSkins(choiceWindow);
  if (activeChoiceWindow == &choiceWindow) activeChoiceWindow = nullptr;
  if (activeMessageWindow == &messageWindow) activeMessageWindow = nullptr;
}

void prepareSceneWindows(MapScene& scene) {
  loadMessageSkin(scene.messageWindow);
  loadChoiceSkins(scene.choiceWindow);
  // The mask screen exists from here on but masks nothing until an effect
  // asks for it.
  kitCreateMaskScreen();
  kitEnableMaskScreen(0);
}

namespace {

SceneView sceneView() {
  // The mask hook may be unset, and then no mask is reported.
  const bool mask = mapDrawLinks.maskScreenInUse && mapDrawLinks.maskScreenInUse();
  return currentSceneView(mask);
}

void setToneBrightness() {
  // Only a tone that yields a brightness changes it; otherwise the current draw brightness stays.
  if (const auto b = screenToneBrightness()) kitSetDrawBrightness(b->red, b->green, b->blue);
}

}  // namespace

void resetSceneSprites(MapScene& scene) {
  const SceneView view = sceneView();
  // Each sprite is rebuilt from its character and drawn once with the current view, and the
  // character's overlays are marked dirty.
  scene.hero = CharacterSprite(heroSprite());
  drawCharacterSprite(scene.hero, view);
  player.overlaysDirty = 1;
  // Five follower sprites always exist whatever the party size; only followers the player actually
  // has get their overlays marked.
  scene.followers.resize(5);
  for (int32_t i = 0; i < 5; ++i) {
    CharacterSprite& sprite = scene.followers[size_t(i)];
    sprite = CharacterSprite(followerSprite(i));
    drawCharacterSprite(sprite, view);
    if (size_t(i) < player.followers.size()) player.followers[size_t(i)].overlaysDirty = 1;
  }
  scene.events.clear();
  scene.events.reserve(mapState.events.size());
  for (size_t i = 0; i < mapState.events.size(); ++i) scene.events.emplace_back(eventSprite(int32_t(i)));
  for (CharacterSprite& sprite : scene.events) drawCharacterSprite(sprite, view);
  // The tileset loads again on the next draw.
  scene.renderer = MapRenderer(std::move(scene.renderer.layerProgress));
  scene.panorama = ScrollLayer{};
  scene.fog = ScrollLayer{};
  systemState.fogOption = 0;
  // The screen state points at these new layers, and the destructor clears the pointers again.
  screenState.panoramaLayer = &scene.panorama;
  screenState.fogLayer = &scene.fog;
}

void scrollPanorama(MapScene& scene) { scrollPanorama(scene.panorama, sceneView()); }
void scrollFog(MapScene& scene) { scrollFog(scene.fog, sceneView()); }
void refreshTileset(MapScene& scene) { refreshTileset(scene.renderer); }
void loadTilesetGraphics(MapScene& scene) { loadTilesetGraphics(scene.renderer); }

void reloadChangedCharacterSprites(MapScene& scene) {
  const SceneView view = sceneView();
  for (CharacterSprite& sprite : scene.events) loadCharacterSprite(sprite, view);
}

namespace {

void drawPictures(int32_t layer) {
  if (mapDrawLinks.drawPictureLayer) mapDrawLinks.drawPictureLayer(layer);
}

// The sampling the pictures under the characters are drawn with: the
// pictures' own default, nearest when nothing above has installed it.
int32_t pictureSampling() { return mapDrawLinks.pictureSampling ? mapDrawLinks.pictureSampling() : 0; }

// The brightness every character and middle tile row is drawn with: full,
// darkened by the screen tone as its pass gives it, held to 0..255.
ToneBrightness spriteBrightness() {
  int32_t out[3] = {255, 255, 255};
  // Each channel starts at 255; the tone may push values past 0..255, which the clamp holds back.
  systemState.applyScreenTone(0, 0, out);
  auto held = [](int32_t v) { return std::clamp(v, 0, 255); };
  return ToneBrightness{held(out[0]), held(out[1]), held(out[2])};
}

void drawItem(MapScene& scene, const SceneView& view, int32_t item) {
  // Non-negative items are event indexes, kHeroDrawItem the hero, the five values from
  // kFirstFollowerDrawItem down followers 0 to 4 (kFirstFollowerDrawItem - 2 is follower 2), and
  // -20 or below the tile row kTileRowDrawItemBase minus the item. An event or follower out of
  // range draws nothing.
  if (item >= 0) {
    if (size_t(item) < scene.events.size()) drawCharacterSprite(scene.events[size_t(item)], view);
  } else if (item == kHeroDrawItem) {
    drawCharacterSprite(scene.hero, view);
  } else if (item <= kFirstFollowerDrawItem && item >= kFirstFollowerDrawItem - 4) {
    const size_t f = size_t(kFirstFollowerDrawItem - item);
    if (f < scene.followers.size()) drawCharacterSprite(scene.followers[f], view);
  } else if (item <= -20) {
    drawMapLayers(scene.renderer, 1, kTileRowDrawItemBase - item);
  }
}

}  // namespace

void drawMapScene(MapScene& scene) {
  MapRenderer& renderer = scene.renderer;
  renderer.displayX = scene.drawOriginX;
  renderer.displayY = scene.drawOriginY;
  const SceneView view = sceneView();
  setToneBrightness();
  drawPanorama(scene.panorama, view);
  drawPictures(-2);
  // With the mask in use, the mask screen is set back to 0 before the tiles.
  if (view.maskInUse) kitEnableMaskScreen(0);
  setToneBrightness();
  // System value 122 equal to 1 selects filter 2 for tile pass 0 and filter 1 for the rest of the
  // frame; the pictures between take their own sampling, and filter 0 is set before switching to
  // 1.
  const bool smoothing = systemState.systemValue122 == 1;
  if (smoothing) kitSetDrawFilter(2);
  // The cached tile range is dropped before pass 0, the first tile pass of the frame.
  invalidateTileDrawRange();
  drawMapLayers(renderer, 0, -1);
  kitSetDrawFilter(pictureSampling());
  drawPictures(-1);
  kitSetDrawFilter(0);
  if (smoothing) kitSetDrawFilter(1);
  setToneBrightness();
  buildDrawRows(scene.drawRows);
  const ToneBrightness brightness = spriteBrightness();
  // The scroll row is computed once, so every draw item of the frame is taken against the same
  // position.
  const int32_t y = drawScrollY(mapState.displayY, mapState.mapData.header.height, tileSize, screenHeight,
                                systemState.tileGraphicsMode == 1);
  for (;;) {
    // The brightness is set again before each item, so each draws with the tone brightness
    // whatever the item before left behind.
    kitSetDrawBrightness(brightness.red, brightness.green, brightness.blue);
    const int32_t item = nextDrawItem(scene.drawRows, y);
    if (item == kEndOfDrawItems) break;
    drawItem(scene, view, item);
  }
  drawMapLayers(renderer, 2, -1);
  drawFog(scene.fog, view);
  kitSetDrawFilter(0);
  // Filter and brightness return to their defaults for whatever draws after the scene.
  kitSetDrawBrightness(255, 255, 255);
}
