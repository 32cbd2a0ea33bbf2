#pragma once
// The map world's records in save files: one character record per map
// event, hero and follower, the hero record around them, and the map record
// with its tile layers and events. Writers always write the newest layout;
// readers follow the save buffer's version, and a field the file's version
// lacks keeps the value the object had.
//
// Readers return false, with the buffer's overrun set, at the first item
// that does not fit in what is left or a count that cannot be right; the
// save file then counts as damaged. Every count is checked before anything
// is sized by it.

#include <cstdint>
#include <vector>

#include "world/game_player.h"
#include "world/map_state.h"

// A list of int32: its count, then the values.
void writeSavedInt32List(const std::vector<int32_t>& values);
bool readSavedInt32List(std::vector<int32_t>& values);

void writeCharacter(const Game_Character& character);
bool readCharacter(Game_Character& character);
// The fewest bytes a character record of this version can take.
int64_t minCharacterBytes(int16_t version);

// The hero keeps five followers whatever the file says: records past the
// fifth are read and dropped, and followers past the file's count keep
// their state.
void writePlayer(const Game_Player& hero);
bool readPlayer(Game_Player& hero);

void writeMapState(const MapState& map);
// `live`: the record goes into the running game, so the saved map is loaded
// first (through savedMapLoader) and a map that now has fewer events than
// the file is reported.
bool readMapState(MapState& map, bool live);

// How a load reaches the saved map's file: the check pass asks whether map
// `mapId` can still be loaded (and reports why not) before the running game
// is touched; the live read then loads it into the running map state, its
// events made afresh from the map file. Tests whose maps have no files put
// their own functions here.
using SavedMapLoader = bool (*)(int32_t mapId);
extern SavedMapLoader savedMapCheck;
extern SavedMapLoader savedMapLoader;
// The defaults: the map must be an entry of the map settings whose file
// reads. The check keeps the map it read, and the live read of the same map
// brings that one in through the map change, so a load reads the file once
// (while the map settings still name the file it was read from).
// Without a checked map the live read reads the file, and leaves the scene
// running when it fails (the load then counts as damaged).
bool checkSavedMap(int32_t mapId);
bool loadSavedMap(int32_t mapId);

// Back to no map (the record of an empty save snapshot, or the running map
// before a load replaces it).
void resetMapStateForSave(MapState& map);
