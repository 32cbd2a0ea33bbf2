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

// The text bytes that erasing the picture at once lets go; a picture that
// is already fading out shows its text to the end of the fade.
int64_t textBytesFreedByErasing(const Picture& picture) {
  return picture.erasing && !picture.erased ? 0 : pictureTextBytes(picture);
}

// A picture the copy replaces, or the source of a move.
void eraseReplaced(Picture& picture) {
  eraseAtOnce(picture);
  if (picture.erased) dropErasedPictureText(picture);
}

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
  // counted against the bounds of what may wait, and its own text, counted
  // net of the text of the picture it replaces (which goes with its erase);
  // the copy that would pass a bound is not made and counts nothing. A move
  // whose first copy is refused keeps its source.
  const int64_t copiedDelays = static_cast<int64_t>(copy.delayQueue.size());
  const int64_t copiedDelayBytes = pictureDelayTextBytes(copy);
  const int64_t copiedTextBytes = pictureTextBytes(copy);
  const auto admitted = [&](int64_t freedTextBytes) {
    return copiedPictureDelaysFit(copiedDelays, copiedDelayBytes) &&
           admitPictureTextBytes(copiedTextBytes - freedTextBytes) &&
           admitCopiedPictureDelays(copiedDelays, copiedDelayBytes);
  };
  // The picture the first copy replaces is the one the merge below meets at
  // `from`; a move frees its source's text as well.
  int32_t firstFound = 0;
  findPicture(from, firstFound);
  const auto first = static_cast<size_t>(firstFound);
  const bool replacesFirst = first < pictures.size() && pictures[first].number == from;
  int64_t freedByFirst = replacesFirst ? textBytesFreedByErasing(pictures[first]) : 0;
  if (move && !(replacesFirst && first == at)) freedByFirst += textBytesFreedByErasing(pictures[at]);
  if (!admitted(freedByFirst)) return;
  if (move) eraseReplaced(pictures[at]);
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
    const bool replaces = next < pictures.size() && pictures[next].number == number;
    if (number > from && !admitted(replaces ? textBytesFreedByErasing(pictures[next]) : 0)) break;
    merged.push_back(copy);
    finishCopy(merged.back(), number);
    // The old picture at this number stays behind its copy until the
    // per-frame update removes it.
    if (replaces) {
      eraseReplaced(pictures[next]);
      merged.push_back(std::move(pictures[next++]));
    }
  }
  while (next < pictures.size()) merged.push_back(std::move(pictures[next++]));
  pictures = std::move(merged);
  pictureList.rebuildPictureIndex();
}
