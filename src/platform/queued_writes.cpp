#include "platform/queued_writes.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <new>
#include <thread>

#include "platform/end_signals.h"
#include "platform/file_paths.h"
#include "platform/files.h"
#include "platform/thread_start.h"

namespace {

// Enough for a save of every slot a frame could make; more waits.
constexpr size_t kMaxQueuedWrites = 8;

size_t queuedByteLimit = kMaxQueuedWriteBytes;

struct QueuedWrite {
  uint64_t ticket = 0;
  std::string target;     // resolved on the queueing thread
  std::u32string folded;  // what readers' paths are compared with
  std::vector<uint8_t> bytes;
  // Kept apart from bytes, which the writer takes while it writes them.
  size_t size = 0;
};

// Whether `size` more bytes may join the queue. A write larger than the
// bound waits for an empty queue and goes alone: no write is ever refused.
bool roomForBytes(const std::deque<QueuedWrite>& writes, size_t size) {
  size_t held = 0;
  for (const QueuedWrite& w : writes) held += w.size;
  return held == 0 || held + size <= queuedByteLimit;
}

struct WriterQueue {
  std::mutex lock;
  std::condition_variable changed;
  // The front entry is the one being written; it stays listed until it is
  // done, so a reader of its path still waits for it.
  std::deque<QueuedWrite> writes;
  uint64_t nextTicket = 1;
  uint64_t doneThrough = 0;
  // Always has room for the result of every write queued: the writer
  // thread records one without an allocation, so memory running out there
  // cannot lose a result or end the program.
  std::vector<KitFinishedWrite> finished;
  std::thread thread;
  bool started = false;
  // The program is ending: the writer leaves once the queue is empty.
  bool ending = false;
  // A second signal: the writer begins nothing more, and every wait ends
  // (the process is about to).
  bool halted = false;
};

// Writes queued and not yet done. Outside the queue, which is made on first
// use, as the signal handler reads it.
std::atomic<size_t> pendingWrites{0};
static_assert(std::atomic<size_t>::is_always_lock_free, "read in a signal handler");

// How long the writer, once halted by a second signal, leaves the end to
// the main thread (which says what was not written) before it ends the
// process itself: a main thread held elsewhere must not keep it going.
constexpr std::chrono::seconds kHaltedEndWait{1};

// Never destroyed: the program's end may still drain it after other
// statics are gone; the exit handler joins the thread instead.
WriterQueue& writerQueue() {
  static WriterQueue* q = new WriterQueue;
  return *q;
}

// A write that runs out of memory on its way has failed, as one the disk
// refuses has; the writer thread must not end the program by it.
KitFinishedWrite writeNow(uint64_t ticket, const std::string& target, const std::vector<uint8_t>& bytes) noexcept {
  try {
    KitFinishedWrite result{ticket, false, false, 0};
    result.ok = kitWriteResolvedFileSafely(target, bytes, &result.error);
    return result;
  } catch (const std::bad_alloc&) {
    return {ticket, false, true, ENOMEM};
  } catch (...) {
    return {ticket, false, false, EIO};
  }
}

// Allocates nothing of its own, so nothing can leave it: a write whose
// own allocations fail is refused (writeNow), and its result has room
// kept for it.
void writeInOrder() {
  WriterQueue& q = writerQueue();
  std::unique_lock<std::mutex> hold(q.lock);
  for (;;) {
    // The flag too: a second signal that found the last write under way
    // may come after that write, with nothing left to wake this thread.
    q.changed.wait(hold, [&] { return !q.writes.empty() || q.ending || kitSignalEndAsked(); });
    if (kitSignalEndAsked()) {
      q.halted = true;
      q.changed.notify_all();
      if (!q.changed.wait_for(hold, kHaltedEndWait, [&] { return q.ending; })) {
        hold.unlock();
        kitEndForSignal();
      }
      return;
    }
    if (q.writes.empty()) return;  // the end of the program
    QueuedWrite& next = q.writes.front();
    const uint64_t ticket = next.ticket;
    // Read in place while unlocked: the front entry stays where it is
    // (writes join at the back) until this thread takes it off, and the
    // queueing thread only reads it meanwhile.
    const std::string& target = next.target;
    std::vector<uint8_t> bytes = std::move(next.bytes);
    hold.unlock();
    const KitFinishedWrite result = writeNow(ticket, target, bytes);
    bytes = {};
    hold.lock();
    q.writes.pop_front();
    q.doneThrough = ticket;
    q.finished.push_back(result);  // within the room kept
    pendingWrites.fetch_sub(1);
    q.changed.notify_all();
  }
}

// At the program's end every queued write reaches the disk before the
// process goes, whichever way it ends.
void finishAtExit() {
  WriterQueue& q = writerQueue();
  {
    std::unique_lock<std::mutex> hold(q.lock);
    if (!q.started) return;
    // A flag rather than a queued mark: an exit handler must not allocate.
    q.ending = true;
    q.changed.notify_all();
  }
  if (q.thread.joinable()) q.thread.join();
}

uint64_t lastTicketMatching(WriterQueue& q, const std::u32string& folded, bool inside) {
  uint64_t last = 0;
  for (const QueuedWrite& w : q.writes) {
    const bool match = inside ? w.folded.size() > folded.size() && w.folded.compare(0, folded.size(), folded) == 0
                              : w.folded == folded;
    if (match) last = w.ticket;
  }
  return last;
}

void awaitMatching(const std::string& path, bool inside) {
  WriterQueue& q = writerQueue();
  if (pendingWrites.load() == 0) return;
  std::string resolved = kitResolvePath(path);
  if (inside && (resolved.empty() || resolved.back() != '/')) resolved += '/';
  const std::u32string folded = kitFoldedName(resolved);
  std::unique_lock<std::mutex> hold(q.lock);
  const uint64_t last = lastTicketMatching(q, folded, inside);
  q.changed.wait(hold, [&] { return q.doneThrough >= last || q.halted; });
}

// Room in `finished` for the results of the writes queued and one more,
// made while the caller queues (where running out of memory refuses the
// write before it is queued).
void keepRoomForOneMoreResult(WriterQueue& q) {
  const size_t wanted = q.finished.size() + pendingWrites.load(std::memory_order_relaxed) + 1;
  if (q.finished.capacity() < wanted) q.finished.reserve(std::max<size_t>({wanted, 2 * q.finished.capacity(), 8}));
}

// A write still queued for the same file, named in any letter case.
const QueuedWrite* queuedWriteOf(const WriterQueue& q, const std::u32string& folded) {
  for (const QueuedWrite& w : q.writes)
    if (w.folded == folded) return &w;
  return nullptr;
}

}  // namespace

