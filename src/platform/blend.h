#pragma once
// The compositor's span kernels: one row of source pixels blended onto one
// row of the target under the current blend mode, brightness and mask.
// Every draw reduces to calls of kitBlendRow, so the blend maths live here
// only.

#include <cstdint>

#include "platform/draw_state.h"
#include "platform/pixels.h"

struct KitSpanOp;
using KitSpanFn = void (*)(uint32_t* dst, const uint32_t* src, int n, const uint8_t* mask,
                           const KitSpanOp& op);
// rows spans of n pixels, pitches in pixels (a negative source pitch walks
// up), outside the mask screen.
using KitRectFn = void (*)(uint32_t* dst, int dstPitch, const uint32_t* src, int srcPitch, int n, int rows,
                           const KitSpanOp& op);
// One row of a batch: n source pixels onto the target from (x, y).
struct KitRowSpan {
  const uint32_t* src;
  int x, y, n;
};
// A batch of rows onto one target, outside the mask screen.
using KitRowsFn = void (*)(const KitView& target, const KitRowSpan* rows, int count, const KitSpanOp& op);

// The vector kernels' per-operation constants, each value repeated through
// a 32-byte lane (the 16-byte kernels read the low half): made once with
// the operation, so a draw call loads them rather than building them, and
// copied with it wherever it is kept (recorded draws).
struct alignas(32) KitSpanLanes {
  uint16_t param[16];       // the blend parameter (0..256)
  uint16_t paramHigh[16];   // the same shifted up a byte
  uint32_t brightEven[8];   // brightness for blue (low half) and red (high half)
  uint32_t brightOdd[8];    // brightness for green, alpha kept (256)
  uint16_t partialBias[16];  // partialAlphaBias of the mode
  // Fixed masks, kept here too: loading them is one instruction, building
  // them three.
  uint32_t evenBytes[8];    // 0x00FF00FF
  uint32_t oddBytes[8];     // 0xFF00FF00
  uint32_t opaque[8];       // 0xFF000000
  int8_t alphaPairs[32];    // shuffle: each pixel's alpha into the low byte of both its halves
};

struct KitSpanOp {
  KitSpanLanes lanes{};
  KitSpanFn plain = nullptr;   // kernel for pixels outside the mask screen
  KitSpanFn masked = nullptr;  // kernel honouring a mask row
  KitRectFn rect = nullptr;    // the plain kernel over whole rectangles
  // The same for widths of whole eights, below 32 and from 32: the widest
  // kernel serving them, called straight (most chips and sprites are such).
  KitRectFn narrowEights = nullptr;
  KitRectFn eights = nullptr;
  // A batch of rows in one call, where a kernel serves them so (the
  // constants loaded once, not per row); null: row by row.
  KitRowsFn rows = nullptr;
  int mode = 0;
  uint32_t param = 256;        // blend parameter scaled to 0..256
  uint32_t red = 256, green = 256, blue = 256;  // brightness scaled to 0..256
  bool useAlpha = true;
  bool maskOn = false;
  bool premultiplied = false;  // sources hold premultiplied colour (premultiplied.h)
  bool avx512 = false;         // the AVX-512 kernels serve (opaque targets only)
  bool nothing = false;        // the draw can change no pixel
};

// The operations each thread last picked, a kind of draw each (straight
// sources by alpha use and target alpha, and premultiplied sources): the
// kernels are picked again only after the draw state changed.
constexpr int kKitPremultipliedKind = 4;
struct KitPickedSpans {
  uint32_t changes = 0;  // kitDrawStateChanges when they were picked
  uint32_t ready = 0;    // a bit per kind picked since
  KitSpanOp ops[kKitPremultipliedKind + 1];
};
extern thread_local constinit KitPickedSpans kitPickedSpans;
const KitSpanOp& kitPickSpanAgain(int kind, bool useAlpha, bool alphaTarget);

// The operation for the current draw state, drawing with (useAlpha) or
// without the source alpha onto the given target; the reference holds
// until the next call on the same thread (copy it to keep it). Inline:
// every draw asks, and the answer is nearly always the one before.
inline const KitSpanOp& kitPreparedSpan(int kind, bool useAlpha, bool alphaTarget) {
  KitPickedSpans& picked = kitPickedSpans;
  if (picked.changes == kitDrawStateChanges && (picked.ready >> kind & 1u)) [[likely]]
    return picked.ops[kind];
  return kitPickSpanAgain(kind, useAlpha, alphaTarget);
}
inline const KitSpanOp& kitPrepareSpan(bool useAlpha, const KitView& target) {
  return kitPreparedSpan((useAlpha ? 2 : 0) | (target.alpha ? 1 : 0), useAlpha, target.alpha);
}

