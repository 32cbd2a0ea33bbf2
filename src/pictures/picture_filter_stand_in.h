#pragma once
// STAND-IN until picture filters exist: re-applying a picture's filters
// after its image was loaded again, and dropping a picture's filtered copy
// when a show gives it a new image. No picture carries a filter yet, so
// neither is reached with one; the filter work replaces this file and its
// .cpp.

#include "pictures/picture.h"

void applyPictureFilter(Picture& picture, const PictureFilter& filter);
// Goes back to the unfiltered image and drops the filter list; nothing
// when the picture has no filtered copy.
void releaseFilterCopy(Picture& picture);
