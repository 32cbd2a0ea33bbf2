/*
 * Builds, resets and interpolates the picture record declared in picture.h. The default
 * constructor runs resetPicture, so a new record starts from the same values a cleared one gets.
 * resetPicture ends by calling resetPictureEffects, so the effect fields take their reset values
 * from one place. Move assignment destroys this record and move-constructs it again from the
 * source. The two valueInEffect overloads give a transition's current value from its start, its
 * target and the frames left.
 */
#include "pictures/picture.h"

#include <new>

Picture::Picture() {
  resetPicture(*this);
  number = -1;
}

// Self-assignment must keep the strings and lists, which a plain member
// move would empty; otherwise the record is rebuilt from the source.
Picture& Picture::operator=(Picture&& other) noexcept {
  if (this == &other) return *this;
  // The move constructor is declared noexcept, so nothing can throw between this destructor and
  // the placement new and leave the record destroyed.
  this->~Picture();
  new (this) Picture(std::move(other));
  return *this;
}

// Only the target corners are zeroed. startCornerX/Y, drawnCorners, videoVolume, videoSpeed,
// delayStrings and the cell and filter lists keep their values.
void resetPicture(Picture& p) {
  p.graphHandle = 0;
  p.previousGraphHandle = 0;
  p.targetX = p.startX = 0;
  p.targetY = p.startY = 0;
  p.targetPattern = p.startPattern = 1;
  p.targetOpacity = p.startOpacity = 0;
  p.targetBlend = p.startBlend = 0;
  p.remainingFrames = 0;
  p.totalFrames = 0;
  p.targetAngle = p.startAngle = 0;
  p.cellWidth = p.startCellWidth = 0;
  p.cellHeight = p.startCellHeight = 0;
  p.targetZoomX = p.startZoomX = 100.0;
  p.targetZoomY = p.startZoomY = 100.0;
  p.targetColor = {};
  p.startColor = {};
  p.wrapOffsetX = p.wrapOffsetY = 0;
  p.targetCornerX = {};
  p.targetCornerY = {};
  p.isFree = 0;
  p.delayQueue.clear();
  p.isText = p.isWindow = p.followsMap = p.tileWindowEdges = 0;
  p.anchor = 0;
  p.startAnchor = 0;
  p.number = -1;
  p.divisionsX = p.divisionsY = 1;
  p.erasing = p.erased = 0;
  p.hidden = 1;
  p.drawnLeft = p.drawnRight = p.drawnTop = p.drawnBottom = -100.0;

  // Runs after the fields above, so the reset values for effects are set only in
  // resetPictureEffects.
  resetPictureEffects(p);

  // stampMoveOrigin in picture_command.cpp overwrites the move half each time a move reaches this
  // picture.
  p.showOriginMap = p.showOriginEvent = p.showOriginCommon = p.showOriginLine = -1;
  p.moveOriginMap = p.moveOriginEvent = p.moveOriginCommon = p.moveOriginLine = -1;

  p.shapeKind = -1;
  p.shapeVariant = -1;
  p.shapeFilled = 1;
  p.nearestSampling = 0;
  p.videoPosition = -1;
  p.videoPlaying = -1;
  p.videoLoop = 0;
  p.videoReapply = 0;

  p.filterCopyHandle = -1;
  p.originalGraphHandle = -1;
  p.maskFlag = 0;
  p.captureKind = 0;
  p.cutActive = p.cutX = p.cutWidth = p.cutY = p.cutHeight = 0;
  p.imageWidth = p.imageHeight = 0;
  p.isVideo = 0;
  p.lastDrawnOpacity = -1;
}

void resetPictureEffects(Picture& p) {
  p.flashColor = p.flashTotal = p.flashRemaining = 0;
  p.flashPulseColor = p.flashPulseTotal = p.flashPulseRemaining = 0;
  p.toneTarget = p.toneStart = kNeutralEffectColor;
  p.toneTotal = p.toneRemaining = 0;
  p.shiftTargetX = p.shiftStartX = p.shiftTargetY = p.shiftStartY = p.shiftTotal = p.shiftRemaining = 0;
  p.shakeAmplitudeX = p.shakeAmplitudeY = 0;
  p.shakeCount = p.shakeHalfPeriod = p.shakeCounter = 0;
  p.pointZoomTargetX = p.pointZoomStartX = p.pointZoomTargetY = p.pointZoomStartY = 0;
  p.pointZoomTarget = p.pointZoomStart = 100;
  p.pointZoomTotal = p.pointZoomRemaining = 0;
  p.blinkColor = p.blinkPeriod = p.blinkPhase = p.blinkShape = 0;
  p.zoomPulseX = p.zoomPulseY = p.zoomPulseCounter = p.zoomPulseHalfPeriod = p.zoomPulsePause = 0;
  p.autoPatternFrom = p.autoPatternTo = p.autoPatternCounter = p.autoPatternInterval = 0;
  p.autoPatternMode = p.autoPatternCurrent = 0;
  p.rotationCentreTargetX = p.rotationCentreStartX = p.rotationCentreTargetY = 0;
  p.rotationCentreStartY = p.rotationCentreTotal = p.rotationCentreRemaining = 0;
  p.zoomScaleTargetX = p.zoomScaleStartX = p.zoomScaleTargetY = p.zoomScaleStartY = 100;
  p.zoomScaleTotal = p.zoomScaleRemaining = 0;
  p.angleOffsetTarget = p.angleOffsetStart = p.angleOffsetTotal = p.angleOffsetRemaining = 0;
  p.opacityOffsetTarget = p.opacityOffsetStart = p.opacityOffsetTotal = p.opacityOffsetRemaining = 0;
  p.zoomScaleActive = p.offsetEffectActive = p.rotationCentreActive = 0;
}

// Example: target 100, start 0, 3 of 4 frames left gives 100 + (0 - 100) x 3 / 4 = 25. With 0 left
// it gives the target. A total of 0 counts as 1, so 1 frame left gives the start.
double valueInEffect(double target, double start, int32_t remainingFrames, int32_t totalFrames) {
  const int32_t r = remainingFrames > 0 ? remainingFrames : 0;
  const int32_t t = totalFrames >= 1 ? totalFrames : 1;
  return target + (start - target) * r / t;
}

// In 64 bits, so a product that would overflow the game's 32-bit values
// still divides correctly; the sum wraps like the game's integers.
int32_t valueInEffect(int32_t target, int32_t start, int32_t remainingFrames, int32_t totalFrames) {
  // Example: target 10, start 0, 1 of 3 frames left. The difference is -10, -10 x 1 / 3 truncates
  // to -3, and the result is 7. The final add is done unsigned, so a wrap is defined.
  const int64_t r = remainingFrames > 0 ? remainingFrames : 0;
  const int64_t t = totalFrames >= 1 ? totalFrames : 1;
  const int64_t difference = int64_t{start} - target;
  return static_cast<int32_t>(static_cast<uint32_t>(target) + static_cast<uint32_t>(difference * r / t));
}
