/*
 * Puts a map into the running MapState from its map file and its System Database settings.
 * changeMap reads the file into a separate MapData and only on success hands it to takeLoadedMap,
 * which installs the data, then the tileset, events, panorama, loop mode and name index, and
 * resets the view and scrolling. A read failure from changeMap or reloadMapTiles sets a file-level
 * flag and puts the scene at -1. mapFailureEndsScene reports that flag until clearMapFailure
 * resets it.
 */
#include "world/map_change.h"
#include "world/decimal_text.h"
#include "world/map_state.h"
#include "world/tile_set_use.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <utility>

#include "core/error_report.h"
#include "core/processing_location.h"
#include "data/database_access.h"
#include "data/database_model.h"
#include "data/map_data.h"
#include "i18n/format_message.h"
#include "i18n/translate.h"
#include "interpreter/parallel_common_events.h"
#include "state/screen_state.h"
#include "state/system_state.h"

namespace {

// System Database type 0 lists the maps; these are its fields.
constexpr int kMapFileField = 0;
constexpr int kLoopModeField = 3;
constexpr int kPanoramaNumberField = 4;
constexpr int kPanoramaTextField = 7;
// A panorama number of this value takes the panorama from the text field.
constexpr int32_t kPanoramaByText = -3;

// Set only by failMapLoad and cleared only by clearMapFailure, so a failure stays reported across
// later successful loads until cleared.
bool mapFailed = false;

void failMapLoad() {
  mapFailed = true;
  screenState.sceneState = -1;
}

int32_t mapSettingsFieldCount() { return getDatabaseFieldCount(systemDatabase, kMapSettingsType); }

// The old Game_Events are destroyed first, then one is built per event definition, in file order,
// from the map id and that definition.
void makeEvents(MapState& map) {
  destroyGameEvents(map.events);
  map.events.reserve(map.mapData.events.size());
  for (const MapEventData& definition : map.mapData.events) map.events.emplace_back(map.mapId, definition);
}

void indexEventNames(MapState& map) {
  map.eventIdByName.clear();
  // A later event of the same name wins.
  for (const MapEventData& definition : map.mapData.events) map.eventIdByName[definition.name] = definition.id;
}

void takePanorama(int32_t mapId) {
  const int32_t fields = mapSettingsFieldCount();
  // Settings with fewer than five fields leave the panorama as it was.
  if (fields < kPanoramaNumberField + 1) return;
  const int32_t number = getDatabaseInt(systemDatabase, kMapSettingsType, mapId, kPanoramaNumberField);
  // Every value of -1 or above is taken as the panorama item directly; for example, 2 sets
  // panoramaItem to 2.
  if (number >= -1) {
    systemState.panoramaItem = number;
    return;
  }
  // Values below -1 other than -3 change nothing, and -3 needs at least eight fields before the
  // text is read.
  if (number != kPanoramaByText || fields < kPanoramaTextField + 1) return;
  const PanoramaSetting setting =
      parsePanoramaText(getDatabaseString(systemDatabase, kMapSettingsType, mapId, kPanoramaTextField));
  systemState.panoramaFile = setting.file;
  systemState.panoramaScrollX = setting.speedX;
  systemState.panoramaScrollY = setting.speedY;
  systemState.panoramaOption = setting.parallax;
  // An empty file name marks no panorama change and sets the item to -1.
  screenState.panoramaChanged = setting.file.empty() ? 0 : 1;
  if (setting.file.empty()) systemState.panoramaItem = -1;
}

void takeLoopMode(MapState& map, int32_t mapId) {
  map.loopX = map.loopY = 0;
  // Settings without the loop field leave the map unlooped.
  if (mapSettingsFieldCount() < kLoopModeField + 1) return;
  const int32_t mode = getDatabaseInt(systemDatabase, kMapSettingsType, mapId, kLoopModeField);
  // Mode 1 loops across, 2 loops down and 3 loops both ways; any other value leaves the map
  // unlooped.
  map.loopX = (mode == 1 || mode == 3) ? 1 : 0;
  map.loopY = (mode == 2 || mode == 3) ? 1 : 0;
}

}  // namespace

