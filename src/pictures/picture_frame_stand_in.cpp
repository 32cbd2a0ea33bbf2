/*
 * The update only runs the image cache's release pass, layer drawing does nothing, and the
 * graphics reload only rebuilds the mask screen.
 */
#include "pictures/picture_frame_stand_in.h"

#include "pictures/mask_screen_record.h"
#include "pictures/picture_image_cache.h"

void updatePictures() { releaseUnusedPictureImages(); }
void drawPictureLayer(int) {}
void reloadPictureGraphics(int) { rebuildMaskScreen(); }
