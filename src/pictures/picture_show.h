#pragma once
// Showing a picture: an image source (kind 0: a file, a movie, a screen or
// map capture, or a region cut out of one) or a window skin or shape
// (kind 4). The show takes the values in effect as its start, so a picture
// that is still moving continues smoothly, and a picture that showed
// nothing fades in from transparent. A show that cannot be applied reports
// why and leaves the picture erased; it never removes the record.
//
// With a delay the show only waits in the picture's queue.

#include <cstdint>
#include <string>

#include "pictures/picture.h"

// Kind 0: the divisions cut the image into cells. Kind 4: they are the
// window's or shape's size in pixels. blendWord: bits 0-3 the blend index
// (15 keeps), bit 8 the picture follows the map, bit 9 tiled window edges.
// -1000000 keeps pattern, opacity, zooms and angle; colour bit 24 keeps
// the colour. `relative`: x and y are offsets from the position in effect.
void setUpPictureShow(Picture& picture, int32_t divisionsX, int32_t divisionsY, int32_t x, int32_t y,
                      int32_t pattern, int32_t opacity, int32_t blendWord, int32_t frames, int32_t zoomX,
                      int32_t zoomY, int32_t angle, int32_t anchor, int32_t color, int32_t delay, uint8_t relative,
                      int32_t kind, std::string source);
