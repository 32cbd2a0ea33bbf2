/*
 * Applies a four-corner show: like the plain show, a delayed call is only queued, and otherwise
 * the source is loaded and the values in effect become the start before the new corner targets are
 * written. A plain picture is first given corners from its last drawn box. The picture becomes
 * four-cornered (isFree 1) only after every check has passed.
 */
#include "pictures/picture_show_free.h"

#include <array>

#include "pictures/picture_delay_queue.h"
#include "pictures/picture_filter.h"
#include "pictures/picture_show_steps.h"
#include "pictures/picture_values.h"
#include "state/screen_state.h"

namespace {

constexpr int32_t kResetsZoomAndAngleFrom = 312;

// A plain picture turns into four corners where it was drawn last. Both
// the target and the start corners take the box, so one that is still
// moving starts its four-corner show from where it is seen.
void seedCornersFromDrawnBox(Picture& picture) {
  // Corner order is top-left, top-right, bottom-left, bottom-right.
  picture.targetCornerX = {picture.drawnLeft, picture.drawnRight, picture.drawnLeft, picture.drawnRight};
  picture.targetCornerY = {picture.drawnTop, picture.drawnTop, picture.drawnBottom, picture.drawnBottom};
  picture.startCornerX = picture.targetCornerX;
  picture.startCornerY = picture.targetCornerY;
}

}  // namespace

void setUpPictureShowFree(Picture& picture, int32_t divisionsX, int32_t divisionsY, int32_t x1, int32_t y1,
                          int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4, int32_t y4, int32_t pattern,
                          int32_t opacity, int32_t blendWord, int32_t frames, int32_t zoomX, int32_t zoomY,
                          int32_t angle, int32_t anchor, int32_t color, int32_t delay, uint8_t relative, int32_t kind,
                          std::string source) {
  if (delay >= 1) {
    queuePictureDelay(picture,
                      {delay, kind, divisionsX, divisionsY, x1, y1, x2, y2, x3, y3, x4, y4, pattern, opacity,
                       blendWord, frames, zoomX, zoomY, angle, anchor, color, relative != 0 ? 1 : 0},
                      std::move(source), PictureWatchKind::newPicture);
    return;
  }
  resetPictureForShow(picture, false);
  // -1 is no shape: this show draws an image source only.
  picture.shapeKind = -1;
  // Seeded before the division check, so even a refused show leaves the picture with corners.
  if (picture.isFree == 0) seedCornersFromDrawnBox(picture);
  if (!passesDivisionLimits(picture, divisionsX, divisionsY)) return;

  const MapShift shift = followMap(picture, blendWord, relative);
  const std::array<int64_t, 4> cornerX{x1 + shift.x, x2 + shift.x, x3 + shift.x, x4 + shift.x};
  const std::array<int64_t, 4> cornerY{y1 + shift.y, y2 + shift.y, y3 + shift.y, y4 + shift.y};
  const int32_t blendIndex = blendWord & 0xF;
  picture.previousGraphHandle = picture.graphHandle;
  releaseFilterCopy(picture);

  if (!loadImageSource(picture, divisionsX, divisionsY, source)) return;
  giveUpOldSource(picture, source);
  takeSourceName(picture, source);

  const int32_t remaining = freezeRemainingFrames(picture);
  // Unlike the plain show, corners are frozen even with no frames remaining.
  freezeCorners(picture, remaining);
  if (remaining > 0)
    freezeLook(picture, remaining);
  else
    settleLook(picture);
  picture.startAnchor = static_cast<int16_t>(picture.anchor);

  for (size_t i = 0; i < 4; ++i) {
    // A relative show offsets each corner from its own corner in effect.
    picture.targetCornerX[i] = static_cast<double>(cornerX[i]) + (relative != 0 ? picture.startCornerX[i] : 0.0);
    picture.targetCornerY[i] = static_cast<double>(cornerY[i]) + (relative != 0 ? picture.startCornerY[i] : 0.0);
  }
  const bool heldGraph = picture.previousGraphHandle != 0;
  if (heldGraph) correctForAnchor(picture, anchor);

  setLookTargets(picture, pattern, opacity, blendIndex, color);
  // From this data version on, the zoom and angle arguments are ignored: angle 0, zoom 100 each
  // way.
  if (gameDataVersion() >= kResetsZoomAndAngleFrom) {
    picture.targetAngle = 0;
    picture.targetZoomX = picture.targetZoomY = 100.0;
  } else {
    if (angle != kPictureKeepValue) picture.targetAngle = angle;
    if (zoomX != kPictureKeepValue) picture.targetZoomX = zoomX;
    if (zoomY != kPictureKeepValue) picture.targetZoomY = zoomY;
  }
  picture.anchor = static_cast<uint16_t>(anchor);

  // A picture with nothing shown starts and ends at the given corners, the relative offsets above
  // being replaced.
  if (!heldGraph) {
    for (size_t i = 0; i < 4; ++i) {
      picture.targetCornerX[i] = picture.startCornerX[i] = static_cast<double>(cornerX[i]);
      picture.targetCornerY[i] = picture.startCornerY[i] = static_cast<double>(cornerY[i]);
    }
  }
  // The start angle is the given angle, or 0 when it is to be kept.
  setStartValues(picture, heldGraph, angle != kPictureKeepValue ? angle : 0, color);

  if (!passesPatternCheck(picture)) return;
  // Set only here, so a show stopped by any check does not turn the picture four-cornered.
  picture.isFree = 1;
  picture.wrapOffsetX = picture.wrapOffsetY = 0;
  picture.remainingFrames = picture.totalFrames = frames;
}
