#pragma once
// STAND-IN until picture filters exist: re-applying a picture's filters
// after its image was loaded again. No picture carries a filter yet, so
// this is never reached with one; the filter work replaces this file and
// its .cpp.

#include "pictures/picture.h"

void applyPictureFilter(Picture& picture, const PictureFilter& filter);
