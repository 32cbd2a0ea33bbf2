/*
 * Rebuilds only the mask screen, whatever mode is passed.
 */
#include "pictures/picture_reload_stand_in.h"

#include "pictures/mask_screen_record.h"

void reloadPictureGraphics(int) { rebuildMaskScreen(); }
