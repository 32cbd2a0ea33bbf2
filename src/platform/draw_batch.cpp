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
#include "platform/system.h"

bool kitDrawsPending = false;
KitView kitRecordingTarget;
int64_t kitFrameDrawWork = 0;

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
// A batch of less work than this (about pixels) is drawn by the recording
// thread alone at the flush: waking the workers and sharing the rows out
// cost more than the threads win back. The idle frame (a 640 x 480 screen
// of chips under a message window, about 350000 pixels recorded) took two
// to four times the processor time with the workers, and no less time on
// the clock; a 1280 x 720 layer of chips (921600) and the heavy frame stay
// with them.
constexpr int64_t kPoolWork = 1 << 19;
// The flush splits what is left into about this many pieces per thread
// (of equal work, as the recorded draws tell it), none smaller than
// kMinPieceWork: a thread then waits at the end for one small piece, not
// a band of large pictures.
constexpr int kPiecesPerThread = 8;
constexpr int64_t kMinPieceWork = 1 << 13;
constexpr int kMaxPieces = 4096;
// Work a worker replays in one band before it lets the band go.
constexpr int64_t kClaimWork = 1 << 15;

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
  // Set by the flush before it hands out the band's pieces: whether the
  // flush holds the band, the work left in it and the first ref the
  // pieces draw.
  uint32_t flushFrom = 0;
  bool flushHolds = false;
  int64_t flushWork = 0;
};

// Rows of one band that the flush draws with the refs from the band's
// flushFrom on. Left unset until a flush writes it: a start would
// otherwise write all kMaxPieces of them.
struct FlushPiece {
  int band;
  int top, bottom;
};

// The bands, each made when a batch first reaches it: a machine uses a few
// dozen of the kMaxBands, and making them all cost every start some fifty
// fresh pages. Never freed, so a worker late from the last batch may still
// look at any band it saw.
class Bands {
 public:
  Band& operator[](size_t i) const { return *made_[i]; }
  // Makes bands [0, n); their pointers are published with the batch's
  // band count, which the workers read before they look at a band.
  void reach(int n) {
    for (; count_ < n; ++count_) made_[static_cast<size_t>(count_)] = std::make_unique<Band>();
  }

 private:
  std::unique_ptr<std::unique_ptr<Band>[]> made_ = std::make_unique<std::unique_ptr<Band>[]>(kMaxBands);
  int count_ = 0;
};

// Fields the replaying threads read sit apart from those the recording
// thread writes on every draw (each group on lines of its own).
struct Batch {
  // Set when a batch starts, read by the replaying threads.
  // The replaying threads' copy of kitRecordingTarget, kept on their own
  // lines: the global may share a line with words the recording thread
  // writes while they replay.
  alignas(64) KitView target;
  int bands = 1;
  int bandRows = 1;
  // ceil(2^32 / bandRows): row * bandScale >> 32 is row / bandRows for every
  // row of a target, without a division per draw.
  uint64_t bandScale = uint64_t{1} << 32;
  Bands band;
  std::unique_ptr<KitBandWorkers> workers;
  // The workers' count, kept apart from the pool: a worker late from the
  // last batch may still read it while start() replaces the pool (the
  // pointer is null for that while) or sets it for the next batch. It only
  // picks the band a worker starts looking from, so any value it reads
  // will do; it needs no ordering, only to be read whole.
  std::atomic<int> workerCount{0};
  std::unique_ptr<FlushPiece[]> pieces = std::make_unique_for_overwrite<FlushPiece[]>(kMaxPieces);
  alignas(64) std::atomic<int> activeBands{0};  // bands the workers look at; 0 between batches
  std::atomic<bool> flushing{false};            // no band is claimed any more
  // The flush's pieces are claimed from one word holding the flush's
  // number, the piece count and the next piece, so a worker late from the
  // last flush claims nothing of the next.
  alignas(64) std::atomic<uint64_t> pieceTicket{0};
  alignas(64) std::atomic<int> piecesDone{0};
  // The recording thread's own.
  alignas(64) int64_t unsent = 0;  // work recorded since draws were last handed over
  int64_t recorded = 0;            // work recorded in this batch, up to poolWork
  // The prepared operation the last one stored was copied from, and the
  // draw state it was prepared under: the same pair is the same operation.
  const KitSpanOp* lastOpFrom = nullptr;
  uint32_t lastOpChanges = 0;
  int wantedBands = 0;
  int64_t wantedPieceWork = 0;
  int64_t poolWork = kPoolWork;
  KitRecordStore<KitSpanOp, kMaxRecorded> ops;
  KitRecordStore<RecordedBlit, kMaxRecorded> blits;
  KitRecordStore<KitTexturedDraw, kMaxRecorded, 8> textured;
};

