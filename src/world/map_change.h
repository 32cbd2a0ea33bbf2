#pragma once
// Putting a map into the running game: the map change from a map file and
// the System Database, the hero's transfer with the camera placed on him,
// the reload of the tile layers after a load without them, and the test-play
// reload of the game data with the current map read again in place.

#include <cstdint>
#include <string>

#include "world/map_state.h"

struct MapScene;

// The panorama a map's settings give by file: the file name and the three
// numbers on the lines after it.
struct PanoramaSetting {
  std::string file;
  int32_t speedX = 0;
  int32_t speedY = 0;
  int32_t parallax = 0;
};

// Reads the panorama text of a map's settings: CRs dropped, the file name
// up to the first LF, then speed x, speed y and the parallax divisor read
// as decimals at the first, second and third LF (from the start of the text
// when that LF is missing; no digits read 0).
PanoramaSetting parsePanoramaText(const std::string& text);

// Map `mapId` is an entry of the map settings (System Database type 0).
bool mapListed(int32_t mapId);
// The map's file name from its settings, relative to the data folder.
std::string mapFileName(int32_t mapId);

// Fills the map from the map file of `mapId` and its System Database
// settings. False (scene -1, the map left as it was) when the file cannot
// be read.
bool changeMap(MapState& map, int32_t mapId);
// The map change after the read: `loaded` is the map file of `mapId`,
// already read whole.
void takeLoadedMap(MapState& map, int32_t mapId, MapData&& loaded);

// A map file that could not be read has left the scene at -1. The scene
// loop counts the run as ended by an error only when it ends that way: a
// load that recovers from the failure withdraws it, and a new game clears
// it.
bool mapFailureEndsScene();
void clearMapFailure();

// Replaces only the three tile layers of the map with those of the map
// file of `mapId`; a file that cannot be read ends the scene (-1).
void reloadMapTiles(MapState& map, int32_t mapId);

// Carries out the pending transfer of the hero, changing the map when the
// target is another one, and places the camera on him.
void transferMap(MapScene& scene);

// Test play: reads the common events, databases and tilesets again and
// loads the current map in place; the camera stays where it was.
void reloadTestPlayData();

// The map takes entry `number` of its tileset list; a number the list does
// not hold is reported and entry 0 taken.
void takeTileSet(MapState& map, int32_t number);
