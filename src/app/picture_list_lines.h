#pragma once
// The texts and page arithmetic of the picture list, apart from its drawing
// and input loop.

#include <cstdint>
#include <string>

class Picture;

struct PictureListLines {
  std::string first;   // number, position or corners, size, source
  std::string second;  // opacity, angle, zoom, frames left, delay
  std::string third;   // where it was last shown and moved from
};
PictureListLines pictureListLines(const Picture& picture);

// Line height 10, or 9 for 16-pixel tiles at scale 1.
int32_t pictureListLineHeight(int32_t tileSize, int32_t screenScale);
// Pictures per page (each takes four lines), at least 1.
int32_t picturesPerPage(int32_t screenHeight, int32_t lineHeight);
// The footer: how far the list has come of how many ("0 / 0" without
// pictures).
std::string pictureListFooter(int32_t page, int32_t perPage, int32_t count);
// The last page for `count` pictures: 0 when there are none.
int32_t lastPictureListPage(int32_t count, int32_t perPage);
