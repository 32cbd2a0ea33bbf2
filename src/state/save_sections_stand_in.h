#pragma once
// STAND-IN until the map world and the pictures exist: the save sections
// they own. Each writes and reads the layout of its section as far as the
// stand-in records hold it: the map record of a state without a loaded map,
// character records with the stand-in's fields (every other field of the
// record written with its default and skipped on reading), and a picture
// section without pictures. The map-world and picture work replace these
// bodies; the save file calls only the functions below.
//
// Readers work on the global saveBuffer, follow its version and return
// false after a read past the end (overrun set) or an impossible count.

#include "pictures/pictures_stand_ins.h"
#include "state/world_stand_in.h"

// Section A. `live`: the record is applied to the running game.
bool writeMapState(const MapState& map);
bool readMapState(MapState& map, bool live);

// Section D.
bool writePlayer(const Game_Player& player);
bool readPlayer(Game_Player& player);

// Section E: the int16 count and the records.
bool writePictureSection(const PictureList& list);
// A list holding pictures cannot be read by the stand-in: it counts as a
// section that does not fit (overrun).
bool readPictureList(PictureList& list, bool live);

// Empties the running map's events and parallel common events before a
// loaded save replaces them.
void clearLiveMapEvents();
// Back to no map.
void resetMapStateForSave(MapState& map);
