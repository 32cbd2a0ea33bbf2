#include "media/graphic_registry.h"
#include "media/sound_manager.h"
#include "state/screen_state.h"
#include "world/camera_origin.h"
#include "world/game_player.h"
#include "world/map_change.h"
#include "world/map_scene.h"

void transferMap(MapScene& scene) {
  screenState.transferRequested = 0;
  const int32_t target = screenState.transferMapId;
  const bool changing = mapState.mapId != target;
  if (changing) {
    releaseSounds(false);
    if (!changeMap(mapState, target)) return;
    mapState.playMapSound();
  }
  player.setCharacterPosition(screenState.transferX, screenState.transferY, 1);

  // The view centres on where the hero stands: a target off the map has
  // just been held inside it, and the view must not stay on the far target.
  mapState.displayX = cameraOriginX(player.x);
  mapState.displayY = cameraOriginY(player.y);

  if (player.walkAnimation || player.stepAnimation) player.pattern = player.restPattern;
  player.animTimer = 0.0;
  // The hero's update takes the shadow number again and its sprite reloads
  // the shadow graphic.
  player.loadedShadowNumber = -1;

  mapState.pageRefreshPending = 1;
  updateMap();
  if (changing) {
    releaseAllGraphics();
    resetSceneSprites(scene);
  }
  player.gatherFollowers();
}
