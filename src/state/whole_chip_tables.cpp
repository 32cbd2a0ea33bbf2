#include "state/whole_chip_tables.h"

#include <algorithm>

void clearWholeChipImages() {
  wholeChipImageNames().clear();
  wholeChipOffsetsX().clear();
  wholeChipOffsetsY().clear();
  wholeChipFrameSizes().clear();
  wholeChipFrameCounts().clear();
  wholeChipFrameIntervals().clear();
}

bool setWholeChipImage(int32_t index, const WholeChipImage& image) {
  if (index < 1 || index > kWholeChipIndexLimit) return false;
  const auto k = static_cast<size_t>(index);
  // Each table on its own, so a table left shorter by anyone never makes
  // the index land past its end.
  if (wholeChipImageNames().size() <= k) wholeChipImageNames().resize(k + 1);
  for (std::vector<int32_t>* table :
       {&wholeChipOffsetsX(), &wholeChipOffsetsY(), &wholeChipFrameCounts(), &wholeChipFrameIntervals()}) {
    if (table->size() <= k) table->resize(k + 1, 0);
  }
  wholeChipImageNames()[k] = image.name;
  wholeChipOffsetsX()[k] = image.offsetX;
  wholeChipOffsetsY()[k] = image.offsetY;
  wholeChipFrameCounts()[k] = std::max(image.frameCount, 1);
  wholeChipFrameIntervals()[k] = std::max(image.frameInterval, 1);
  return true;
}
