#include "pictures/picture_frame_stand_in.h"

#include "pictures/picture_image_cache.h"
#include "platform/mask_screen.h"

void updatePictures() { releaseUnusedPictureImages(); }
void drawPictureLayer(int) {}
void reloadPictureGraphics(int) {}
void clearMaskScreen() { kitDeleteMaskScreen(); }
