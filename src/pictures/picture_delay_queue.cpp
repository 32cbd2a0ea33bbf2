#include "pictures/picture_delay_queue.h"

#include <utility>

#include "core/globals.h"
#include "interpreter/interpreter_services.h"
#include "pictures/picture_list.h"

int32_t pictureDelayEntrySize(int32_t code) {
  switch (code) {
    case delayedShow:
    case delayedShowWindowOrShape: return 16;
    case delayedShowText: return 14;
    case delayedMove: return 13;
    case delayedErase: return 4;
    case delayedShowFree: return 22;
    case delayedMoveFree: return 19;
    default: return 0;
  }
}

void queuePictureDelay(Picture& picture, PictureDelayEntry integers, std::string text, PictureWatchKind watchKind) {
  picture.delayQueue.push_back(std::move(integers));
  picture.delayStrings.emplace_back();
  std::vector<std::string>& strings = picture.delayStrings.back();
  strings.push_back(std::move(text));
  if (testPlay != 0 && debugWindowIsOpen()) strings.push_back(logPictureWatch(picture, watchKind));
}

void clearPictureDelays(int32_t first, int32_t last) {
  int32_t position = 0;
  findPicture(first, position);
  for (size_t i = static_cast<size_t>(position); i < pictureList.pictures.size(); ++i) {
    Picture& picture = pictureList.pictures[i];
    if (picture.number > last) break;
    picture.delayQueue.clear();
    picture.delayStrings.clear();
  }
}
