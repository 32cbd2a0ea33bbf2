#include "world/tile_id.h"

int32_t autotileSlot(int32_t number) {
  return number >= 2 && number < 2 + kAutotileImageCount ? number - 2 : -1;
}

int32_t patternDigit(int32_t pattern, int32_t quarter) {
  static constexpr int32_t kPlace[4] = {1000, 100, 10, 1};
  if (quarter < 0 || quarter > 3 || pattern < 0) return 0;
  return pattern / kPlace[quarter] % 10;
}

int32_t attributeIndexOf(TileId v) {
  if (v < 0) return -1;
  return isAutotile(v) ? autotileNumber(v) - 1 : v + kChipAttributeOffset;
}

uint8_t drawPriorityOf(int32_t attributeFlags) {
  if (attributeFlags & 0x10) return 2;
  if (attributeFlags & 0x100) return 1;
  return 0;
}

int32_t autotileQuarterElement(int32_t frame, int32_t quarterColumns, int32_t digit, int32_t quarter) {
  // Pattern row k covers quarter rows 2k (upper half) and 2k + 1 (lower);
  // frame f covers quarter columns 2f (left) and 2f + 1 (right).
  const int64_t column = 2 * int64_t{frame} + (quarter & 1);
  const int64_t row = 2 * int64_t{digit} + (quarter >> 1);
  const int64_t element = row * quarterColumns + column + 1;
  return element > INT32_MAX ? INT32_MAX : static_cast<int32_t>(element);
}
