#pragma once
// A live picture list of plain records numbered 0, step, 2 x step, ...,
// with its index fresh.

#include <cstdint>

#include "pictures/picture_list.h"

inline void fillPictureList(int32_t count, int32_t step) {
  pictureList = PictureList();
  pictureList.pictures.resize(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) pictureList.pictures[static_cast<size_t>(i)].number = i * step;
  pictureList.rebuildPictureIndex();
}
