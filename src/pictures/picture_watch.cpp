#include "core/globals.h"
#include "pictures/pictures.h"

std::set<int32_t>& pictureWatchNumbers = watchedPictures;
std::set<int32_t>& watchedPictureNumbers = watchedPictures;
