#pragma once
// Whether a point (the mouse) lies over a picture where it was last
// placed. Turned images and four-corner pictures of current games are
// tested against their true outline by the angles the outline's edges
// make at the point; everything else against its bounding box, edges
// included.

#include <cstdint>

#include "pictures/picture.h"

struct PicturePoint {
  double x = 0;
  double y = 0;
};

// True when the angles that the polygon's consecutive edges (the last back
// to the first) make at the point add up to a full turn. Vector lengths are
// taken as whole pixels, so a point less than one pixel from a vertex has
// a length of 0 there; it counts as inside.
bool pointInsideByAngles(PicturePoint point, const PicturePoint* vertices, int count);

// Places the picture without drawing it (recording the placement) and
// tests the point against it; an erased picture is under no point.
bool isPointOverPicture(Picture& picture, int32_t x, int32_t y);
