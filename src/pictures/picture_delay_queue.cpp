#include "pictures/picture_delay_queue.h"

#include <algorithm>
#include <utility>

#include "core/globals.h"
#include "interpreter/interpreter_services.h"
#include "interpreter/range_steps.h"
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

namespace {

int64_t waitingDelays = 0;
bool refusedDelay = false;

}  // namespace

void queuePictureDelay(Picture& picture, PictureDelayEntry integers, std::string text, PictureWatchKind watchKind) {
  if (waitingDelays >= kMaxWaitingPictureDelays) {
    refusedDelay = true;
    return;
  }
  ++waitingDelays;
  picture.delayQueue.push_back(std::move(integers));
  picture.delayStrings.emplace_back();
  std::vector<std::string>& strings = picture.delayStrings.back();
  strings.push_back(std::move(text));
  if (testPlay != 0 && debugWindowIsOpen()) strings.push_back(logPictureWatch(picture, watchKind));
}

bool takePictureDelayRefusal() { return std::exchange(refusedDelay, false); }

void noteWaitingPictureDelays(int64_t count) { waitingDelays = count; }

int64_t waitingPictureDelays() { return waitingDelays; }

void clearPictureDelays(int32_t first, int32_t last) {
  int32_t position = 0;
  findPicture(first, position);
  for (size_t i = static_cast<size_t>(position); i < pictureList.pictures.size(); ++i) {
    Picture& picture = pictureList.pictures[i];
    if (picture.number > last) break;
    if (i > static_cast<size_t>(position) && rangeStepBudgetSpent()) break;
    waitingDelays -= std::min(waitingDelays, static_cast<int64_t>(picture.delayQueue.size()));
    picture.delayQueue.clear();
    picture.delayStrings.clear();
  }
}