// Valid ids run from 0 to one below the number of map entries; negative ids are refused.
bool mapListed(int32_t mapId) { return mapId >= 0 && mapId < getDatabaseDataCount(systemDatabase, kMapSettingsType); }

std::string mapFileName(int32_t mapId) {
  return getDatabaseString(systemDatabase, kMapSettingsType, mapId, kMapFileField);
}

PanoramaSetting parsePanoramaText(const std::string& raw) {
  std::string text;
  text.reserve(raw.size());
  for (char c : raw)
    if (c != '\r') text.push_back(c);
  PanoramaSetting setting;
  if (text.empty()) return setting;
  // The positions of the first three LFs; once one is missing, `from` stays npos, so every later
  // position is npos too.
  size_t lineFeeds[3];
  size_t from = 0;
  for (size_t& at : lineFeeds) {
    at = from == std::string::npos ? std::string::npos : text.find('\n', from);
    from = at == std::string::npos ? std::string::npos : at + 1;
  }
  // With no LF, substr takes the whole text as the file name.
  setting.file = text.substr(0, lineFeeds[0]);
  // A missing LF reads from position 0. Example: "sky\n2\n-1\n1" gives LF positions 3, 5 and 8.
  auto valueAt = [&](size_t at) { return readDecimal(text, at == std::string::npos ? 0 : at); };
  setting.speedX = valueAt(lineFeeds[0]);
  setting.speedY = valueAt(lineFeeds[1]);
  setting.parallax = valueAt(lineFeeds[2]);
  return setting;
}

void takeTileSet(MapState& map, int32_t number) {
  // If entry 0 is missing too, a default TileSet is applied instead.
  if (useTileSet(map, number)) return;
  reportError(true,
              formatMessage(translateUtf8(u"エラー：マップのタイルセット番号 %d はタイルセット設定にありません"), number),
              translateUtf8(u"タイルセット0を代わりに使います"), formatProcessingLocation());
  // No tilesets at all: an empty one rather than the last map's.
  if (!useTileSet(map, 0)) applyTileSet(map, TileSet());
}

bool changeMap(MapState& map, int32_t mapId) {
  // Read into a record of its own, so a file that fails leaves the running
  // map whole for whatever still reads it while the scene ends.
  MapData loaded;
  if (!loadMap(loaded, mapFileName(mapId))) {
    failMapLoad();
    return false;
  }
  takeLoadedMap(map, mapId, std::move(loaded));
  return true;
}

bool mapFailureEndsScene() { return mapFailed; }
void clearMapFailure() { mapFailed = false; }

// The data must be moved in first, because the tileset, events and name index all read
// map.mapData.
void takeLoadedMap(MapState& map, int32_t mapId, MapData&& loaded) {
  map.mapId = mapId;
  map.mapData = std::move(loaded);
  takeTileSet(map, map.mapData.header.tileSetNumber);
  map.displayX = map.displayY = 0;
  map.pageRefreshPending = 0;
  makeEvents(map);
  addParallelCommonEntries(map.parallelCommons);
  map.scrollDirX = map.scrollDirY = 0;
  map.scrollLeftX = map.scrollLeftY = 0;
  // Every map change starts with scroll speed 4 on both axes.
  map.scrollSpeedX = map.scrollSpeedY = 4;
  takePanorama(mapId);
  takeLoopMode(map, mapId);
  indexEventNames(map);
}

void reloadMapTiles(MapState& map, int32_t mapId) {
  // The id is set before the read, so it changes even when the read fails.
  map.mapId = mapId;
  MapData fresh;
  if (!loadMap(fresh, mapFileName(mapId))) {
    failMapLoad();
    return;
  }
  // Only the layers are swapped; events, tileset and settings stay as they were.
  map.mapData.layers = std::move(fresh.layers);
}
