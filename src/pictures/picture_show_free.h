#pragma once
// Showing an image in a free quadrilateral given by four corners, in the
// order top-left, top-right, bottom-left, bottom-right of the image. It
// follows the image show step for step (no window skins or shapes, no
// movie restart) and makes the picture a four-corner one at the very end,
// so a refused show leaves it as it was.

#include <cstdint>
#include <string>

#include "pictures/picture.h"

// kind is always 5, the code of a queued four-corner show. From data
// version 312 the show resets zoom to 100 % and the angle to 0.
void setUpPictureShowFree(Picture& picture, int32_t divisionsX, int32_t divisionsY, int32_t x1, int32_t y1,
                          int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4, int32_t y4, int32_t pattern,
                          int32_t opacity, int32_t blendWord, int32_t frames, int32_t zoomX, int32_t zoomY,
                          int32_t angle, int32_t anchor, int32_t color, int32_t delay, uint8_t relative, int32_t kind,
                          std::string source);
