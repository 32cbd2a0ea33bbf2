/*
 * Binds the panorama's or the fog's systemState fields and screenState flag into a LayerSettings
 * of references, so writes through it land in place.
 */
#include "world/scroll_layer_settings.h"

#include "state/screen_state.h"
#include "state/system_state.h"

LayerSettings panoramaSettings() {
  SystemState& s = systemState;
  return {s.panoramaItem,   s.panoramaScrollX, s.panoramaScrollY, s.panoramaOption, s.panoramaFile,
          screenState.panoramaChanged, false};
}

LayerSettings fogSettings() {
  SystemState& s = systemState;
  return {s.fogItem, s.fogScrollX, s.fogScrollY, s.fogOption, s.fogFile, screenState.fogChanged, true};
}