// The operation for sources of premultiplied colour under the current
// draw state, or null where none serves: onto targets with alpha, under
// the mask screen, for multiply (4) and in reference drawing. It holds as
// kitPrepareSpan's does.
const KitSpanOp* kitPreparePremultipliedSpan(const KitView& target);

// The rectangle kernel for rows of n pixels.
inline KitRectFn kitRectKernel(const KitSpanOp& op, int n) {
  if (n & 7) return op.rect;
  return n < 32 ? op.narrowEights : op.eights;
}

// Blends n source pixels onto target row y from column x. The span must
// lie inside the target.
void kitBlendRow(const KitSpanOp& op, const KitView& target, int x, int y, const uint32_t* src, int n);

// Blends a batch of rows, each as kitBlendRow would: a turned picture's
// rows are a few groups of sixteen long, and one call each would load the
// kernel's constants again for every row.
void kitBlendRows(const KitSpanOp& op, const KitView& target, const KitRowSpan* rows, int count);

// Blends rows source rows (srcPitch pixels apart) onto the target from
// (x, y) down; the rectangle must lie inside the target. Inline, every
// replayed draw piece coming through here, the mask screen's row by row
// way out of line.
void kitBlendRectMasked(const KitSpanOp& op, const KitView& target, int x, int y, const uint32_t* src, int srcPitch,
                        int n, int rows);
inline void kitBlendRect(const KitSpanOp& op, const KitView& target, int x, int y, const uint32_t* src, int srcPitch,
                         int n, int rows) {
  if (n <= 0 || rows <= 0 || op.nothing) return;
  if (op.maskOn) [[unlikely]] {
    kitBlendRectMasked(op, target, x, y, src, srcPitch, n, rows);
    return;
  }
  kitRectKernel(op, n)(target.row(y) + x, target.pitch, src, srcPitch, n, rows, op);
}

// Scratch rows for the draws, one set per thread, so workers splitting a
// draw by rows never share one.
uint32_t* kitScratchRow(int slot, int n);

// Runs rows(from, to) over [y0, y1) in contiguous pieces, spread over the
// drawing threads when work (about the pixels touched) is large enough to
// pay for waking them. Rows must be independent: each piece draws the same
// pixels it would on one thread, so the result never depends on the split.
// Below this much work a draw stays on the caller's thread: waking the
// workers costs some tens of microseconds.
constexpr int64_t kKitParallelWork = 1 << 16;
void kitForRows(int y0, int y1, int64_t work, void (*rows)(const void* context, int from, int to),
                const void* context);
template <class Rows>
void kitForRows(int y0, int y1, int64_t work, const Rows& rows) {
  if (y0 >= y1) return;
  // Small work runs here and now, without the call through a pointer.
  if (work < kKitParallelWork) return rows(y0, y1);
  kitForRows(y0, y1, work, [](const void* c, int from, int to) { (*static_cast<const Rows*>(c))(from, to); },
             &rows);
}

// Whether draws may be recorded for the drawing threads now: more than one
// of them and no reference drawing (draw_batch.h).
extern bool kitDrawSplitting;

// Threads that large draws are split across, the caller's own included
// (1: the caller only; 0: the default, the machine's cores, at most four).
void kitSetDrawThreads(int count);
int kitDrawThreads();
// Whether the drawing threads take part in the frame being drawn
// (draw_batch.h decides it frame by frame from the work of the last one;
// a new thread count turns it on). Off, draws are drawn on the calling
// thread as with one thread, but for a draw that alone holds a frame's
// worth of work; the pixels are the same either way.
void kitSetDrawSharing(bool on);
bool kitDrawSharing();

// The plain scalar kernels on one thread, with no vector or span shortcuts:
// the reference that tests hold the fast paths to.
void kitSetReferenceDrawing(bool on);
bool kitReferenceDrawing();

// The AVX2 kernels are used when the processor has them; off keeps the
// SSE2 ones. Returns whether AVX2 is now in use.
bool kitSetAvx2Drawing(bool on);
// What the two switches leave on, the processor permitting; set by
// kitSetAvx2Drawing and kitSetAvx512Drawing (raster.h) alone. Read inline:
// the row-by-row forms ask for every row.
extern bool kitAvx2On, kitAvx512On;
inline bool kitAvx2Drawing() { return kitAvx2On; }
// Whether the AVX-512 kernels are in use: the processor has them, AVX2
// drawing is on and kitSetAvx512Drawing has not switched them off.
inline bool kitAvx512Drawing() { return kitAvx512On && kitAvx2On; }
