#include "pictures/picture_frame.h"

#include <limits>
#include <utility>
#include <vector>

#include "interpreter/script_watch.h"
#include "pictures/mask_screen_record.h"
#include "pictures/picture_delay_queue.h"
#include "pictures/picture_draw.h"
#include "pictures/picture_image_cache.h"
#include "pictures/picture_list.h"
#include "pictures/picture_update.h"
#include "pictures/picture_text_bytes.h"
#include "platform/mask_screen.h"
#include "state/screen_state.h"

namespace {

bool removable(const Picture& picture) { return picture.erased && picture.delayQueue.empty(); }

struct NumberRange {
  int32_t first;
  int32_t last;
};

bool layerRange(PictureLayer layer, NumberRange& range) {
  constexpr int32_t kLowest = std::numeric_limits<int32_t>::min();
  constexpr int32_t kHighest = std::numeric_limits<int32_t>::max();
  switch (layer) {
    case -2: range = {kLowest, -100000}; return true;
    case -1: range = {-99999, -1}; return true;
    case 0: range = {0, 99999}; return true;
    case 1: range = {100000, kHighest}; return true;
    default: return false;
  }
}

}  // namespace

void updatePictures() {
  std::vector<Picture>& pictures = pictureList.pictures;
  // Finished records are not removed one by one: every record that stays
  // moves down at most once, past all the finished ones before it, so a
  // frame in which many pictures end costs one pass over the list.
  size_t kept = 0;
  int64_t waiting = 0;
  int64_t waitingBytes = 0;
  int64_t textBytes = 0;
  for (size_t i = 0; i < pictures.size(); ++i) {
    updatePicture(pictures[i]);
    if (removable(pictures[i])) continue;
    if (!pictures[i].delayQueue.empty()) {
      waiting += static_cast<int64_t>(pictures[i].delayQueue.size());
      waitingBytes += pictureDelayTextBytes(pictures[i]);
    }
    textBytes += pictureTextBytes(pictures[i]);
    if (kept != i) pictures[kept] = std::move(pictures[i]);
    ++kept;
  }
  pictures.erase(pictures.begin() + static_cast<ptrdiff_t>(kept), pictures.end());
  noteWaitingPictureDelays(waiting, waitingBytes);
  notePictureTextBytes(textBytes);
  // A delayed text show that found no room.
  if (takePictureTextRefusal()) reportPictureTextRefusal();
  pictureList.rebuildPictureIndex();
  releaseUnusedPictureImages();
}

// A close ends the game as it ends the frame's scripts: a layer of many
// large texts must not hold it while the rest of the frame is drawn.
bool pictureDrawingStopsForClose() {
  lookAtScriptWatch();
  return scriptsStopForClose || screenState.sceneState == -1;
}

void drawPictureLayer(PictureLayer layer) {
  NumberRange range{};
  if (layerRange(layer, range)) {
    for (Picture& picture : pictureList.pictures) {
      if (picture.number < range.first || picture.number > range.last) continue;
      if (pictureDrawingStopsForClose()) break;
      drawPicture(picture, 1);
    }
  }
  if (maskScreen.created) kitEnableMaskScreen(0);
}
