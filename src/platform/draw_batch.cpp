#include "platform/draw_batch.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>

#include "platform/band_workers.h"
#include "platform/draw_state.h"
#include "platform/mask_screen.h"
#include "platform/record_store.h"

bool kitDrawsPending = false;
KitView kitRecordingTarget;

void kitBlitRows(const KitBlitDraw& d, const KitSpanOp& op, const KitView& target, int from, int to) {
  from = std::max(from, d.y0);
  to = std::min(to, d.y0 + d.rows);
  if (from >= to) return;
  const uint32_t* src = d.src + static_cast<int64_t>(from - d.y0) * d.srcPitch;
  if (!d.flipX) {
    kitBlendRect(op, target, d.x0, from, src, d.srcPitch, d.n, to - from);
    return;
  }
  for (int ty = from; ty < to; ++ty, src += d.srcPitch) {
    uint32_t* row = kitScratchRow(2, d.n);
    for (int i = 0; i < d.n; ++i) row[i] = src[-i];
    kitBlendRow(op, target, d.x0, ty, row, d.n);
  }
}

namespace {

static_assert(kKitMaxImageSide <= 1 << 16, "band lookup by multiplication needs rows below 2^16");

// More draws than this are flushed rather than held.
constexpr uint32_t kMaxRecorded = 1 << 16;
constexpr uint32_t kTextured = 0x80000000u;
// Bands beyond this many would only add bookkeeping.
constexpr int kMaxBands = 256;
// Recorded work (about pixels) that wakes sleeping workers to replay it.
constexpr int64_t kWakeWork = 1 << 15;

// A recorded blit, small so a frame's thousands of them cost few cache
// lines: a target corner and size fit 16 bits (kKitMaxImageSide), and the
// mirroring rides on the operation's index.
struct RecordedBlit {
  const uint32_t* src;
  int32_t srcPitch;
  uint16_t x0, y0, n, rows;
  uint32_t op;  // index into the batch's operations, kFlippedX added for a mirrored copy
};
constexpr uint32_t kFlippedX = 0x80000000u;
static_assert(kKitMaxImageSide <= 0xFFFF, "recorded blits hold target rows and columns in 16 bits");
static_assert(sizeof(RecordedBlit) == 24, "recorded blits stay small");

KitBlitDraw blitOf(const RecordedBlit& r) {
  KitBlitDraw d;
  d.src = r.src;
  d.srcPitch = r.srcPitch;
  d.flipX = (r.op & kFlippedX) != 0;
  d.x0 = r.x0;
  d.y0 = r.y0;
  d.n = r.n;
  d.rows = r.rows;
  return d;
}

// The draws reaching one band of target rows, in order. Whoever claims
// the band (busy) replays what was published and not yet replayed; only
// one thread at a time, so the band's pixels see its draws in order. The
// recording thread's words and the replaying threads' words sit on lines
// of their own, and draws are published in runs, not one by one: the
// threads then rarely pass the band's lines between them.
struct alignas(64) Band {
  KitRecordStore<uint32_t, kMaxRecorded> refs;
  alignas(64) std::atomic<uint32_t> published{0};  // refs the replaying threads may draw
  alignas(64) std::atomic<bool> busy{false};
  std::atomic<uint32_t> replayed{0};  // refs drawn so far
};

// Fields the replaying threads read sit apart from those the recording
// thread writes on every draw (each group on lines of its own).
struct Batch {
  // Set when a batch starts, read by the replaying threads.
  alignas(64) KitView target;
  int bands = 1;
  int bandRows = 1;
  // ceil(2^32 / bandRows): row * bandScale >> 32 is row / bandRows for every
  // row of a target, without a division per draw.
  uint64_t bandScale = uint64_t{1} << 32;
  std::unique_ptr<Band[]> band = std::make_unique<Band[]>(kMaxBands);
  std::unique_ptr<KitBandWorkers> workers;
  int workerCount = 0;
  alignas(64) std::atomic<int> activeBands{0};  // bands the workers look at; 0 between batches
  // The recording thread's own.
  alignas(64) int64_t work = 0;  // recorded since the batch began
  int64_t unsent = 0;            // recorded since draws were last handed over
  // The prepared operation the last one stored was copied from, and the
  // draw state it was prepared under: the same pair is the same operation.
  const KitSpanOp* lastOpFrom = nullptr;
  uint32_t lastOpChanges = 0;
  int wantedBands = 0;
  KitRecordStore<KitSpanOp, kMaxRecorded> ops;
  KitRecordStore<RecordedBlit, kMaxRecorded> blits;
  KitRecordStore<KitTexturedDraw, kMaxRecorded, 8> textured;
};

// Never destroyed: graphs released at exit flush through it, and the
// workers wait on it until the process ends.
Batch& theBatch = *new Batch;
Batch& batch() { return theBatch; }

bool sameView(const KitView& a, const KitView& b) {
  return a.base == b.base && a.pitch == b.pitch && a.width == b.width && a.height == b.height &&
         a.alpha == b.alpha;
}

// The store words a view spans, first to last.
bool overlap(const KitView& a, const KitView& b) {
  const uint32_t* aEnd = a.base + static_cast<int64_t>(a.height - 1) * a.pitch + a.width;
  const uint32_t* bEnd = b.base + static_cast<int64_t>(b.height - 1) * b.pitch + b.width;
  return a.base < bEnd && b.base < aEnd;
}

void replayRef(const Batch& b, uint32_t ref, int top, int bottom) {
  if (ref & kTextured) {
    kitTexturedRows(b.textured[ref & ~kTextured], top, bottom);
  } else {
    const RecordedBlit& r = b.blits[ref];
    kitBlitRows(blitOf(r), b.ops[r.op & ~kFlippedX], b.target, top, bottom);
  }
}

// Claims band i when it has draws waiting and replays them, and any that
// arrive meanwhile; false when there was nothing to claim.
bool replayBand(const Batch& b, int i) {
  Band& band = b.band[static_cast<size_t>(i)];
  if (band.published.load(std::memory_order_acquire) == band.replayed.load(std::memory_order_relaxed)) return false;
  bool idle = false;
  if (!band.busy.compare_exchange_strong(idle, true, std::memory_order_acquire, std::memory_order_relaxed))
    return false;
  uint32_t done = band.replayed.load(std::memory_order_relaxed);
  bool any = false;
  for (;;) {
    const uint32_t upTo = band.published.load(std::memory_order_acquire);
    if (done == upTo) break;
    // Published refs were recorded after the batch's geometry was set.
    const int top = i * b.bandRows, bottom = std::min(top + b.bandRows, b.target.height);
    for (; done < upTo; ++done) replayRef(b, band.refs[done], top, bottom);
    band.replayed.store(done, std::memory_order_release);
    any = true;
  }
  band.busy.store(false, std::memory_order_release);
  return any;
}

// One pass over the bands from a starting band of the caller's own, so
// threads start apart; true when it replayed anything.
bool replayPass(const Batch& b, int from) {
  const int n = b.activeBands.load(std::memory_order_acquire);
  bool any = false;
  for (int k = 0; k < n; ++k) any |= replayBand(b, (from + k) % n);
  return any;
}

bool workerDrain(int worker) {
  const Batch& b = batch();
  const int n = b.activeBands.load(std::memory_order_acquire);
  if (n == 0) return false;
  return replayPass(b, (worker + 1) * n / (b.workerCount + 1));
}

bool allReplayed(const Batch& b) {
  for (int i = 0; i < b.bands; ++i) {
    const Band& band = b.band[static_cast<size_t>(i)];
    if (band.busy.load(std::memory_order_acquire) ||
        band.replayed.load(std::memory_order_acquire) != band.published.load(std::memory_order_relaxed))
      return false;
  }
  return true;
}

void start(Batch& b, const KitView& target) {
  const int workers = kitDrawThreads() - 1;
  if (!b.workers) {
    // Workers must not still be drawing while the program ends and the
    // back buffer goes away: the last recorded draws are finished first.
    // Registered after the back buffer was made, this runs before it goes.
    std::atexit([] { kitFlushDraws(); });
  }
  if (!b.workers || b.workers->workers() != workers) {
    b.workers.reset();
    b.workers = std::make_unique<KitBandWorkers>(workers, workerDrain, b.activeBands);
  }
  b.workerCount = workers;
  b.target = target;
  kitRecordingTarget = target;
  const int wanted = b.wantedBands > 0 ? b.wantedBands : kitDrawThreads() * 4;
  b.bands = std::clamp(wanted, 1, std::clamp(target.height, 1, kMaxBands));
  b.bandRows = (target.height + b.bands - 1) / b.bands;
  b.bands = (target.height + b.bandRows - 1) / b.bandRows;
  b.bandScale = ((uint64_t{1} << 32) + static_cast<uint64_t>(b.bandRows) - 1) / static_cast<uint64_t>(b.bandRows);
  b.work = 0;
  b.unsent = 0;
  b.activeBands.store(b.bands, std::memory_order_release);
  kitDrawsPending = true;
}

// Hands the draws recorded since the last time to the replaying threads.
void publish(Batch& b) {
  for (int i = 0; i < b.bands; ++i) {
    Band& band = b.band[static_cast<size_t>(i)];
    if (band.published.load(std::memory_order_relaxed) != band.refs.size())
      band.published.store(band.refs.size(), std::memory_order_release);
  }
  b.unsent = 0;
}

inline void note(Batch& b, uint32_t ref, int y0, int y1, int64_t work) {
  const int first = static_cast<int>((static_cast<uint64_t>(y0) * b.bandScale) >> 32);
  const int last = static_cast<int>((static_cast<uint64_t>(y1 - 1) * b.bandScale) >> 32);
  for (int i = first; i <= last; ++i) b.band[static_cast<size_t>(i)].refs.append() = ref;
  b.work += work;
  b.unsent += work;
  if (b.unsent >= kWakeWork) {
    publish(b);
    b.workers->wake();
  }
  if (b.blits.size() + b.textured.size() >= kMaxRecorded) kitFlushDrawsNow();
}

}  // namespace

