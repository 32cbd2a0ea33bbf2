#include "pictures/picture_filter_stand_in.h"

void applyPictureFilter(Picture&, const PictureFilter&) {}
void releaseFilterCopy(Picture&) {}
