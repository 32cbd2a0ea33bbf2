#pragma once
// STAND-IN until the save records of the map world exist: the save
// sections it owns. Each writes and reads the layout of its section as far
// as it carries fields yet: the map record of a state without tile layers,
// and character records with their place, look and offsets (every other
// field of the record written with its default and skipped on reading).
// The save-record work replaces these bodies; the world's links register
// them with the save file.
//
// Readers work on the global saveBuffer, follow its version and return
// false after a read past the end (overrun set) or an impossible count.

#include "world/game_player.h"
#include "world/map_state.h"

// Section A. `live`: the record is applied to the running game.
bool writeMapState(const MapState& map);
bool readMapState(MapState& map, bool live);

// Section D.
bool writePlayer(const Game_Player& player);
bool readPlayer(Game_Player& player);

// Empties the running map's events and parallel common events before a
// loaded save replaces them.
void clearLiveMapEvents();
// Back to no map.
void resetMapStateForSave(MapState& map);
