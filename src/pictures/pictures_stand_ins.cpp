/*
 * Clearing only empties the number list, the update, draw, release and reload calls do nothing,
 * and every text lookup answers the not-found text.
 */
#include "pictures/pictures_stand_ins.h"

#include "platform/mask_screen.h"

PictureList pictureList;

void clearPictures(PictureList& list, int) { list.numbers.clear(); }
void updatePictures() {}
void drawPictureLayer(int) {}
void releasePictureImage(const std::string&) {}
void reloadPictureGraphics(int) {}
void clearMaskScreen() { kitDeleteMaskScreen(); }
std::string getPictureText(int32_t) { return kPictureNotFoundText; }
