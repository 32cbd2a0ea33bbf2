#pragma once
// The pictures' section of a save file: an int16 count, then one record per
// picture in list order, erasing and erased ones included. Every record is
// written in the current format; older files are read by their version's
// layout, whose later fields then keep their defaults.
//
// Reading runs twice for a load: once into a save snapshot (recreate
// false), which only checks and stores the values, then into the running
// game (recreate true), which also loads each picture's image again,
// re-measures texts, shows shapes and re-applies filters. Save files are
// outside input: lengths and counts are held to the bytes left, indices
// and totals that would make drawing or timing go wrong are brought back
// into range, and source names stay inside the data folder.

#include "pictures/picture.h"
#include "pictures/picture_list.h"

// The most records the section's int16 count can announce.
inline constexpr int32_t kMostSavedPictures = 32767;

// Appends one record at the save buffer's position (or only advances it in
// the counting pass).
void writePicture(const Picture& picture);

// The count and every record. A list longer than the count can hold is
// reported and nothing is written: false, so that no save file is made and
// the one on disk stays as it was.
bool writePictureSection(const PictureList& list);

// Reads one record into `picture`, which should be freshly made. False when
// the record does not fit the bytes left or holds a length or count that no
// record can hold (the buffer's overrun is then set).
bool readPicture(Picture& picture, bool recreate);

// Reads the whole section into `list` in place of what it held; erased,
// sourceless and captured pictures are dropped. A negative count is false
// without an overrun; anything that does not fit is false with one.
bool readPictureList(PictureList& list, bool recreate);
