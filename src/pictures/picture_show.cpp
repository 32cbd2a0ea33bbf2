/*
 * Applies a show command to a picture record: a delayed show is only queued; otherwise the record
 * is reset, its source loaded, and the values in effect of any running move become the new start
 * before the new targets are written. The freezing reads the old targets, so it must run before
 * they are overwritten; the frame count is set last, once every check has passed.
 */
#include "pictures/picture_show.h"

#include <cmath>

#include "core/error_report.h"
#include "core/processing_location.h"
#include "i18n/translate.h"
#include "pictures/picture_delay_queue.h"
#include "pictures/picture_filter.h"
#include "pictures/picture_keywords.h"
#include "pictures/picture_show_steps.h"
#include "pictures/picture_sources.h"
#include "pictures/picture_values.h"
#include "platform/movie.h"

namespace {

constexpr int32_t kWindowOrShape = 4;

// A window skin is cut into 3 x 3 cells; a shape keyword loads nothing.
bool loadWindowOrShape(Picture& picture, const std::string& source) {
  // A source without a leading '<' is a skin file; a failed load marks the picture erased and
  // stops the show.
  if (!source.starts_with("<")) {
    if (loadPictureSource(picture, 3, 3, source)) return true;
    picture.erased = 1;
    return false;
  }
  const ShapeKeywordOutcome outcome = applyShapeKeyword(picture, source);
  // Only an unknown keyword erases the picture; a triangle keyword without a direction is reported
  // and the show still goes on.
  if (outcome == ShapeKeywordOutcome::triangleWithoutDirection) {
    reportError(true, translateUtf8(u"[ピクチャ表示] <TRI-?\?\?>で入力可能な?\?\?は DOWN,LEFT,RIGHT,UP のみです"), source,
                formatProcessingLocation());
  } else if (outcome == ShapeKeywordOutcome::noShape) {
    // The keyword itself follows the message, so the author sees which one
    // was not understood.
    reportError(true, translateUtf8(u"[ピクチャ表示]対応する図形モードがありません\u3000＞\u3000") + source,
                translateUtf8(u"選択例一覧=>[<SQUARE><LINE><TRI-?\?>(?\?=UP/DOWN/LEFT/RIGHT) "
                              u"<CIRCLE><GRADX-999-000><GRADY-911-119>]"),
                formatProcessingLocation());
    picture.erased = 1;
    return false;
  }
  return true;
}

// A picture playing a movie starts it again from its beginning.
void restartMovie(const Picture& picture) {
  // A -1 from the first play call ends it here; otherwise the movie is sought back to 0 and played
  // again.
  if (kitPlayMovie(picture.graphHandle, 1, 0) == -1) return;
  kitSeekMovie(picture.graphHandle, 0);
  kitPlayMovie(picture.graphHandle, 1, 0);
}

// A four-corner picture given another source becomes a plain one at the
// centre of the corners it has reached.
void becomePlainAtCornerCentre(Picture& picture) {
  picture.isFree = 0;
  freezeCorners(picture, picture.remainingFrames);
  const auto sum = [](const std::array<double, 4>& v) { return v[0] + v[1] + v[2] + v[3]; };
  picture.targetX = picture.startX = sum(picture.startCornerX) * 0.25;
  picture.targetY = picture.startY = sum(picture.startCornerY) * 0.25;
}

// The corners keep their shape: their (truncated) centre moves to (x, y),
// or with `relative` every corner moves by (x, y).
void moveCorners(Picture& picture, int64_t x, int64_t y, uint8_t relative) {
  double shiftX = static_cast<double>(x), shiftY = static_cast<double>(y);
  if (relative == 0) {
    // Example: start corners at x 10, 30, 10, 31 sum to 81, a quarter is 20.25, truncated 20; with
    // x = 100 the shift is 80, giving 90, 110, 90, 111.
    shiftX -= std::trunc((picture.startCornerX[0] + picture.startCornerX[1] + picture.startCornerX[2] +
                          picture.startCornerX[3]) / 4);
    shiftY -= std::trunc((picture.startCornerY[0] + picture.startCornerY[1] + picture.startCornerY[2] +
                          picture.startCornerY[3]) / 4);
  }
  for (size_t i = 0; i < 4; ++i) {
    picture.targetCornerX[i] = picture.startCornerX[i] + shiftX;
    picture.targetCornerY[i] = picture.startCornerY[i] + shiftY;
  }
}

}  // namespace

