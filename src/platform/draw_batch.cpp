#include "platform/draw_batch.h"

#include <algorithm>
#include <vector>

#include "platform/draw_state.h"
#include "platform/mask_screen.h"

bool kitDrawsPending = false;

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
constexpr size_t kMaxRecorded = 1 << 16;
constexpr uint32_t kTextured = 0x80000000u;

struct RecordedBlit {
  KitBlitDraw draw;
  uint32_t op = 0;  // index into the batch's operations
};

struct Batch {
  KitView target;
  int bands = 1;
  int bandRows = 1;
  // ceil(2^32 / bandRows): row * bandScale >> 32 is row / bandRows for every
  // row of a target, without a division per draw.
  uint64_t bandScale = uint64_t{1} << 32;
  int64_t work = 0;
  std::vector<KitSpanOp> ops;
  // The prepared operation the last one stored was copied from, and the
  // draw state it was prepared under: the same pair is the same operation.
  const KitSpanOp* lastOpFrom = nullptr;
  uint32_t lastOpChanges = 0;
  std::vector<RecordedBlit> blits;
  std::vector<KitTexturedDraw> textured;
  std::vector<std::vector<uint32_t>> perBand;  // draws reaching each band, in order
  int wantedBands = 0;
};

// Never destroyed: graphs released at exit flush through it.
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

void start(Batch& b, const KitView& target) {
  b.target = target;
  const int wanted = b.wantedBands > 0 ? b.wantedBands : kitDrawThreads() * 4;
  b.bands = std::clamp(wanted, 1, std::max(target.height, 1));
  b.bandRows = (target.height + b.bands - 1) / b.bands;
  b.bands = (target.height + b.bandRows - 1) / b.bandRows;
  b.bandScale = ((uint64_t{1} << 32) + static_cast<uint64_t>(b.bandRows) - 1) / static_cast<uint64_t>(b.bandRows);
  if (static_cast<int>(b.perBand.size()) < b.bands) b.perBand.resize(static_cast<size_t>(b.bands));
  b.work = 0;
  kitDrawsPending = true;
}

inline void note(Batch& b, uint32_t ref, int y0, int y1, int64_t work) {
  const int first = static_cast<int>((static_cast<uint64_t>(y0) * b.bandScale) >> 32);
  const int last = static_cast<int>((static_cast<uint64_t>(y1 - 1) * b.bandScale) >> 32);
  for (int band = first; band <= last; ++band) b.perBand[static_cast<size_t>(band)].push_back(ref);
  b.work += work;
  if (b.blits.size() + b.textured.size() >= kMaxRecorded) kitFlushDrawsNow();
}

void replayBands(const Batch& b, int fromBand, int toBand) {
  for (int band = fromBand; band < toBand; ++band) {
    const int top = band * b.bandRows, bottom = std::min(top + b.bandRows, b.target.height);
    for (uint32_t ref : b.perBand[static_cast<size_t>(band)]) {
      if (ref & kTextured) kitTexturedRows(b.textured[ref & ~kTextured], top, bottom);
      else {
        const RecordedBlit& r = b.blits[ref];
        kitBlitRows(r.draw, b.ops[r.op], b.target, top, bottom);
      }
    }
  }
}

}  // namespace

bool kitDrawRecordableNow(const KitView& target, const KitView& source) {
  Batch& b = batch();
  if (kitDrawsPending && !sameView(b.target, target)) kitFlushDrawsNow();
  if (!kitDrawSplitting || kitMaskScreenActive() || overlap(target, source) ||
      target.height <= 0) {
    kitFlushDraws();
    return false;
  }
  if (!kitDrawsPending) start(b, target);
  return true;
}

void kitRecordBlit(const KitBlitDraw& draw, const KitSpanOp& op) {
  Batch& b = batch();
  if (b.ops.empty() || &op != b.lastOpFrom || kitDrawStateChanges != b.lastOpChanges) {
    b.ops.push_back(op);
    b.lastOpFrom = &op;
    b.lastOpChanges = kitDrawStateChanges;
  }
  b.blits.push_back({draw, static_cast<uint32_t>(b.ops.size() - 1)});
  note(b, static_cast<uint32_t>(b.blits.size() - 1), draw.y0, draw.y0 + draw.rows, int64_t{draw.n} * draw.rows);
}

void kitRecordTextured(const KitTexturedDraw& draw) {
  Batch& b = batch();
  b.textured.push_back(draw);
  note(b, static_cast<uint32_t>(b.textured.size() - 1) | kTextured, draw.y0, draw.y1, draw.work);
}

void kitFlushDrawsNow() {
  Batch& b = batch();
  if (!kitDrawsPending) return;
  // Cleared first: a draw flushing again from inside the replay finds
  // nothing left to do.
  kitDrawsPending = false;
  kitForRows(0, b.bands, b.work, [&](int from, int to) { replayBands(b, from, to); });
  b.blits.clear();
  b.textured.clear();
  b.ops.clear();
  for (int band = 0; band < b.bands; ++band) b.perBand[static_cast<size_t>(band)].clear();
}

void kitSetDrawBands(int bands) {
  kitFlushDraws();
  batch().wantedBands = std::max(bands, 0);
}
