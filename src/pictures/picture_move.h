#pragma once
// Moving a picture: new targets for its position (or its four corners),
// pattern, opacity, blend, zoom, angle and colour, reached at once or over
// a number of ticks, now or after a delay. A move given while another runs
// continues from where that one has brought the picture this frame. The
// per-picture update counts the time down; readers take the value in
// effect between start and target.
//
// Keep forms: pattern, opacity or angle -1000000, either zoom -1000000
// (then both stay), blend 15, colour bit 24.

#include <cstdint>

#include "pictures/picture.h"

// A four-corner picture moved this way shifts its quadrilateral so that its
// centre lands on (x, y), or by (x, y) when relative.
void movePicture(Picture& picture, int32_t x, int32_t y, int32_t pattern, int32_t opacity, int32_t blend,
                 int32_t time, int32_t zoomX, int32_t zoomY, int32_t angle, int32_t color, int32_t delay,
                 uint8_t relative);

// Corners top-left, top-right, bottom-left, bottom-right. A plain picture
// becomes a four-corner one from the rectangle it is drawn in; text and
// window pictures move like a plain move to (x1, y1).
void movePictureFree(Picture& picture, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3,
                     int32_t x4, int32_t y4, int32_t pattern, int32_t opacity, int32_t blend, int32_t time,
                     int32_t zoomX, int32_t zoomY, int32_t angle, int32_t color, int32_t delay, uint8_t relative);