bool kitDrawRecordableNow(const KitView& target, const KitView& source) {
  Batch& b = batch();
  // Views of different stores never overlap: the usual draw, from a graph
  // onto the screen, needs no look at the addresses.
  const bool overlapping = source.store == target.store && overlap(target, source);
  if (kitDrawsPending) {
    if (sameView(b.target, target)) [[likely]] {
      if (kitDrawSplitting && !kitMaskScreenActive() && !overlapping) [[likely]]
        return true;
    } else {
      kitFlushDrawsNow();
    }
  }
  if (!kitDrawSplitting || kitMaskScreenActive() || overlapping || target.height <= 0) {
    kitFlushDraws();
    return false;
  }
  if (!kitDrawsPending) start(b, target);
  return true;
}

void kitRecordBlit(const uint32_t* src, int srcPitch, bool flipX, int x0, int y0, int n, int rows,
                   const KitSpanOp& op) {
  Batch& b = batch();
  if (&op != b.lastOpFrom || kitDrawStateChanges != b.lastOpChanges || b.ops.size() == 0) [[unlikely]] {
    b.ops.append() = op;
    b.lastOpFrom = &op;
    b.lastOpChanges = kitDrawStateChanges;
  }
  RecordedBlit& r = b.blits.append();
  r.src = src;
  r.srcPitch = srcPitch;
  r.x0 = static_cast<uint16_t>(x0);
  r.y0 = static_cast<uint16_t>(y0);
  r.n = static_cast<uint16_t>(n);
  r.rows = static_cast<uint16_t>(rows);
  r.op = (b.ops.size() - 1) | (flipX ? kFlippedX : 0u);
  note(b, b.blits.size() - 1, y0, y0 + rows, int64_t{n} * rows);
}

