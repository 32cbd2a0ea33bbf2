#pragma once
// The map scene: the object on the stack of the player's run that holds
// the map renderer, the windows, the frame timing and the scene table for
// as long as the scene loop runs: the hero's, followers' and events'
// sprites, the tile layers, the panorama and fog, and the draw order.
// The map change and transfer are in map_change.h.

#include <array>
#include <cstdint>
#include <vector>

#include "core/frame_timing.h"
#include "media/choice_window.h"
#include "world/character_sprite.h"
#include "world/draw_rows.h"
#include "world/scroll_layer.h"
#include "media/message_window.h"
#include "world/game_player.h"
#include "world/map_change.h"
#include "world/map_renderer.h"
#include "world/map_state.h"

struct MapScene;
using SceneFunction = void (*)(MapScene&);

struct MapScene {
  CharacterSprite hero;
  std::vector<CharacterSprite> followers;
  MapRenderer renderer;
  ScrollLayer panorama;
  ScrollLayer fog;
  std::vector<CharacterSprite> events;
  DrawRows drawRows;
  MessageWindow messageWindow;
  ChoiceWindow choiceWindow;
  FrameTiming timing;
  // The map's display origin in pixels, as the draw steps use it.
  int32_t drawOriginX = 0;
  int32_t drawOriginY = 0;
  // Indexed by the scene variable: 0 nothing, 1 the map scene's frames.
  std::array<SceneFunction, 2> sceneTable{};

  MapScene();
  MapScene(const MapScene&) = delete;
  MapScene& operator=(const MapScene&) = delete;
  ~MapScene();
};

void prepareSceneWindows(MapScene& scene);
void resetSceneSprites(MapScene& scene);
void resetMapState();
void updateMap();
// Every event page is chosen again (stand-in: the map's events have none
// yet) and the parallel common events are kept or dropped.
void refreshAllEvents();
void updatePlayer(int withInput, int withMotion);
void scrollPanorama(MapScene& scene);
void scrollFog(MapScene& scene);
void refreshTileset(MapScene& scene);
void loadTilesetGraphics(MapScene& scene);
void reloadChangedCharacterSprites(MapScene& scene);
void drawMapScene(MapScene& scene);