// Never destroyed: graphs released at exit flush through it, and the
// workers wait on it until the process ends.
Batch& theBatch = *new Batch;
Batch& batch() { return theBatch; }

// The store words a view spans, first to last.
bool overlap(const KitView& a, const KitView& b) {
  const uint32_t* aEnd = a.base + static_cast<int64_t>(a.height - 1) * a.pitch + a.width;
  const uint32_t* bEnd = b.base + static_cast<int64_t>(b.height - 1) * b.pitch + b.width;
  return a.base < bEnd && b.base < aEnd;
}

// About the pixels a draw over the rows [y0, y1), of about w pixels in
// all, touches in the rows [top, bottom).
int64_t workWithin(int y0, int y1, int64_t w, int top, int bottom) {
  const int from = std::max(y0, top), to = std::min(y1, bottom);
  if (from >= to) return 0;
  return w * (to - from) / (y1 - y0);
}

// About the pixels a recorded draw touches in the rows [top, bottom),
// which it draws there first when Replay: one look-up of the record
// serves both.
template <bool Replay>
int64_t visitRef(const Batch& b, uint32_t ref, int top, int bottom) {
  if (ref & kTextured) {
    const KitTexturedDraw& d = b.textured[ref & ~kTextured];
    if constexpr (Replay) kitTexturedRows(d, top, bottom);
    return workWithin(d.y0, d.y1, d.work, top, bottom);
  }
  const RecordedBlit& r = b.blits[ref];
  if constexpr (Replay) kitBlitRows(blitOf(r), b.ops[r.op & ~kFlippedX], b.target, top, bottom);
  return workWithin(r.y0, r.y0 + r.rows, int64_t{r.n} * r.rows, top, bottom);
}

void replayRef(const Batch& b, uint32_t ref, int top, int bottom) { visitRef<true>(b, ref, top, bottom); }
int64_t refWork(const Batch& b, uint32_t ref, int top, int bottom) { return visitRef<false>(b, ref, top, bottom); }

