/*
 * Compares the mouse position, as doubles, with the edges of the picture's last drawn box.
 */
#include "app/picture_under_mouse.h"

#include "pictures/picture.h"

bool isMouseOverPicture(const Picture& picture, int32_t mouseX, int32_t mouseY) {
  const double x = mouseX, y = mouseY;
  return x >= picture.drawnLeft && x < picture.drawnRight && y >= picture.drawnTop && y < picture.drawnBottom;
}
