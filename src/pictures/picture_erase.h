#pragma once
// Erasing a picture: at once, or fading out over a number of ticks while
// its colour moves toward a fade colour, now or after a delay. The fade is
// counted down by the per-picture update, which ends the erase; the record
// leaves the list in the per-frame update once nothing is queued for it.

#include <cstdint>

#include "pictures/picture.h"

// A picture already fading (or erased and not yet removed) ignores the
// erase: a fade that runs is never shortened, lengthened or recoloured.
// Colour bit 24 set: no fade colour.
void erasePicture(Picture& picture, int32_t time, int32_t delay, int32_t color);

// The fade is over: the image becomes a release candidate, the filtered
// copy goes, and the picture is erased and hidden. The image itself
// belongs to the cache, which frees it in its release pass.
void finishPictureErase(Picture& picture);
