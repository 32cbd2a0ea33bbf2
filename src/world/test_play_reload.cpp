/*
 * Reloads common events, databases, tile sets and sound during a test play, then re-enters the
 * current map with the camera kept.
 */
#include "core/globals.h"
#include "data/common_events.h"
#include "data/database_files.h"
#include "data/database_model.h"
#include "data/database_names.h"
#include "data/tile_sets.h"
#include "interpreter/common_event_precompile.h"
#include "interpreter/event_interpreter.h"
#include "media/sound_manager.h"
#include "state/system_state.h"
#include "world/map_change.h"

void reloadTestPlayData() {
  // The display origin is saved here and written back after the map change, whatever that change
  // sets.
  const int32_t displayX = mapState.displayX;
  const int32_t displayY = mapState.displayY;

  importedCommonFiles.clear();
  commonEventIndexByName.clear();
  if (commonEvents.empty()) commonEvents.assign(1, CommonEvent{});
  loadCommonEvents("BasicData/CommonEvent.dat");
  rebuildCommonEventIndexByName();
  // The panorama number becomes -1, and the next drawPanorama applies it wherever the layer's
  // setting differs.
  systemState.panoramaItem = -1;

  loadDatabases(true);
  buildDatabaseNameMaps();
  precompileCommonEvents();
  loadTileSets(mapState.tileSets);
  resetSoundManager();
  // The map change below makes the parallel entries anew from the new
  // common events.
  mapState.parallelCommons.clear();
  setUpInterpreter(mainInterpreter, 1);
  linkDatabases();

  changeMap(mapState, mapState.mapId);
  mapState.playMapSound();
  mapState.displayX = displayX;
  mapState.displayY = displayY;
}
