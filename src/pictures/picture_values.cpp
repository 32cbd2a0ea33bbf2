/*
 * Turns a packed colour number into three channel offsets, and an anchor number into the offset of
 * the picture's reference point within its width and height.
 */
#include "pictures/picture_values.h"

#include <cmath>

namespace {

int32_t channelOffset(int32_t channel) {
  // A channel of 100 gives 0; trunc rounds toward zero, so 150 gives 127 and 50 gives -127.
  return static_cast<int32_t>(std::trunc((static_cast<double>(channel) - 100.0) * 2.55));
}

}  // namespace

PictureColor decodePictureColor(int32_t color) {
  // Channels are base-256 digits with the first channel highest; 100*65536 + 100*256 + 100 decodes
  // to three zero offsets.
  return {channelOffset(color / 65536), channelOffset(color % 65536 / 256), channelOffset(color % 256)};
}

AnchorOffset pictureAnchorOffset(int32_t anchor, int32_t width, int32_t height) {
  switch (anchor) {
    case 1: return {width / 2, height / 2};
    case 2: return {0, height};
    case 3: return {width, 0};
    case 4: return {width, height};
    case 5: return {width / 2, 0};
    case 6: return {width / 2, height};
    // Any anchor outside 1 to 6, 0 included, gives no offset.
    default: return {};
  }
}
