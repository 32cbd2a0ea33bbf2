/*
 * None of these keeps or applies a filter; resplitting only calls releaseFilterCopy, which does
 * nothing.
 */
#include "pictures/picture_filter_stand_in.h"

void addPictureFilter(Picture&, PictureFilter) {}
void applyPictureFilter(Picture&, const PictureFilter&) {}
void releaseFilterCopy(Picture&) {}
void resplitPictureFilters(Picture& picture) { releaseFilterCopy(picture); }
