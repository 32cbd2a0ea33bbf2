#include "pictures/picture_show_text.h"

#include <cmath>
#include <utility>

#include "pictures/picture_delay_queue.h"
#include "pictures/picture_filter.h"
#include "pictures/picture_image_cache.h"
#include "pictures/picture_show_steps.h"
#include "pictures/picture_text.h"
#include "pictures/picture_values.h"
#include "pictures/picture_text_bytes.h"
#include "pictures/picture_text_draw.h"

namespace {

void resetForText(Picture& picture) {
  resetPictureForShow(picture, false);
  picture.isText = 1;
  picture.shapeKind = -1;
  picture.shapeFilled = 1;
  releaseFilterCopy(picture);
}

// An empty laid-out text makes the next layout start over, with the reveal
// from its beginning.
void handTextToRenderer(Picture& picture, std::string text) {
  TextRenderer& renderer = picture.textRenderer;
  renderer.showAllAtOnce = false;
  renderer.shownText = std::move(text);
  renderer.laidOutText.clear();
  renderer.nearestAfterSharp = picture.nearestSampling;
  forgetTextDrawing(picture);
}

// The image stays in the picture image cache, which releases it at the end
// of the frame unless another picture shows it. The cells go with the
// graph, so the record never holds handles that release frees.
void dropImage(Picture& picture) {
  if (!picture.loadedSourceName.empty()) releaseCandidates[picture.loadedSourceName] = 1;
  picture.loadedSourceName.clear();
  picture.sourceName.clear();
  picture.previousGraphHandle = picture.graphHandle = 0;
  picture.cellHandles.clear();
}

// Position and colour go on from where the running move has brought them;
// every other start value is set anew by the show.
void freezeRunningMove(Picture& picture) {
  const int32_t remaining = freezeRemainingFrames(picture);
  if (remaining > 0) {
    picture.startX = std::trunc(valueInEffect(picture.targetX, picture.startX, remaining, picture.totalFrames));
    picture.startY = std::trunc(valueInEffect(picture.targetY, picture.startY, remaining, picture.totalFrames));
    freezeLook(picture, remaining);
  } else {
    picture.startX = picture.targetX;
    picture.startY = picture.targetY;
    settleLook(picture);
    picture.startOpacity = 0;
  }
  picture.startAnchor = static_cast<int16_t>(picture.anchor);
}

}  // namespace

void setUpPictureShowText(Picture& picture, int32_t x, int32_t y, int32_t pattern, int32_t opacity,
                          int32_t blendWord, int32_t frames, int32_t zoomX, int32_t zoomY, int32_t angle,
                          int32_t anchor, int32_t color, int32_t delay, uint8_t relative, std::string text) {
  if (delay >= 1) {
    queuePictureDelay(picture,
                      {delay, delayedShowText, x, y, pattern, opacity, blendWord, frames, zoomX, zoomY, angle, anchor,
                       color, relative != 0 ? 1 : 0},
                      std::move(text), PictureWatchKind::newPicture);
    return;
  }
  // The picture will hold the text three times over once it is laid out.
  if (!admitPictureTextBytes(3 * static_cast<int64_t>(text.size()) - pictureTextBytes(picture))) {
    // A picture made for this show has nothing to show.
    if (picture.hidden) picture.erased = 1;
    return;
  }
  resetForText(picture);
  const MapShift shift = followMap(picture, blendWord, relative);
  const int64_t px = int64_t{x} + shift.x, py = int64_t{y} + shift.y;
  handTextToRenderer(picture, std::move(text));
  dropImage(picture);
  freezeRunningMove(picture);

  // A relative show moves the picture by the offset from where it stands,
  // so it also starts there; any other show starts at its target.
  picture.targetX = static_cast<double>(px) + (relative != 0 ? picture.startX : 0.0);
  picture.targetY = static_cast<double>(py) + (relative != 0 ? picture.startY : 0.0);
  setLookTargets(picture, pattern, opacity, blendWord & 0xF, color);
  if (zoomX != kPictureKeepValue) picture.targetZoomX = zoomX;
  if (zoomY != kPictureKeepValue) picture.targetZoomY = zoomY;
  if (angle != kPictureKeepValue) picture.targetAngle = angle;
  picture.anchor = static_cast<uint16_t>(anchor);
  if (relative == 0) {
    picture.startX = static_cast<double>(px);
    picture.startY = static_cast<double>(py);
  }
  // The graph was just dropped: the look starts at its targets and the text
  // fades in from transparent.
  setStartValues(picture, false, picture.targetAngle, color);

  picture.remainingFrames = picture.totalFrames = frames;
  picture.textRenderer.originX = static_cast<float>(picture.startX);
  picture.textRenderer.originY = static_cast<float>(picture.startY);
  remeasurePictureText(picture);
  picture.wrapOffsetX = picture.wrapOffsetY = 0;
}
