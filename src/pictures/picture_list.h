#pragma once
// The pictures of one game state in ascending number order, with a coarse
// index of 31 sampled numbers that narrows a lookup to about 1/32 of the
// list before a linear scan. The live game has the global pictureList;
// every save snapshot holds a list of its own.
//
// The index may lag behind insertions (a lookup then starts too low, which
// is harmless) but never behind a removal: every removal is followed by
// rebuildPictureIndex.

#include <array>
#include <cstdint>
#include <vector>

#include "pictures/picture.h"

class PictureList {
 public:
  PictureList();
  PictureList(const PictureList&) = default;
  PictureList(PictureList&& other) noexcept;
  PictureList& operator=(const PictureList&) = default;
  PictureList& operator=(PictureList&& other) noexcept;
  ~PictureList() = default;

  // Samples the current records into the coarse index.
  void rebuildPictureIndex();
  // Destroys every record and empties the index; with releaseImages also
  // releases every image of the picture image cache and every picture's
  // private filtered copy.
  void clearPictures(bool releaseImages);

  std::vector<Picture> pictures;
  int32_t indexedCount = 0;
  std::array<int32_t, 31> sampleNumbers{};
  // A result slot for findPicture that travels with the list.
  int32_t lastFoundIndex = 0;
};

extern PictureList pictureList;

// Writes into `position` the first position of the global pictureList whose
// number is not below `number`, or the length when there is none.
void findPicture(const int32_t& number, int32_t& position);

// The program's spelling: releaseGraphics 1 for the live list.
void clearPictures(PictureList& list, int releaseGraphics);
