#pragma once
// Pictures driven frame by frame at a chosen frame unit: a resting, shown
// picture made by code, the values drawing reads from it, and one frame's
// update.

#include <cstdint>

#include "pictures/picture_argument_support.h"
#include "pictures/picture_erase.h"
#include "pictures/picture_move.h"
#include "pictures/picture_show_support.h"
#include "pictures/picture_update.h"

class PictureTimingTest : public PictureShowTest {
 protected:
  // Shown at (0, 0), opacity 255, no move running.
  static Picture& restingPicture(int32_t number) {
    Picture& p = addPicture(number);
    p.hidden = 0;
    p.targetOpacity = p.startOpacity = 255;
    p.remainingFrames = -1;
    p.totalFrames = 1;
    return p;
  }
  static double xNow(const Picture& p) { return valueInEffect(p.targetX, p.startX, p.remainingFrames, p.totalFrames); }
  static int32_t opacityNow(const Picture& p) {
    return valueInEffect(p.targetOpacity, p.startOpacity, p.remainingFrames, p.totalFrames);
  }
  // A plain move of x alone; everything else kept.
  static void moveX(Picture& p, int32_t x, int32_t time, int32_t delay = 0, uint8_t relative = 0) {
    movePicture(p, x, 0, kKeep, kKeep, 15, time, kKeep, kKeep, kKeep, kKeepColor, delay, relative);
  }
  static int32_t ceilDiv(int32_t a, int32_t b) { return (a + b - 1) / b; }
};
