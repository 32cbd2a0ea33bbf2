/*
 * Queues a delayed text show on the picture. The show's numbers go into one delay entry tagged
 * delayedShowText, with relative reduced to 0 or 1, and the text travels beside the entry as its
 * string.
 */
#include "pictures/picture_text_show_stand_in.h"

#include "pictures/picture_delay_queue.h"

void setUpPictureShowText(Picture& picture, int32_t x, int32_t y, int32_t pattern, int32_t opacity,
                          int32_t blendWord, int32_t frames, int32_t zoomX, int32_t zoomY, int32_t angle,
                          int32_t anchor, int32_t color, int32_t delay, uint8_t relative, std::string text) {
  // A delay below 1 queues nothing.
  if (delay < 1) return;
  queuePictureDelay(picture,
                    {delay, delayedShowText, x, y, pattern, opacity, blendWord, frames, zoomX, zoomY, angle, anchor,
                     color, relative != 0 ? 1 : 0},
                    std::move(text), PictureWatchKind::newPicture);
}
