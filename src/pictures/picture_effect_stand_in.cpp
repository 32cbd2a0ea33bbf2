/*
 * Only the mask codes 1001 and 1002 act, setting or clearing maskFlag. The walk starts where
 * findPicture puts `position` for `from` and stops at the first number past `to`; the other
 * parameters are ignored.
 */
#include "pictures/picture_effect.h"

#include "pictures/picture_list.h"

namespace {

constexpr int32_t kMaskOn = 1001;
constexpr int32_t kMaskOff = 1002;

}  // namespace

void applyPictureRangeOperation(int32_t from, int32_t to, int32_t code, int32_t, int32_t, int32_t, int32_t) {
  if (code != kMaskOn && code != kMaskOff) return;
  int32_t position = 0;
  findPicture(from, position);
  for (size_t i = static_cast<size_t>(position); i < pictureList.pictures.size(); ++i) {
    Picture& picture = pictureList.pictures[i];
    if (picture.number > to) break;
    if (picture.number >= from) picture.maskFlag = code == kMaskOn ? 1 : 0;
  }
}
