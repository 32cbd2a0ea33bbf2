/*
 * Keeps running totals of the delayed picture commands waiting in all pictures and the text bytes
 * they carry, and decides whether a new entry or a copied picture's entries may join them. Queuing
 * checks and counts one entry at once. A copy first asks with copiedPictureDelaysFit and later
 * counts with admitCopiedPictureDelays. A refusal is stored until takePictureDelayRefusal reads
 * and clears it, the per-frame update resets the totals through noteWaitingPictureDelays, and
 * clearing a range takes its entries back off them.
 */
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
int64_t waitingTextBytes = 0;
// Only the latest reason is kept: a later refusal overwrites an earlier one that was not yet
// taken.
PictureDelayRefusal refusedDelay = PictureDelayRefusal::none;

int64_t textBytesOf(const std::vector<std::string>& strings) {
  int64_t bytes = 0;
  for (const std::string& text : strings) bytes += static_cast<int64_t>(text.size());
  return bytes;
}

}  // namespace

void queuePictureDelay(Picture& picture, PictureDelayEntry integers, std::string text, PictureWatchKind watchKind) {
  // The count is checked before the watch line is built, so a refused entry never logs one.
  if (waitingDelays >= kMaxWaitingPictureDelays) {
    refusedDelay = PictureDelayRefusal::count;
    return;
  }
  std::vector<std::string> strings;
  strings.push_back(std::move(text));
  if (testPlay != 0 && debugWindowIsOpen()) strings.push_back(logPictureWatch(picture, watchKind));
  // The watch line counts toward the bytes too. The bound is tested by subtracting from the room
  // left, so the sum cannot overflow.
  const int64_t bytes = textBytesOf(strings);
  // The copies of a copy command are counted in as they are made, so the
  // waiting bytes may already stand past the bound.
  if (!strings.front().empty() && bytes > kMaxWaitingPictureDelayTextBytes - waitingTextBytes) {
    refusedDelay = PictureDelayRefusal::textBytes;
    return;
  }
  ++waitingDelays;
  waitingTextBytes += bytes;
  picture.delayQueue.push_back(std::move(integers));
  picture.delayStrings.push_back(std::move(strings));
}

bool copiedPictureDelaysFit(int64_t entries, int64_t textBytes) {
  if (entries == 0) return true;
  // Both bounds are compared with the room left rather than summed. For example, with 499,995
  // entries waiting, a copy of 10 is refused.
  if (entries > kMaxWaitingPictureDelays - waitingDelays) {
    refusedDelay = PictureDelayRefusal::count;
    return false;
  }
  // A copy with no text bytes is never refused for bytes, even when the waiting bytes already
  // stand past the bound.
  if (textBytes > 0 && textBytes > kMaxWaitingPictureDelayTextBytes - waitingTextBytes) {
    refusedDelay = PictureDelayRefusal::textBytes;
    return false;
  }
  return true;
}

bool admitCopiedPictureDelays(int64_t entries, int64_t textBytes) {
  if (entries == 0) return true;
  // Repeats the check, so counting without asking first still cannot pass either bound.
  if (!copiedPictureDelaysFit(entries, textBytes)) return false;
  waitingDelays += entries;
  waitingTextBytes += textBytes;
  return true;
}

PictureDelayRefusal takePictureDelayRefusal() { return std::exchange(refusedDelay, PictureDelayRefusal::none); }

// Replaces the totals outright instead of adding to them.
void noteWaitingPictureDelays(int64_t count, int64_t textBytes) {
  waitingDelays = count;
  waitingTextBytes = textBytes;
}

int64_t waitingPictureDelays() { return waitingDelays; }

int64_t waitingPictureDelayTextBytes() { return waitingTextBytes; }

int64_t pictureDelayTextBytes(const Picture& picture) {
  int64_t bytes = 0;
  for (const std::vector<std::string>& strings : picture.delayStrings) bytes += textBytesOf(strings);
  return bytes;
}

void clearPictureDelays(int32_t first, int32_t last) {
  int32_t position = 0;
  findPicture(first, position);
  for (size_t i = static_cast<size_t>(position); i < pictureList.pictures.size(); ++i) {
    Picture& picture = pictureList.pictures[i];
    if (picture.number > last) break;
    // The first picture in the range is always cleared. After it, a spent step budget ends the
    // walk and leaves the remaining pictures' queues as they are.
    if (i > static_cast<size_t>(position) && rangeStepBudgetSpent()) break;
    // The min keeps the totals from going below zero when a reset left them lower than what this
    // picture still holds.
    waitingDelays -= std::min(waitingDelays, static_cast<int64_t>(picture.delayQueue.size()));
    waitingTextBytes -= std::min(waitingTextBytes, pictureDelayTextBytes(picture));
    picture.delayQueue.clear();
    picture.delayStrings.clear();
  }
}
