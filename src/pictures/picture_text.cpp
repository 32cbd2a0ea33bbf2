#include "pictures/picture_text.h"

#include "media/text_renderer.h"
#include "pictures/picture_list.h"
#include "state/system_state.h"

namespace {

// Texts end at their first zero byte, as the game's strings do.
std::string upToZero(const std::string& text) { return text.substr(0, text.find('\0')); }

}  // namespace

std::string getPictureText(int32_t number) {
  int32_t position = 0;
  findPicture(number, position);
  if (position < 0 || static_cast<size_t>(position) >= pictureList.pictures.size()) return kPictureNotFoundText;
  const Picture& picture = pictureList.pictures[static_cast<size_t>(position)];
  if (picture.number != number) return kPictureNotFoundText;
  return upToZero(picture.isText ? picture.textRenderer.shownText : picture.sourceName);
}

void measurePictureText(Picture& picture, int32_t& width, int32_t& height) {
  width = height = 0;
  // The renderer keeps the last text's lines for an empty one; a picture
  // showing nothing has no size.
  if (!picture.textRenderer.shownText.empty()) measureText(picture.textRenderer, width, height);
}

void remeasurePictureText(Picture& picture) {
  picture.textRenderer.displaySpeed = static_cast<double>(systemState.systemValue11);
  measurePictureText(picture, picture.cellWidth, picture.cellHeight);
  picture.startCellWidth = picture.cellWidth;
  picture.startCellHeight = picture.cellHeight;
}