void setUpPictureShow(Picture& picture, int32_t divisionsX, int32_t divisionsY, int32_t x, int32_t y,
                      int32_t pattern, int32_t opacity, int32_t blendWord, int32_t frames, int32_t zoomX,
                      int32_t zoomY, int32_t angle, int32_t anchor, int32_t color, int32_t delay, uint8_t relative,
                      int32_t kind, std::string source) {
  // Every argument is packed into the queue with relative reduced to 0 or 1; the picture itself is
  // not changed here.
  if (delay >= 1) {
    queuePictureDelay(picture,
                      {delay, kind, divisionsX, divisionsY, x, y, pattern, opacity, blendWord, frames, zoomX, zoomY,
                       angle, anchor, color, relative != 0 ? 1 : 0},
                      std::move(source), PictureWatchKind::newPicture);
    return;
  }
  const bool window = kind == kWindowOrShape;
  resetPictureForShow(picture, window);
  picture.shapeFilled = 1;
  releaseFilterCopy(picture);
  // Window and shape divisions are pixel sizes, so only image shows face the division limits.
  if (!window && !passesDivisionLimits(picture, divisionsX, divisionsY)) return;

  const MapShift shift = followMap(picture, blendWord, relative);
  const int64_t px = int64_t{x} + shift.x, py = int64_t{y} + shift.y;
  picture.tileWindowEdges = (blendWord >> 9) & 1;
  // Example: blendWord 0x203 gives tiled edges 1 and blend index 3.
  const int32_t blendIndex = blendWord & 0xF;
  // Taken before any load, so heldGraph below reflects the handle the picture had before this
  // show.
  picture.previousGraphHandle = picture.graphHandle;

  if (window) {
    picture.isFree = 0;
    if (!loadWindowOrShape(picture, source)) return;
    picture.divisionsX = divisionsX;
    picture.divisionsY = divisionsY;
  } else if (!loadImageSource(picture, divisionsX, divisionsY, source)) {
    return;
  }
  restartMovie(picture);
  if (giveUpOldSource(picture, source) && picture.isFree != 0) becomePlainAtCornerCentre(picture);
  takeSourceName(picture, source);

  // From here the start values are taken from what is in effect now; this must come before the
  // targets below are overwritten.
  const int32_t remaining = freezeRemainingFrames(picture);
  if (picture.isFree != 0) {
    freezeCorners(picture, remaining);
  } else if (remaining > 0) {
    // Mid-move, the start is the position in effect for the remaining frames, truncated to whole
    // pixels.
    picture.startX = std::trunc(valueInEffect(picture.targetX, picture.startX, remaining, picture.totalFrames));
    picture.startY = std::trunc(valueInEffect(picture.targetY, picture.startY, remaining, picture.totalFrames));
  } else {
    picture.startX = picture.targetX;
    picture.startY = picture.targetY;
  }
  if (remaining > 0)
    freezeLook(picture, remaining);
  else
    settleLook(picture);
  // The old anchor is kept as the start before the new one is stored further down.
  picture.startAnchor = static_cast<int16_t>(picture.anchor);

  const bool heldGraph = picture.previousGraphHandle != 0;
  if (picture.isFree != 0) {
    moveCorners(picture, px, py, relative);
  } else {
    // A relative show adds the offsets to the position in effect just frozen into startX and
    // startY.
    picture.targetX = static_cast<double>(px) + (relative != 0 ? picture.startX : 0.0);
    picture.targetY = static_cast<double>(py) + (relative != 0 ? picture.startY : 0.0);
    if (heldGraph) correctForAnchor(picture, anchor);
  }

  setLookTargets(picture, pattern, opacity, blendIndex, color);
  if (zoomX != kPictureKeepValue) picture.targetZoomX = zoomX;
  if (zoomY != kPictureKeepValue) picture.targetZoomY = zoomY;
  if (angle != kPictureKeepValue) picture.targetAngle = angle;
  picture.anchor = static_cast<uint16_t>(anchor);

  // A picture that showed nothing starts at the given position. A
  // relative show starts from the position in effect instead, like the
  // target it moves to.
  if (!heldGraph && relative == 0) {
    picture.startX = static_cast<double>(px);
    picture.startY = static_cast<double>(py);
  }
  // The start angle is the given angle, or the kept target angle when the argument asks to keep
  // it.
  setStartValues(picture, heldGraph, angle != kPictureKeepValue ? angle : picture.targetAngle, color);

  if (!window && !passesPatternCheck(picture)) return;
  picture.wrapOffsetX = picture.wrapOffsetY = 0;
  // Remaining and total start equal, so the move runs its full length from now.
  picture.remainingFrames = picture.totalFrames = frames;
}
