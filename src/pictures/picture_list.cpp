/*
 * Keeps the live picture list and its coarse lookup index. rebuildPictureIndex samples 31 evenly
 * spaced numbers. findPicture skips ahead past every sample below the wanted number, then scans
 * forward to the first picture not below it. Clearing can leave the image cache alone, so lists
 * that share handles, such as save snapshots, are cleared without releasing the live images.
 */
#include "pictures/picture_list.h"

#include "pictures/picture_filter.h"
#include "pictures/picture_image_cache.h"

PictureList pictureList;

// A new list clears without releasing images; releasing would empty the global image cache, which
// the live pictures still use.
PictureList::PictureList() { clearPictures(false); }

PictureList::PictureList(PictureList&& other) noexcept
    : pictures(std::move(other.pictures)),
      indexedCount(other.indexedCount),
      sampleNumbers(other.sampleNumbers),
      lastFoundIndex(other.lastFoundIndex) {
  // The moved-from vector is cleared so the source holds no records that still share handles.
  other.pictures.clear();
}

PictureList& PictureList::operator=(PictureList&& other) noexcept {
  if (this == &other) return *this;
  pictures = std::move(other.pictures);
  other.pictures.clear();
  indexedCount = other.indexedCount;
  sampleNumbers = other.sampleNumbers;
  lastFoundIndex = other.lastFoundIndex;
  return *this;
}

void PictureList::rebuildPictureIndex() {
  indexedCount = static_cast<int32_t>(pictures.size());
  if (indexedCount <= 0) return;
  // Sample i is the number at position indexedCount * (i + 1) / 32; with 64 pictures the samples
  // come from positions 2, 4, ..., 62.
  for (int64_t i = 0; i < 31; ++i) sampleNumbers[i] = pictures[static_cast<size_t>(indexedCount * (i + 1) / 32)].number;
}

void PictureList::clearPictures(bool releaseImages) {
  // The private filtered copies belong to their pictures, not to the
  // cache; a list that shares its handles with another (a save snapshot)
  // is cleared without releasing anything.
  if (releaseImages)
    for (Picture& picture : pictures) detachFilterCopy(picture);
  pictures.clear();
  indexedCount = 0;
  sampleNumbers.fill(0);
  if (releaseImages) clearPictureImageCache();
}

void findPicture(const int32_t& number, int32_t& position) {
  const PictureList& list = pictureList;
  const int32_t n = number;
  int64_t result = 0;
  // Each sample below the number moves the start to that sample's position. Example: 64 pictures
  // numbered 10, 20, ..., with samples 30, 50, 70, 90, 110, ...; for number 100, k stops at 4, the
  // start is 64 * 4 / 32 = 8, and the scan moves on to position 9 (number 100).
  for (int64_t k = 0; k < 31 && list.sampleNumbers[k] < n;) {
    ++k;
    result = int64_t{list.indexedCount} * k / 32;
  }
  const int64_t length = static_cast<int64_t>(list.pictures.size());
  // The clamp keeps the start within the list when fewer records exist than were indexed.
  if (result > length) result = length;
  while (result < length && list.pictures[static_cast<size_t>(result)].number < n) ++result;
  position = static_cast<int32_t>(result);
}

// Any nonzero releaseGraphics releases the images.
void clearPictures(PictureList& list, int releaseGraphics) { list.clearPictures(releaseGraphics != 0); }