uint64_t kitQueueSafeWrite(const std::string& path, std::vector<uint8_t> bytes) {
  WriterQueue& q = writerQueue();
  QueuedWrite write;
  write.bytes = std::move(bytes);
  write.size = write.bytes.size();
  // Whoever keeps what a file held reads it again from now on: the file
  // may be this one.
  kitNoteFileChange();
  std::unique_lock<std::mutex> hold(q.lock);
  // The end of the program drains the queue: what it holds is bounded in
  // bytes too, so the end never waits long for it. Only this thread
  // queues, so the room found here is still there below.
  q.changed.wait(hold, [&] { return roomForBytes(q.writes, write.size) || q.halted; });
  // The name is settled as the folder will hold it once the writes ahead
  // have landed: a new file still queued under another letter case is the
  // one this write replaces, not a second file beside it. Resolving reads
  // the disk, so it runs outside the lock; a write that lands meanwhile
  // may have made the file, and then the name is resolved again.
  for (;;) {
    const uint64_t doneBefore = q.doneThrough;
    hold.unlock();
    write.target = kitResolvePath(path);
    write.folded = kitFoldedName(write.target);
    hold.lock();
    if (const QueuedWrite* ahead = queuedWriteOf(q, write.folded)) {
      write.target = ahead->target;
      break;
    }
    if (q.doneThrough == doneBefore) break;
  }
  // Writes ahead that land while this waits for room made the very name
  // settled above.
  q.changed.wait(hold, [&] { return q.writes.size() < kMaxQueuedWrites || q.halted; });
  keepRoomForOneMoreResult(q);
  if (!q.started) {
    q.started = kitTryStartThread("writer", q.thread, writeInOrder);
    if (q.started) std::atexit(finishAtExit);
  }
  write.ticket = q.nextTicket;
  const uint64_t ticket = write.ticket;
  if (!q.started) {
    ++q.nextTicket;
    // No thread to write for us (nothing was ever queued then): the write
    // is made here and now, as the caller would have waited for it at the
    // latest when the program ends. The next write tries for a thread again.
    const KitFinishedWrite result = writeNow(ticket, write.target, write.bytes);
    q.doneThrough = ticket;
    q.finished.push_back(result);
    q.changed.notify_all();
    return ticket;
  }
  // A ticket is given out only with its write queued: waits for every
  // ticket given would wait for ever for one whose write never was.
  q.writes.push_back(std::move(write));
  ++q.nextTicket;
  pendingWrites.fetch_add(1);
  q.changed.notify_all();
  return ticket;
}

bool kitAwaitRoomForWrite(size_t bytes) {
  WriterQueue& q = writerQueue();
  std::unique_lock<std::mutex> hold(q.lock);
  if (roomForBytes(q.writes, bytes)) return false;
  q.changed.wait(hold, [&] { return roomForBytes(q.writes, bytes) || q.halted; });
  return true;
}

void kitAwaitQueuedWrites(const std::string& path) { awaitMatching(path, false); }

void kitAwaitQueuedWritesIn(const std::string& folder) { awaitMatching(folder, true); }

void kitAwaitAllQueuedWrites() {
  WriterQueue& q = writerQueue();
  if (pendingWrites.load() == 0) return;
  std::unique_lock<std::mutex> hold(q.lock);
  const uint64_t last = q.nextTicket - 1;
  q.changed.wait(hold, [&] { return q.doneThrough >= last || q.halted; });
}

size_t kitQueuedWriteCount() { return pendingWrites.load(); }

void kitSetQueuedWriteByteLimit(size_t bytes) {
  WriterQueue& q = writerQueue();
  std::lock_guard<std::mutex> hold(q.lock);
  queuedByteLimit = bytes > 0 ? bytes : kMaxQueuedWriteBytes;
}

std::vector<KitFinishedWrite> kitTakeFinishedWrites() {
  WriterQueue& q = writerQueue();
  std::lock_guard<std::mutex> hold(q.lock);
  std::vector<KitFinishedWrite> taken;
  if (q.finished.empty()) return taken;
  // What is left behind keeps room for the writes still under way.
  std::vector<KitFinishedWrite> room;
  try {
    room.reserve(pendingWrites.load(std::memory_order_relaxed));
  } catch (const std::bad_alloc&) {
    return taken;  // a later call takes them, nothing is lost
  }
  taken.swap(q.finished);
  q.finished.swap(room);
  return taken;
}
