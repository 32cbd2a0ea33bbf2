#pragma once
// The map scene: the object on the stack of the player's run that holds
// the windows, the frame timing and the scene table for as long as the
// scene loop runs.
//
// STAND-IN until the map drawing and the map change exist: sprites, the map
// renderer and the panorama and fog layers are not here yet, and the map
// operations below do the least their callers rely on (the transfer loads
// the map file, makes its events and places the hero; nothing is drawn).
// The map-scene work replaces this file and its .cpp; the callers stay as
// they are.

#include <array>
#include <cstdint>
#include <vector>

#include "core/frame_timing.h"
#include "media/choice_window.h"
#include "media/message_window.h"
#include "world/game_player.h"
#include "world/map_state.h"

struct MapScene;
using SceneFunction = void (*)(MapScene&);

struct MapScene {
  MessageWindow messageWindow;
  ChoiceWindow choiceWindow;
  FrameTiming timing;
  // The map's display origin in pixels, as the draw steps use it.
  int32_t drawOriginX = 0;
  int32_t drawOriginY = 0;
  // Indexed by the scene variable: 0 nothing, 1 the map scene's frames.
  std::array<SceneFunction, 2> sceneTable{};

  MapScene() = default;
  MapScene(const MapScene&) = delete;
  MapScene& operator=(const MapScene&) = delete;
  ~MapScene();
};

void prepareSceneWindows(MapScene& scene);
void resetSceneSprites(MapScene& scene);
// Loads the map the screen state's transfer request names and places the
// hero there; a map that cannot be loaded ends the scene (-1).
void transferMap(MapScene& scene);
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
void reloadMapTiles(int32_t mapId);
void reloadChangedCharacterSprites(MapScene& scene);
void drawMapScene(MapScene& scene);
