/*
 * Starts picture moves, either at once or queued for a later frame when a delay is given. A move
 * first re-bases the picture: whatever the running move has reached becomes the new start. It then
 * sets position or corner targets and the other targets the call gives, and finally the frame
 * count. A four-corner move turns a plain picture into four corners first, from the rectangle it
 * is drawn in this frame. Text and window pictures never become four-corner; their four-corner
 * moves run as plain moves to the first corner.
 */
#include "pictures/picture_move.h"

#include <algorithm>
#include <cmath>

#include "core/screen_geometry.h"
#include "pictures/picture_delay_queue.h"
#include "pictures/picture_placement.h"
#include "pictures/picture_show_steps.h"
#include "pictures/picture_text.h"
#include "pictures/picture_values.h"

namespace {

// Counts a running move on to this frame and makes its point of this frame
// the start of the new one (positions whole pixels); with no move left,
// every start takes its target.
void rebaseStarts(Picture& picture) {
  // remaining is the frame count freezeRemainingFrames leaves for the running move; 1 or more
  // means a move is still under way.
  const int32_t remaining = freezeRemainingFrames(picture);
  if (remaining >= 1) {
    if (!picture.isFree) {
      const int32_t total = picture.totalFrames;
      // The start takes the point the move has reached, truncated to a whole pixel.
      picture.startX = std::trunc(valueInEffect(picture.targetX, picture.startX, remaining, total));
      picture.startY = std::trunc(valueInEffect(picture.targetY, picture.startY, remaining, total));
    }
    freezeLook(picture, remaining);
  } else {
    // With no move left, the look settles on its targets and the position start takes its target.
    settleLook(picture);
    if (!picture.isFree) {
      picture.startX = picture.targetX;
      picture.startY = picture.targetY;
    }
  }
  // Four-corner pictures re-base their corners instead of startX and startY.
  if (picture.isFree) freezeCorners(picture, remaining);
}

void setMoveTargets(Picture& picture, int32_t pattern, int32_t opacity, int32_t blend, int32_t zoomX, int32_t zoomY,
                    int32_t angle, int32_t color) {
  if (pattern != kPictureKeepValue) picture.targetPattern = pattern;
  if (opacity != kPictureKeepValue) picture.targetOpacity = opacity;
  if (blend != kPictureKeepBlend) picture.targetBlend = blend;
  // Zoom changes only when both axes are given; one kept axis keeps both.
  if (zoomX != kPictureKeepValue && zoomY != kPictureKeepValue) {
    picture.targetZoomX = zoomX;
    picture.targetZoomY = zoomY;
  }
  if (angle != kPictureKeepValue) picture.targetAngle = angle;
  // The keep bit in the colour word leaves the colour target unchanged; otherwise the word is
  // decoded.
  if (!(color & kPictureKeepColorBit)) picture.targetColor = decodePictureColor(color);
}

// The rectangle a plain picture is drawn in this frame becomes its four
// corners, the start corners included: the four-corner move then begins
// where the picture stands rather than at corners of an earlier phase.
void becomeFourCorner(Picture& p) {
  const double targetWidth = p.cellWidth * p.targetZoomX / 100;
  const double targetHeight = p.cellHeight * p.targetZoomY / 100;
  double left = p.targetX - anchorOffsetX(p.anchor, targetWidth);
  double top = p.targetY - anchorOffsetY(p.anchor, targetHeight);
  // A remaining count of -1 uses the target rectangle as is; otherwise left and top are
  // interpolated between the start and target placements.
  if (p.remainingFrames != -1) {
    const double startLeft = p.startX - anchorOffsetX(p.startAnchor, p.startCellWidth * p.startZoomX / 100);
    const double startTop = p.startY - anchorOffsetY(p.startAnchor, p.startCellHeight * p.startZoomY / 100);
    left = valueInEffect(left, startLeft, p.remainingFrames, p.totalFrames);
    top = valueInEffect(top, startTop, p.remainingFrames, p.totalFrames);
  }
  // At screen scale 1 the right and bottom edges round to the nearest pixel; at other scales they
  // are truncated.
  const double rounding = screenScale == 1 ? 0.5 : 0.0;
  const double zoomX = valueInEffect(p.targetZoomX, p.startZoomX, p.remainingFrames, p.totalFrames);
  const double zoomY = valueInEffect(p.targetZoomY, p.startZoomY, p.remainingFrames, p.totalFrames);
  p.drawnRight = std::trunc(left + p.cellWidth * zoomX / 100 + rounding);
  p.drawnBottom = std::trunc(top + p.cellHeight * zoomY / 100 + rounding);
  p.drawnLeft = std::trunc(left);
  p.drawnTop = std::trunc(top);
  // Corner order is top-left, top-right, bottom-left, bottom-right; start and target are equal, so
  // the new move starts from where the picture stands.
  p.targetCornerX = {p.drawnLeft, p.drawnRight, p.drawnLeft, p.drawnRight};
  p.targetCornerY = {p.drawnTop, p.drawnTop, p.drawnBottom, p.drawnBottom};
  p.startCornerX = p.targetCornerX;
  p.startCornerY = p.targetCornerY;
}

}  // namespace

