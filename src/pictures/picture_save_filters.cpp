#include <algorithm>

#include "pictures/picture_filter.h"
#include "pictures/picture_save_steps.h"
#include "state/save_buffer.h"
#include "world/save_count_check.h"

namespace {

constexpr int32_t kValueBytes = 4;

bool refuseRecord() {
  saveBuffer.overrun = 1;
  return false;
}

}  // namespace

int32_t pictureFilterValuesUsed(int32_t kind) {
  switch (kind) {
    case 0:  // hue turned, saturation, brightness
    case 1:  // hue set, saturation, brightness
      return 4;
    case 2: return 2;  // blur strength
    case 3: return 1;  // invert
    case 5: return 5;  // levels in and out
    default: return 0;
  }
}

bool pictureFilterIsSaved(const PictureFilter& filter) {
  if (filter.empty()) return false;
  const int32_t used = pictureFilterValuesUsed(filter.front());
  return used > 0 && filter.size() >= static_cast<size_t>(used);
}

void writePictureFilters(const Picture& picture) {
  const auto count = std::count_if(picture.filters.begin(), picture.filters.end(), pictureFilterIsSaved);
  saveWriteInt32(static_cast<int32_t>(count));
  for (const PictureFilter& filter : picture.filters) {
    if (!pictureFilterIsSaved(filter)) continue;
    saveWriteInt32(static_cast<int32_t>(filter.size()));
    for (int32_t value : filter) saveWriteInt32(value);
  }
}

bool readPictureFilters(Picture& picture, bool apply) {
  int32_t count = 0;
  if (!saveReadInt32(count) || !saveCountFits(count, kValueBytes)) return false;
  picture.filters.clear();
  for (int32_t i = 0; i < count; ++i) {
    int32_t values = 0;
    if (!saveReadInt32(values) || !saveCountFits(values, kValueBytes)) return false;
    if (values < 1) return refuseRecord();
    PictureFilter filter(static_cast<size_t>(values));
    for (int32_t& value : filter)
      if (!saveReadInt32(value)) return false;
    const int32_t used = pictureFilterValuesUsed(filter.front());
    if (used == 0) continue;  // a kind that filters nothing
    if (values < used) return refuseRecord();
    picture.filters.push_back(filter);
    // A picture whose image could not be made has nothing to filter; its
    // list stays for the next save.
    if (apply && picture.graphHandle != 0) applyPictureFilter(picture, picture.filters.back());
  }
  return true;
}