// Claims band i when it has draws waiting and replays them, and any that
// arrive meanwhile, up to about kClaimWork; false when there was nothing
// to claim. The cap lets the flush take the band soon after it begins and
// share what is left of it among the threads.
bool replayBand(const Batch& b, int i) {
  Band& band = b.band[static_cast<size_t>(i)];
  if (b.flushing.load(std::memory_order_relaxed)) return false;
  if (band.published.load(std::memory_order_acquire) == band.replayed.load(std::memory_order_relaxed)) return false;
  bool idle = false;
  if (!band.busy.compare_exchange_strong(idle, true, std::memory_order_acquire, std::memory_order_relaxed))
    return false;
  uint32_t done = band.replayed.load(std::memory_order_relaxed);
  bool any = false;
  int64_t work = 0;
  while (work < kClaimWork) {
    const uint32_t upTo = band.published.load(std::memory_order_acquire);
    if (done == upTo) break;
    // Published refs were recorded after the batch's geometry was set.
    const int top = i * b.bandRows, bottom = std::min(top + b.bandRows, b.target.height);
    for (; done < upTo && work < kClaimWork; ++done) work += visitRef<true>(b, band.refs[done], top, bottom);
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

bool runPiece(Batch& b);

bool workerDrain(int worker) {
  Batch& b = batch();
  if (runPiece(b)) return true;
  const int n = b.activeBands.load(std::memory_order_acquire);
  if (n == 0) return false;
  return replayPass(b, (worker + 1) * n / (b.workerCount.load(std::memory_order_relaxed) + 1));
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
  b.workerCount.store(workers, std::memory_order_relaxed);
  b.target = target;
  kitRecordingTarget = target;
  const int wanted = b.wantedBands > 0 ? b.wantedBands : kitDrawThreads() * 4;
  b.bands = std::clamp(wanted, 1, std::clamp(target.height, 1, kMaxBands));
  b.bandRows = (target.height + b.bands - 1) / b.bands;
  b.bands = (target.height + b.bandRows - 1) / b.bandRows;
  b.bandScale = ((uint64_t{1} << 32) + static_cast<uint64_t>(b.bandRows) - 1) / static_cast<uint64_t>(b.bandRows);
  b.band.reach(b.bands);
  b.unsent = 0;
  b.recorded = 0;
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
  b.unsent += work;
  if (b.recorded < b.poolWork) [[unlikely]] b.recorded += work;
  if (b.unsent >= kWakeWork && b.recorded >= b.poolWork) {
    publish(b);
    b.workers->wake();
  }
  if (b.blits.size() + b.textured.size() >= kMaxRecorded) kitFlushDrawsNow();
}

// A wait of about a microsecond that keeps the processor.
void pauseBriefly() {
  for (int k = 0; k < 64; ++k) kitCpuPause();
}

// Cuts what is left of band i, which the flush holds, into pieces of rows
// of about pieceWork each, from b.pieces[n] on; returns the new count.
// Room for one piece per band is always kept.
int cutBand(Batch& b, int i, int64_t pieceWork, int n) {
  Band& band = b.band[static_cast<size_t>(i)];
  band.flushFrom = band.replayed.load(std::memory_order_relaxed);
  if (band.flushFrom == band.refs.size()) return n;
  const int top = i * b.bandRows, rows = std::min(top + b.bandRows, b.target.height) - top;
  const int64_t w = band.flushWork;
  const int most = std::max(1, std::min(rows, kMaxPieces - kMaxBands - n));
  const int split = static_cast<int>(std::clamp<int64_t>((w + pieceWork - 1) / pieceWork, 1, most));
  for (int k = 0; k < split; ++k)
    b.pieces[static_cast<size_t>(n++)] = FlushPiece{i, top + rows * k / split, top + rows * (k + 1) / split};
  return n;
}

// The work left in band i from its first ref not yet replayed.
int64_t workLeft(const Batch& b, int i) {
  const Band& band = b.band[static_cast<size_t>(i)];
  const int top = i * b.bandRows, bottom = std::min(top + b.bandRows, b.target.height);
  int64_t w = 0;
  for (uint32_t k = band.replayed.load(std::memory_order_relaxed); k < band.refs.size(); ++k)
    w += refWork(b, band.refs[k], top, bottom);
  return w;
}

// The flush stops the workers claiming bands, takes every band no worker
// holds and cuts what is left of each into pieces of rows of about equal
// work, which the threads start on at once. Then it takes the bands the
// workers held as each is let go (a worker replays little before it lets
// a band go, and may have stopped looking for published draws already)
// and adds their pieces. Returns the number of pieces.
int planPieces(Batch& b) {
  int64_t total = 0;
  int held = 0;
  b.flushing.store(true, std::memory_order_relaxed);
  for (int i = 0; i < b.bands; ++i) {
    Band& band = b.band[static_cast<size_t>(i)];
    bool idle = false;
    band.flushHolds = band.busy.compare_exchange_strong(idle, true, std::memory_order_acquire, std::memory_order_relaxed);
    if (!band.flushHolds) continue;
    ++held;
    total += band.flushWork = workLeft(b, i);
  }
  // Too little for the workers: one piece a band, drawn here.
  const bool alone = b.recorded < b.poolWork;
  const int threads = alone ? 1 : b.workerCount.load(std::memory_order_relaxed) + 1;
  const int64_t pieceWork = alone ? total + 1 :
      std::max({b.wantedPieceWork > 0 ? b.wantedPieceWork : std::max(kMinPieceWork, total / (threads * kPiecesPerThread)),
                total / (kMaxPieces - kMaxBands) + 1});
  int n = 0;
  for (int i = 0; i < b.bands; ++i)
    if (b.band[static_cast<size_t>(i)].flushHolds) n = cutBand(b, i, pieceWork, n);
  b.piecesDone.store(0, std::memory_order_relaxed);
  const uint64_t run = b.pieceTicket.load(std::memory_order_relaxed) >> 32;
  b.pieceTicket.store((run << 32) | (uint64_t(n) << 16), std::memory_order_release);
  if (n > 1 && !alone) b.workers->wake();
  // Meanwhile this thread draws pieces rather than yield: a yield may
  // hand the processor to another thread for a whole time slice.
  for (int left = b.bands - held; left > 0;) {
    const int before = left;
    for (int i = 0; i < b.bands; ++i) {
      Band& band = b.band[static_cast<size_t>(i)];
      bool idle = false;
      if (band.flushHolds ||
          !band.busy.compare_exchange_strong(idle, true, std::memory_order_acquire, std::memory_order_relaxed))
        continue;
      band.flushHolds = true;
      --left;
      band.flushWork = workLeft(b, i);
      const int from = n;
      n = cutBand(b, i, pieceWork, n);
      // The new pieces are written before the count that shows them.
      uint64_t t = b.pieceTicket.load(std::memory_order_relaxed);
      while (n != from && !b.pieceTicket.compare_exchange_weak(t, t + (uint64_t(n - from) << 16),
                                                               std::memory_order_release, std::memory_order_relaxed)) {
      }
    }
    if (left == before && !runPiece(b)) pauseBriefly();
  }
  return n;
}

// Claims the next piece of the flush and draws it; false when none is left.
bool runPiece(Batch& b) {
  uint64_t t = b.pieceTicket.load(std::memory_order_acquire);
  do {
    if ((t & 0xFFFF) >= ((t >> 16) & 0xFFFF)) return false;
  } while (!b.pieceTicket.compare_exchange_weak(t, t + 1, std::memory_order_acq_rel, std::memory_order_acquire));
  const FlushPiece& piece = b.pieces[t & 0xFFFF];
  Band& band = b.band[static_cast<size_t>(piece.band)];
  const uint32_t end = band.refs.size();
  for (uint32_t k = band.flushFrom; k < end; ++k) replayRef(b, band.refs[k], piece.top, piece.bottom);
  b.piecesDone.fetch_add(1, std::memory_order_acq_rel);
  return true;
}

}  // namespace

bool kitDrawRecordableNow(const KitView& target, const KitView& source) {
  Batch& b = batch();
  // Views of different stores never overlap: the usual draw, from a graph
  // onto the screen, needs no look at the addresses.
  const bool overlapping = source.store == target.store && overlap(target, source);
  if (kitDrawsPending) {
    if (kitSameView(b.target, target)) [[likely]] {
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
  const int pieces = planPieces(b);
  while (runPiece(b)) {
  }
  while (b.piecesDone.load(std::memory_order_acquire) != pieces) std::this_thread::yield();
  // Every piece is drawn; a worker may still look but finds nothing.
  b.activeBands.store(0, std::memory_order_release);
  const uint64_t ticket = b.pieceTicket.load(std::memory_order_relaxed);
  b.pieceTicket.store(((ticket >> 32) + 1) << 32, std::memory_order_relaxed);
  for (int i = 0; i < b.bands; ++i) {
    Band& band = b.band[static_cast<size_t>(i)];
    // The flush holds every band.
    band.refs.clear();
    band.published.store(0, std::memory_order_relaxed);
    band.replayed.store(0, std::memory_order_relaxed);
    band.flushHolds = false;
    band.busy.store(false, std::memory_order_release);
  }
  b.blits.clear();
  b.textured.clear();
  b.ops.clear();
  b.flushing.store(false, std::memory_order_release);
}

void kitSetDrawBands(int bands) {
  kitFlushDraws();
  batch().wantedBands = std::max(bands, 0);
}

void kitSetFlushPieceWork(int64_t work) {
  kitFlushDraws();
  batch().wantedPieceWork = std::max<int64_t>(work, 0);
}

void kitSetPoolWork(int64_t work) {
  kitFlushDraws();
  batch().poolWork = work > 0 ? work : kPoolWork;
  kitFrameDrawWork = 0;
  kitSetDrawSharing(true);
}

int64_t kitSharedFrameWork() { return batch().poolWork; }

void kitEndDrawFrame() {
  kitSetDrawSharing(kitFrameDrawWork >= batch().poolWork);
  kitFrameDrawWork = 0;
}