void movePicture(Picture& picture, int32_t x, int32_t y, int32_t pattern, int32_t opacity, int32_t blend,
                 int32_t time, int32_t zoomX, int32_t zoomY, int32_t angle, int32_t color, int32_t delay,
                 uint8_t relative) {
  // Any delay of 1 or more queues the call's arguments unchanged, with relative reduced to 0 or 1,
  // and returns.
  if (delay >= 1) {
    queuePictureDelay(picture,
                      {delay, delayedMove, x, y, pattern, opacity, blend, time, zoomX, zoomY, angle, color,
                       relative != 0 ? 1 : 0},
                      std::string(), PictureWatchKind::move);
    return;
  }
  // Re-basing first makes a relative move add to the point reached this frame.
  rebaseStarts(picture);
  picture.startAnchor = static_cast<int16_t>(picture.anchor);
  if (!picture.isFree) {
    picture.targetX = relative ? x + picture.startX : x;
    picture.targetY = relative ? y + picture.startY : y;
  } else {
    double dx = x, dy = y;
    // An absolute move places the corners' centre at x, y. Example: start corners x 0, 100, 0, 100
    // have mean 50; with x 200 each corner shifts by 150.
    if (!relative) {
      double sumX = 0, sumY = 0;
      for (size_t i = 0; i < 4; ++i) {
        sumX += picture.startCornerX[i];
        sumY += picture.startCornerY[i];
      }
      dx -= std::trunc(sumX * 0.25);
      dy -= std::trunc(sumY * 0.25);
    }
    for (size_t i = 0; i < 4; ++i) {
      picture.targetCornerX[i] = picture.startCornerX[i] + dx;
      picture.targetCornerY[i] = picture.startCornerY[i] + dy;
    }
  }
  setMoveTargets(picture, pattern, opacity, blend, zoomX, zoomY, angle, color);
  // A text picture takes its cell size from its text; a non-window picture that fails the pattern
  // check returns here with its targets set but its frame counts unchanged.
  if (picture.isText) {
    measurePictureText(picture, picture.cellWidth, picture.cellHeight);
  } else if (!picture.isWindow && !passesPatternCheck(picture)) {
    return;
  }
  // Both counts get the time, so the move begins at its start values.
  picture.remainingFrames = picture.totalFrames = time;
}

void movePictureFree(Picture& picture, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3,
                     int32_t x4, int32_t y4, int32_t pattern, int32_t opacity, int32_t blend, int32_t time,
                     int32_t zoomX, int32_t zoomY, int32_t angle, int32_t color, int32_t delay, uint8_t relative) {
  if (delay >= 1) {
    queuePictureDelay(picture,
                      {delay, delayedMoveFree, x1, y1, x2, y2, x3, y3, x4, y4, pattern, opacity, blend, time, zoomX,
                       zoomY, angle, color, relative != 0 ? 1 : 0},
                      std::string(), PictureWatchKind::move);
    return;
  }
  // Text and window pictures run a plain move to the first corner; delay is below 1 here, so that
  // move is not queued again.
  if (picture.isText || picture.isWindow) {
    movePicture(picture, x1, y1, pattern, opacity, blend, time, zoomX, zoomY, angle, color, delay, relative);
    return;
  }
  // Corners are taken from the current drawn rectangle before the re-base reads them.
  if (!picture.isFree) becomeFourCorner(picture);
  const uint8_t wasFree = picture.isFree;
  // The re-base treats the picture as the four-corner one it becomes.
  picture.isFree = 1;
  rebaseStarts(picture);
  picture.isFree = wasFree;
  picture.startAnchor = static_cast<int16_t>(picture.anchor);
  const int32_t xs[4] = {x1, x2, x3, x4};
  const int32_t ys[4] = {y1, y2, y3, y4};
  for (size_t i = 0; i < 4; ++i) {
    picture.targetCornerX[i] = relative ? xs[i] + picture.startCornerX[i] : xs[i];
    picture.targetCornerY[i] = relative ? ys[i] + picture.startCornerY[i] : ys[i];
  }
  setMoveTargets(picture, pattern, opacity, blend, zoomX, zoomY, angle, color);
  // On a failed pattern check the picture keeps its old isFree flag and frame counts, although its
  // corners and targets have changed.
  if (!passesPatternCheck(picture)) return;
  picture.remainingFrames = picture.totalFrames = time;
  // The picture becomes four-corner only once its move is started.
  picture.isFree = 1;
}
