#pragma once
// Safe writes that run on a writer thread of their own, so the caller does
// not wait for the disk (the sync of a save takes several milliseconds).
//
// Writes run one at a time in the order they were queued. Every reader of
// this layer (opening, whole-file reads, existence tests, folder listings)
// and every other write of a path waits first for the queued writes of that
// path, so nothing sees a file older than one already queued for it. The
// program's end waits for every queued write.
//
// Queue and take results from one thread (the main thread); waiting works
// from any thread but the writer's own.
//
// After a second signal (end_signals.h) the writer begins no other write:
// the waits then end once the write under way is done, and the writes
// behind it stay queued, never written. The end the signals asked for
// follows; should it not come within about a second, the writer thread
// ends the process itself.

#include <cstdint>
#include <string>
#include <vector>

// Queues a kitWriteFileSafely of bytes to path and returns its ticket
// (counting up from 1). When many writes, or many bytes, are queued
// already, waits for the oldest to finish first, so memory held by the
// queue, and the time the program's end takes to drain it, stay bounded.
uint64_t kitQueueSafeWrite(const std::string& path, std::vector<uint8_t> bytes);

// Waits until a write of `bytes` fits the queue beside the writes ahead of
// it, as kitQueueSafeWrite would; true when it had to wait. The caller may
// then leave the write unqueued (the program is closing, say).
bool kitAwaitRoomForWrite(size_t bytes);

// The most bytes the queue holds, the write in hand included: about what
// a slow disk writes and syncs in a second. A write larger than this goes
// alone, once the writes ahead of it are done.
inline constexpr size_t kMaxQueuedWriteBytes = size_t{64} << 20;
// For tests; 0 restores kMaxQueuedWriteBytes.
void kitSetQueuedWriteByteLimit(size_t bytes);

// Waits until every write queued for path (any letter case) is done.
void kitAwaitQueuedWrites(const std::string& path);
// Waits until every write queued for a file inside folder is done.
void kitAwaitQueuedWritesIn(const std::string& folder);
// Waits until every queued write is done.
void kitAwaitAllQueuedWrites();

// Writes queued and not yet done. Safe in a signal handler.
size_t kitQueuedWriteCount();

struct KitFinishedWrite {
  uint64_t ticket = 0;
  bool ok = false;
  // A failed write whose cause was memory running out, not the disk.
  bool outOfMemory = false;
  // A failed write's system error number (ENOSPC for a full disk, say;
  // ENOMEM with outOfMemory); 0 when it did not fail.
  int error = 0;
};
// The writes finished since the last call, in queue order.
std::vector<KitFinishedWrite> kitTakeFinishedWrites();
