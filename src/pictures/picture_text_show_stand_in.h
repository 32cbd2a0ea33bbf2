#pragma once
// STAND-IN until text pictures exist: a text show given with a delay waits
// in the picture's queue like every delayed show; an immediate one changes
// nothing yet. The text-picture work replaces this file and its .cpp.

#include <cstdint>
#include <string>

#include "pictures/picture.h"

void setUpPictureShowText(Picture& picture, int32_t x, int32_t y, int32_t pattern, int32_t opacity,
                          int32_t blendWord, int32_t frames, int32_t zoomX, int32_t zoomY, int32_t angle,
                          int32_t anchor, int32_t color, int32_t delay, uint8_t relative, std::string text);
