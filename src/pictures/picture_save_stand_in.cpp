#include "pictures/picture_save_stand_in.h"

#include "state/save_buffer.h"

bool writePictureSection(const PictureList& /*list*/) {
  saveWriteInt16(0);
  return true;
}

bool readPictureList(PictureList& list, bool /*live*/) {
  int16_t count = 0;
  if (!saveReadInt16(count)) return false;
  if (count > 0) {
    // The records are the pictures' own layout; without it the file is
    // not wrong, only not readable here.
    saveBuffer.unsupported = 1;
    return false;
  }
  list.clearPictures(false);
  return true;
}
