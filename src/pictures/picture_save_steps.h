#pragma once
// The parts of reading and writing a saved picture that are more than its
// fixed fields: the filter list, the image made again, and the values that
// a damaged or hostile file could hold out of range.

#include <cstdint>

#include "pictures/picture.h"

// Values each filter kind reads, its kind included; 0 for a kind that
// applies nothing.
int32_t pictureFilterValuesUsed(int32_t kind);

// The filters a reader keeps: known kinds with all their values. Others
// are neither written nor kept.
bool pictureFilterIsSaved(const PictureFilter& filter);

void writePictureFilters(const Picture& picture);

// Reads the filter list; with `apply` each kept entry is applied to the
// picture's image as soon as it is read. False, with the overrun set, for a
// count that is negative or beyond the bytes left, and for an entry with
// fewer values than its kind uses.
bool readPictureFilters(Picture& picture, bool apply);

// The image, text size or shape of a picture just read, from its kind,
// source name and divisions (fields 1 to 11). Sources that cannot be
// loaded, names leaving the data folder and divisions beyond what a show
// allows leave the picture hidden.
void recreatePictureGraphic(Picture& picture);

// Totals below 1 under a running count, blend indices, anchors and shape
// kinds that no command can set are brought back to values that draw.
void settleSavedValues(Picture& picture);
