#include <algorithm>

#include "core/screen_geometry.h"
#include "media/graphic_registry.h"
#include "media/sound_manager.h"
#include "state/screen_state.h"
#include "state/system_state.h"
#include "world/game_player.h"
#include "world/map_change.h"
#include "world/map_scene.h"
#include "world/world_units.h"

namespace {

// The display origin (quarter pixels) that puts the hero's centre at the
// middle of a view of `view` pixels, moved by `correction` pixels; held
// inside the map unless the map loops on that axis.
int32_t cameraOrigin(int64_t target, int64_t view, int64_t correction, int64_t mapTiles, bool loops) {
  const int64_t tile = tileSize;
  const int64_t centred = (2 * target + 2) * tile - 2 * (view + 2 * correction);
  if (loops) return wrap32(centred);
  const int64_t limit = (mapTiles * tile - view) * 4;
  return wrap32(std::max<int64_t>(0, std::min(centred, limit)));
}

}  // namespace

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

  mapState.displayX = cameraOrigin(screenState.transferX, viewWidth(), systemState.systemValue131,
                                   mapState.getMapWidth(), mapState.loopX != 0);
  mapState.displayY = cameraOrigin(screenState.transferY, viewHeight(), systemState.systemValue132,
                                   mapState.getMapHeight(), mapState.loopY != 0);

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