void kitRecordTextured(const KitTexturedDraw& draw) {
  Batch& b = batch();
  b.textured.append() = draw;
  note(b, (b.textured.size() - 1) | kTextured, draw.y0, draw.y1, draw.work);
}

void kitFlushDrawsNow() {
  Batch& b = batch();
  if (!kitDrawsPending) return;
  // Cleared first: a draw flushing again from inside the replay finds
  // nothing left to do.
  kitDrawsPending = false;
  // The workers may have drawn most of it already; what is left, this
  // thread draws with them.
  publish(b);
  if (b.work >= kKitParallelWork) b.workers->wake();
  for (;;) {
    const bool any = replayPass(b, 0);
    if (allReplayed(b)) break;
    if (!any) std::this_thread::yield();
  }
  // Every band is drawn; a worker may still look but finds nothing.
  b.activeBands.store(0, std::memory_order_release);
  for (int i = 0; i < b.bands; ++i) {
    Band& band = b.band[static_cast<size_t>(i)];
    bool idle = false;
    while (!band.busy.compare_exchange_weak(idle, true, std::memory_order_acquire, std::memory_order_relaxed))
      idle = false;
    band.refs.clear();
    band.published.store(0, std::memory_order_relaxed);
    band.replayed.store(0, std::memory_order_relaxed);
    band.busy.store(false, std::memory_order_release);
  }
  b.blits.clear();
  b.textured.clear();
  b.ops.clear();
}

void kitSetDrawBands(int bands) {
  kitFlushDraws();
  batch().wantedBands = std::max(bands, 0);
}
