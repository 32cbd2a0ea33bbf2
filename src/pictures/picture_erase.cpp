#include "pictures/picture_erase.h"

#include "pictures/picture_delay_queue.h"
#include "pictures/picture_filter.h"
#include "pictures/picture_image_cache.h"
#include "pictures/picture_values.h"

namespace {

// The picture shows no graph any more; the handles belong to the cache.
void dropGraphs(Picture& picture) {
  releaseFilterCopy(picture);
  picture.erased = 1;
  picture.graphHandle = 0;
  picture.previousGraphHandle = 0;
}

}  // namespace

void erasePicture(Picture& picture, int32_t time, int32_t delay, int32_t color) {
  if (delay >= 1) {
    queuePictureDelay(picture, {delay, delayedErase, time, color}, std::string(), PictureWatchKind::erase);
    return;
  }
  if (picture.erasing) return;
  // From here the counter measures the fade; a running move ends where it
  // was going, since drawing holds every start at its target while erasing.
  picture.remainingFrames = picture.totalFrames = time;
  picture.startColor = picture.targetColor;
  if (!(color & kPictureKeepColorBit)) picture.targetColor = decodePictureColor(color);
  picture.erasing = 1;
  if (time <= 0) dropGraphs(picture);
}

void finishPictureErase(Picture& picture) {
  if (!picture.sourceName.empty()) {
    releaseCandidates[picture.sourceName] = 1;
    releaseCandidateNumbers[picture.sourceName] = picture.number;
  }
  dropGraphs(picture);
  picture.hidden = 1;
}
