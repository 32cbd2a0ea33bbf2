#pragma once
// Delayed picture commands. A command given with a delay changes nothing in
// the picture: it waits in the picture's queue (integers in delayQueue,
// texts in delayStrings, one entry in each per command, in the order given)
// until the per-picture update finds it due and runs it. The watch line of
// a queued command is made now, while the running event and line are
// known, and travels with the entry.

#include <cstdint>
#include <string>
#include <vector>

#include "pictures/picture.h"
#include "pictures/picture_watch.h"

// The operation codes of queued entries; 0, 4 and 5 are also the kind a
// show passes back when the entry runs.
enum PictureDelayCode : int32_t {
  delayedShow = 0,
  delayedShowText = 1,
  delayedMove = 2,
  delayedErase = 3,
  delayedShowWindowOrShape = 4,
  delayedShowFree = 5,
  delayedMoveFree = 6,
};

// How many integers an entry of each code holds, delay and code included;
// 0 for an unknown code.
int32_t pictureDelayEntrySize(int32_t code);

// The most delayed commands that may wait in all pictures together: about
// 100 MB of entries. A script that queues past it, as one that queues a
// range of thousands with a long delay on every pass of a loop, is ended
// by its command instead of taking every byte of memory.
inline constexpr int64_t kMaxWaitingPictureDelays = 500'000;

// The most bytes the texts of waiting delayed commands (a show's source
// name or text, and its watch line) may hold in all pictures together:
// 128 MiB, room for two texts of the longest a string operation makes. A
// delayed text show copies its text into each picture it queues for, so
// without it a loop of delayed shows of a long text takes every byte of
// memory well within the count above; past it the command is ended as
// past the count.
inline constexpr int64_t kMaxWaitingPictureDelayTextBytes = int64_t{128} << 20;

// Appends one entry: `integers` starts with the delay and the code, then
// the operation's arguments without its delay; `text` is the show's source
// name or text (empty for moves and erases). In test play with the debug
// window open the watch line of `watchKind` follows the text. With
// kMaxWaitingPictureDelays entries waiting, or when its text would take
// the waiting texts past kMaxWaitingPictureDelayTextBytes, the entry is
// dropped and the refusal noted for takePictureDelayRefusal. An entry
// without a text of its own (a move, an erase) is never refused for bytes:
// it frees nothing to refuse it.
void queuePictureDelay(Picture& picture, PictureDelayEntry integers, std::string text, PictureWatchKind watchKind);

// A copy of a picture takes its waiting entries with it: true when the
// entries and text bytes of `source` fit beside what waits; otherwise notes
// the refusal as queuing does. A picture with nothing waiting always fits.
// The first only asks, for a copy that is also bounded by other counts; the
// second counts them as waiting when they fit.
bool copiedPictureDelaysFit(int64_t entries, int64_t textBytes);
bool admitCopiedPictureDelays(int64_t entries, int64_t textBytes);

// Why entries were dropped since the last call, which forgets it.
enum class PictureDelayRefusal : uint8_t { none, count, textBytes };
PictureDelayRefusal takePictureDelayRefusal();

// The entries waiting in the live pictures and the bytes of their texts,
// counted afresh by the per-frame update; queuing and copying add to them
// in between.
void noteWaitingPictureDelays(int64_t count, int64_t textBytes = 0);
int64_t waitingPictureDelays();
int64_t waitingPictureDelayTextBytes();
// The bytes of the texts of one picture's waiting entries.
int64_t pictureDelayTextBytes(const Picture& picture);

// "Delay Reset": empties the queues of every picture numbered first..last.
void clearPictureDelays(int32_t first, int32_t last);
