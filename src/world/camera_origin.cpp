/*
 * Computes the display origin, in quarter pixels, that centres the view on a half-tile cell. It
 * clamps the origin to the map on axes that do not loop.
 */
#include "world/camera_origin.h"

#include <algorithm>

#include "core/screen_geometry.h"
#include "state/system_state.h"
#include "world/map_state.h"
#include "world/world_units.h"

namespace {

int32_t cameraOrigin(int64_t target, int64_t view, int64_t correction, int64_t mapTiles, bool loops) {
  const int64_t tile = tileSize;
  // With tile 16, target 10, view 320 and no correction, this gives 22*16 - 640 = -288, which a
  // non-looping map clamps to 0.
  const int64_t centred = (2 * target + 2) * tile - 2 * (view + 2 * correction);
  if (loops) return wrap32(centred);
  // The low limit comes last, so a map smaller than the view stays at 0.
  const int64_t limit = (mapTiles * tile - view) * 4;
  return wrap32(std::max<int64_t>(0, std::min(centred, limit)));
}

}  // namespace

int32_t cameraOriginX(int64_t cellX) {
  return cameraOrigin(cellX, viewWidth(), systemState.systemValue131, mapState.getMapWidth(), mapState.loopX != 0);
}

int32_t cameraOriginY(int64_t cellY) {
  return cameraOrigin(cellY, viewHeight(), systemState.systemValue132, mapState.getMapHeight(), mapState.loopY != 0);
}
