/*
 * updatePicture drives one frame by calling the steps below in turn. runDelayQueue walks the
 * picture's delay queue and its parallel delayStrings by index, counting pending entries down by
 * frameUnit. It runs the due entries through runPictureDelayEntry, which reads each entry's code
 * from slot 1 and its arguments from slot 2 onward. It then passes them to the matching show, move
 * or erase with a delay of 0.
 */
#include "pictures/picture_update.h"

#include <string>
#include <utility>
#include <vector>

#include "core/globals.h"
#include "core/screen_geometry.h"
#include "media/window_typing.h"
#include "pictures/picture_arithmetic.h"
#include "pictures/picture_delay_queue.h"
#include "pictures/picture_effect_timers.h"
#include "pictures/picture_erase.h"
#include "pictures/picture_move.h"
#include "pictures/picture_movie_state.h"
#include "pictures/picture_show.h"
#include "pictures/picture_show_free.h"
#include "pictures/picture_show_text.h"
#include "pictures/picture_watch.h"
#include "state/input_state.h"

namespace {

// The watch line made when the entry was queued reaches the debug log
// when the entry runs.
void logWatchLine(const std::vector<std::string>& strings) {
  // strings[0] is the entry's text and strings[1] its watch line; nothing is written outside test
  // play.
  if (testPlay == 0 || strings.size() < 2) return;
  writePictureWatchLine(strings[1]);
}

void runDelayQueue(Picture& picture) {
  size_t i = 0;
  while (i < picture.delayQueue.size()) {
    PictureDelayEntry& waiting = picture.delayQueue[i];
    // Slot 0 is the remaining delay. An entry at 1 or more counts down and stays, and it runs once
    // it has fallen below 1; with delay 3 and frameUnit 1 it runs at the fourth update. An empty
    // entry is run, does nothing, and is erased.
    if (!waiting.empty() && waiting[0] >= 1) {
      waiting[0] = wrapToInt32(int64_t{waiting[0]} - frameUnit);
      ++i;
      continue;
    }
    // Copies: the operation may queue or clear entries of this picture.
    const PictureDelayEntry entry = waiting;
    const std::vector<std::string> strings =
        i < picture.delayStrings.size() ? picture.delayStrings[i] : std::vector<std::string>();
    runPictureDelayEntry(picture, entry, strings.empty() ? std::string() : strings[0]);
    logWatchLine(strings);
    // i is not advanced after the erase, so the next entry slides into index i; the size checks
    // cover a run that cleared the queue.
    if (i < picture.delayQueue.size()) picture.delayQueue.erase(picture.delayQueue.begin() + static_cast<ptrdiff_t>(i));
    if (i < picture.delayStrings.size())
      picture.delayStrings.erase(picture.delayStrings.begin() + static_cast<ptrdiff_t>(i));
  }
}

void revealText(Picture& picture) {
  TextRenderer& renderer = picture.textRenderer;
  advanceTypewriter(renderer);
  // A pending key wait ends when decide is pushed in this frame.
  if (renderer.keyWaitPending && inputState.decidePushed) renderer.keyWaitPending = false;
}

// Moves stop at -1; an erase fade counts on until it ends the erase.
void countDownMoveOrErase(Picture& picture) {
  // Done in 64 bits so subtracting frameUnit cannot overflow before the clamp.
  const int64_t remaining = int64_t{picture.remainingFrames} - frameUnit;
  if (!picture.erasing) {
    // A finished move rests at -1 instead of counting further down.
    picture.remainingFrames = clampToInt32(std::max<int64_t>(remaining, -1));
    return;
  }
  picture.remainingFrames = clampToInt32(remaining);
  if (picture.remainingFrames <= 0) finishPictureErase(picture);
}

}  // namespace

void runPictureDelayEntry(Picture& picture, const PictureDelayEntry& entry, const std::string& text) {
  if (entry.size() < 2) return;
  const int32_t code = entry[1];
  const int32_t size = pictureDelayEntrySize(code);
  // pictureDelayEntrySize gives 0 for an unknown code, and the length check keeps every index read
  // below inside the entry.
  if (size == 0 || entry.size() < static_cast<size_t>(size)) return;
  const int32_t* e = entry.data();
  switch (code) {
    case delayedShow:
    case delayedShowWindowOrShape:
      // The 0 fills the delay place, so the show happens now instead of queueing again; e[15]
      // becomes the relative flag.
      setUpPictureShow(picture, e[2], e[3], e[4], e[5], e[6], e[7], e[8], e[9], e[10], e[11], e[12], e[13], e[14], 0,
                       static_cast<uint8_t>(e[15] != 0), code, text);
      return;
    case delayedShowText:
      // Slots 2 to 12 are the text show's numbers in its own argument order; e[13] is the relative
      // flag.
      setUpPictureShowText(picture, e[2], e[3], e[4], e[5], e[6], e[7], e[8], e[9], e[10], e[11], e[12], 0,
                           static_cast<uint8_t>(e[13] != 0), text);
      return;
    case delayedMove:
      movePicture(picture, e[2], e[3], e[4], e[5], e[6], e[7], e[8], e[9], e[10], e[11], 0,
                  static_cast<uint8_t>(e[12] != 0));
      return;
    case delayedErase: erasePicture(picture, e[2], 0, e[3]); return;
    case delayedShowFree:
      setUpPictureShowFree(picture, e[2], e[3], e[4], e[5], e[6], e[7], e[8], e[9], e[10], e[11], e[12], e[13], e[14],
                           e[15], e[16], e[17], e[18], e[19], e[20], 0, static_cast<uint8_t>(e[21] != 0), code, text);
      return;
    case delayedMoveFree:
      movePictureFree(picture, e[2], e[3], e[4], e[5], e[6], e[7], e[8], e[9], e[10], e[11], e[12], e[13], e[14],
                      e[15], e[16], e[17], 0, static_cast<uint8_t>(e[18] != 0));
      return;
    default: return;
  }
}

void updatePicture(Picture& picture) {
  runDelayQueue(picture);
  if (picture.isText) revealText(picture);
  stepPictureEffects(picture);
  updatePictureMovie(picture);
  countDownMoveOrErase(picture);
}
