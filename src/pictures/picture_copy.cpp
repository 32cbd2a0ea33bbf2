#include "pictures/picture_copy.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "interpreter/range_steps.h"
#include "pictures/picture_delay_queue.h"
#include "pictures/picture_erase.h"
#include "pictures/picture_filter.h"
#include "pictures/picture_list.h"
#include "pictures/picture_ranges.h"
#include "pictures/picture_values.h"
#include "pictures/picture_text_bytes.h"

namespace {

void eraseAtOnce(Picture& picture) { erasePicture(picture, 0, 0, kPictureKeepColorBit); }

// The copy took over the source's filtered image, which is the source's
// alone and goes when the source is erased or shown anew: the copy goes back
// to the unfiltered image and filters a private image of its own, so it
// shows each filter once.
void refilter(Picture& picture) {
  if (picture.filterCopyHandle == -1) return;
  picture.graphHandle = picture.originalGraphHandle;
  picture.cellHandles = picture.originalCellHandles;
  picture.filterCopyHandle = -1;
  picture.originalGraphHandle = -1;
  picture.originalCellHandles.clear();
  const std::vector<PictureFilter> filters = picture.filters;
  for (const PictureFilter& filter : filters) applyPictureFilter(picture, filter);
}

void finishCopy(Picture& picture, int64_t number) {
  picture.number = static_cast<int32_t>(number);
  refilter(picture);
  setPictureShowOrigin(picture);
}

}  // namespace

void copyPictureRange(int32_t from, int32_t to, int32_t source, bool move) {
  std::vector<Picture>& pictures = pictureList.pictures;
  int32_t found = 0;
  findPicture(source, found);
  const size_t at = static_cast<size_t>(found);
  if (at >= pictures.size() || pictures[at].number != source) return;
  // A move that can place no copy keeps its source rather than lose it.
  if (to < from) return;
  if (static_cast<int64_t>(pictures.size()) >= kPictureRecordCap) {
    reportPictureRecordCap(from, to);
    return;
  }
  const Picture copy = pictures[at];
  // Each copy brings its own copy of the waiting commands and their texts,
  // counted against the bounds of what may wait; the copy that would pass
  // them is not made. A move whose first copy is refused keeps its source.
  const int64_t copiedDelays = static_cast<int64_t>(copy.delayQueue.size());
  const int64_t copiedDelayBytes = pictureDelayTextBytes(copy);
  const int64_t copiedTextBytes = pictureTextBytes(copy);
  const auto admitted = [&] {
    if (!admitCopiedPictureDelays(copiedDelays, copiedDelayBytes)) return false;
    return admitPictureTextBytes(copiedTextBytes);
  };
  if (!admitted()) return;
  if (move) eraseAtOnce(pictures[at]);
  const FilterCopyReports oneReport;

  // The list is rebuilt in one pass, the copies merged in by number, so a
  // long range costs no more than its copies and the records around them.
  // A record of a lower number in the way (an erased duplicate that an
  // earlier copy left behind) is passed over, so the order holds.
  std::vector<Picture> merged;
  const int64_t count = int64_t{to} - from + 1;
  merged.reserve(pictures.size() +
                 static_cast<size_t>(std::min(count, kPictureRecordCap - static_cast<int64_t>(pictures.size()))));
  size_t next = 0;
  for (int64_t number = from; number <= to; ++number) {
    if (number > from && rangeStepBudgetSpent()) break;
    while (next < pictures.size() && pictures[next].number < number) merged.push_back(std::move(pictures[next++]));
    if (static_cast<int64_t>(merged.size() + (pictures.size() - next)) >= kPictureRecordCap) {
      reportPictureRecordCap(from, to);
      break;
    }
    if (number > from && !admitted()) break;
    merged.push_back(copy);
    finishCopy(merged.back(), number);
    // The old picture at this number stays behind its copy until the
    // per-frame update removes it.
    if (next < pictures.size() && pictures[next].number == number) {
      eraseAtOnce(pictures[next]);
      merged.push_back(std::move(pictures[next++]));
    }
  }
  while (next < pictures.size()) merged.push_back(std::move(pictures[next++]));
  pictures = std::move(merged);
  pictureList.rebuildPictureIndex();
}
