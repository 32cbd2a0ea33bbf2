#pragma once
// STAND-IN until the numbered pictures exist: the pictures' save section
// (the int16 count and the records), written without pictures: nothing can
// show a picture until the show commands land. The picture
// work replaces this file and its .cpp; the pictures' links register these
// with the save file.
//
// The reader works on the global saveBuffer and returns false after a read
// past the end (overrun set).

#include "pictures/pictures.h"

bool writePictureSection(const PictureList& list);
// A list holding pictures cannot be read by the stand-in: it sets the save
// buffer's `unsupported` flag (the save is refused, not called damaged).
bool readPictureList(PictureList& list, bool live);
