#pragma once
// STAND-IN until picture filters exist: adding a filter to a picture,
// re-applying a picture's filters after its image was loaded again,
// dropping a picture's filtered copy when a show gives it a new image, and
// going back to the unfiltered image. No picture carries a filter yet, so
// none is reached with one; the filter work replaces this file and its
// .cpp.

#include "pictures/picture.h"

// Appends the entry to the picture's filters and applies it (text, shape
// and movie pictures refuse it). The stand-in keeps nothing.
void addPictureFilter(Picture& picture, PictureFilter filter);
void applyPictureFilter(Picture& picture, const PictureFilter& filter);
// Goes back to the unfiltered image and drops the filter list; nothing
// when the picture has no filtered copy.
void releaseFilterCopy(Picture& picture);
// Drops the filters and brings the unfiltered image and cells back.
void resplitPictureFilters(Picture& picture);
