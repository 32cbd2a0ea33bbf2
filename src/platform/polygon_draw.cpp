// The polygon draws: textured (prepared once, its rows drawn now or band
// by band) and filled with one colour.

#include <algorithm>
#include <cmath>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/bilinear_scalar.h"
#include "platform/blend.h"
#include "platform/compiler_hints.h"
#include "platform/premultiplied.h"
#include "platform/quiet_intrinsics.h"
#include "platform/raster.h"
#include "platform/row_pairs.h"
#include "platform/rounded_eight.h"
#include "platform/row_sampling.h"
#include "platform/upright_bilinear.h"

using namespace sampling;

namespace {

// Whether a draw's rows are turned bilinear rows of an opaque or
// premultiplied source, sampled by the AVX-512 form a batch at a time
// (kitTexturedRows) and from the source's row-paired copy when it has one.
bool turnedRowsStreamed(const KitTexturedDraw& d, ClampedForms forms) {
  return d.sampling == KitSampling::Bilinear && !d.useAlpha && !d.tile && std::llround(d.map.vx * kOne) != 0 &&
         forms == ClampedForms::Avx512;
}

}  // namespace

bool kitPrepareTextured(const KitView& target, const KitView& source, const KitPoint* pts, int n,
                        const KitAffine& map, KitSampling sampling, bool useAlpha, bool tile, KitTexturedDraw& d) {
  if (source.width <= 0 || source.height <= 0 || n < 3 || n > 4) return false;
  double xMin, xMax;
  if (!kitPolygonRows(pts, n, target.height, d.y0, d.y1, xMin, xMax)) return false;
  d.target = target;
  d.source = source;
  d.useAlpha = useAlpha;
  // Bilinear samples of a source with alpha come from its premultiplied
  // copy, interpolated as opaque pixels are and blended as they are: no
  // weighting by alpha, no division.
  bool premultiplied = false;
  if (sampling == KitSampling::Bilinear && useAlpha) {
    if (const KitSpanOp* op = kitPreparePremultipliedSpan(target); op && !op->nothing) {
      d.op = *op;  // taken first: making the copy may finish recorded draws
      premultiplied = kitPremultipliedView(source, d.source);
    }
  }
  if (premultiplied) d.useAlpha = false;
  else d.op = kitPrepareSpan(useAlpha, target);
  if (d.op.nothing) return false;
  std::copy(pts, pts + n, d.pts);
  d.n = n;
  d.map = map;
  d.sampling = sampling;
  d.tile = tile;
  if (turnedRowsStreamed(d, clampedForms())) d.rowPairs = kitRowPairsOf(d.source);
  // Work as pixels of the bounding box on the target, sampling weighing
  // about as much as the blend again.
  const double width = std::clamp(xMax, 0.0, double(target.width)) - std::clamp(xMin, 0.0, double(target.width));
  d.work = static_cast<int64_t>(width * (d.y1 - d.y0) * 2);
  return true;
}

namespace {

// A target row of a textured draw: its first pixel, its length and the
// source position of its first pixel's centre (16.16).
struct TexturedRow {
  int y, x0, count;
  int64_t u, v;
};

// out holds a target row and kSampleRoom samples more.
void sampleTexturedRow(const KitTexturedDraw& d, int64_t du, int64_t dv, ClampedForms forms, const TexturedRow& r,
                       uint32_t* out) {
  const KitView& source = d.source;
  if (d.sampling == KitSampling::Nearest) {
    if (d.tile) sampleNearest<true>(source, r.u, r.v, du, dv, r.count, out);
    else sampleNearestSpan(source, r.u, r.v, du, dv, r.count, out);
  } else if (d.useAlpha) {
    if (d.tile) sampleBilinear<true, false>(source, r.u, r.v, du, dv, r.count, out);
    else sampleBilinearSpan<false>(source, r.u, r.v, du, dv, r.count, out);
  } else {
    if (d.tile) sampleBilinear<true, true>(source, r.u, r.v, du, dv, r.count, out);
    else sampleBilinearTurned(source, r.u, r.v, du, dv, r.count, out, forms);
  }
}

#if defined(__x86_64__)
// The compiler may not fuse a multiply and an add here: the rows must come
// out as the plain form's, which rounds each on its own.
#define KIT_ROWS_AVX512 __attribute__((target("avx512f,avx512dq")))
KIT_QUIET_INTRINSICS_BEGIN

bool detectAvx512Dq() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512dq") != 0;
}
const bool avx512DqSupported = detectAvx512Dq();

// Eight target rows of a turned or sheared draw from row y on (those below
// yTo), set up as kitScanPolygon's pairs of rows and the row function of
// kitTexturedRows set them up, operation for operation, so the very same
// spans and source positions: a turned picture has a row every few hundred
// pixels, and one at a time their chains of divisions, roundings and
// conversions cost about a fifth of its drawing. Returns the rows written
// to out, in order; rows the polygon misses are left out.
KIT_SEPARATE_ROUNDING_BEGIN
KIT_ROWS_AVX512 int turnedRowsEight(const KitPolygonEdges& edges, const KitAffine& m, int width, int y, int yTo,
                                    TexturedRow* out) {
  const __m256i ys = _mm256_add_epi32(_mm256_set1_epi32(y), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
  const __m512d yc = _mm512_add_pd(_mm512_cvtepi32_pd(ys), _mm512_set1_pd(0.5));
  __m512d left = _mm512_set1_pd(HUGE_VAL), right = _mm512_set1_pd(-HUGE_VAL);
  for (int i = 0; i < edges.count; ++i) {
    const KitPoint& a = edges.a[i];
    const KitPoint& b = edges.b[i];
    const __m512d ay = _mm512_set1_pd(a.y);
    const __mmask8 crosses =
        _mm512_cmp_pd_mask(ay, yc, _CMP_LE_OS) & _mm512_cmp_pd_mask(yc, _mm512_set1_pd(b.y), _CMP_LT_OS);
    const __m512d x = _mm512_add_pd(
        _mm512_set1_pd(a.x),
        _mm512_div_pd(_mm512_mul_pd(_mm512_sub_pd(yc, ay), _mm512_set1_pd(b.x - a.x)), _mm512_set1_pd(b.y - a.y)));
    // min and max keep their second operand where the first is NaN.
    left = _mm512_mask_min_pd(left, crosses, x, left);
    right = _mm512_mask_max_pd(right, crosses, x, right);
  }
  const __m512d zero = _mm512_setzero_pd(), half = _mm512_set1_pd(0.5), w = _mm512_set1_pd(width);
  const __mmask8 below = yTo - y >= 8 ? 0xFF : static_cast<__mmask8>((1u << (yTo - y)) - 1);
  __mmask8 live = below & _mm512_cmp_pd_mask(left, right, _CMP_LT_OS);
  __m512d xs = _mm512_roundscale_pd(_mm512_sub_pd(left, half), _MM_FROUND_TO_POS_INF | _MM_FROUND_NO_EXC);
  __m512d xe = _mm512_roundscale_pd(_mm512_sub_pd(right, half), _MM_FROUND_TO_POS_INF | _MM_FROUND_NO_EXC);
  xs = _mm512_mask_mov_pd(xs, _mm512_cmp_pd_mask(xs, zero, _CMP_LT_OS), zero);
  xe = _mm512_mask_mov_pd(xe, _mm512_cmp_pd_mask(xe, w, _CMP_GT_OS), w);
  live &= _mm512_cmp_pd_mask(xs, xe, _CMP_LT_OS);
  const __m256i x0 = _mm512_cvttpd_epi32(xs), x1 = _mm512_cvttpd_epi32(xe);
  const __m512d xc = _mm512_add_pd(_mm512_cvtepi32_pd(x0), half);
  const __m512d uf = _mm512_add_pd(
      _mm512_add_pd(_mm512_mul_pd(_mm512_set1_pd(m.ux), xc), _mm512_mul_pd(_mm512_set1_pd(m.uy), yc)),
      _mm512_set1_pd(m.u0));
  const __m512d vf = _mm512_add_pd(
      _mm512_add_pd(_mm512_mul_pd(_mm512_set1_pd(m.vx), xc), _mm512_mul_pd(_mm512_set1_pd(m.vy), yc)),
      _mm512_set1_pd(m.v0));
  // Far outside any sane image: skipped rather than overflow the stepping.
  const __m512d reach = _mm512_set1_pd(1e12);
  live &= _mm512_cmp_pd_mask(_mm512_abs_pd(uf), reach, _CMP_LT_OS) &
          _mm512_cmp_pd_mask(_mm512_abs_pd(vf), reach, _CMP_LT_OS);
  const __m512d scale = _mm512_set1_pd(static_cast<double>(kOne));
  alignas(64) int64_t u[8], v[8];
  alignas(32) int from[8], to[8];
  _mm512_store_si512(u, roundedEight(_mm512_mul_pd(uf, scale)));
  _mm512_store_si512(v, roundedEight(_mm512_mul_pd(vf, scale)));
  _mm256_store_si256(reinterpret_cast<__m256i*>(from), x0);
  _mm256_store_si256(reinterpret_cast<__m256i*>(to), x1);
  int n = 0;
  for (unsigned rows = live; rows != 0; rows &= rows - 1) {
    const int k = __builtin_ctz(rows);
    out[n++] = {y + k, from[k], to[k] - from[k], u[k], v[k]};
  }
  return n;
}
KIT_SEPARATE_ROUNDING_END
KIT_QUIET_INTRINSICS_END
#undef KIT_ROWS_AVX512
#endif

// Whether turnedRowsEight serves the rows of a draw of this polygon, given
// edges it can use.
bool turnedRowsByEights(const KitPoint* pts, int n) {
#if defined(__x86_64__)
  KitUprightRect box;
  return kitRowsByEights() && !kitReferenceDrawing() && !kitUprightRectOf(pts, n, box);
#else
  (void)pts, (void)n;
  return false;
#endif
}

// Nearest rows that step across only read one source row each: rows that
// start at the same position and read the same (clamped) source row are the
// same samples, so an upright stretch (a window skin's edges and centre)
// samples each source row once and blends it as often as it shows.
struct NearestRowReuse {
  bool on = false;
  int64_t u = 0;
  int count = -1, sourceRow = -1;
  // True when out already holds the samples of r.
  bool holds(const TexturedRow& r, int sourceHeight) {
    if (!on) return false;
    const int row = clampIndex(r.v >> 16, sourceHeight);
    if (row == sourceRow && r.u == u && r.count == count) return true;
    u = r.u;
    count = r.count;
    sourceRow = row;
    return false;
  }
  // Whether r, the target row below `above`, shows the samples out holds
  // for `above`: the two are then one rectangle of the same row of samples.
  bool continues(const TexturedRow& above, const TexturedRow& r, int sourceHeight) const {
    return r.y == above.y + 1 && r.x0 == above.x0 && r.u == u && r.count == count &&
           clampIndex(r.v >> 16, sourceHeight) == sourceRow;
  }
};

}  // namespace

#if defined(__x86_64__)
bool kitRowsByEights() { return avx512DqSupported && kitAvx512Drawing(); }
#endif

// Rows are set up a batch ahead of drawing them: each row's span and start
// is a chain of divisions, roundings and conversions, which overlap from
// row to row when nothing waits on them, and would stall every row's
// sampling were each row set up just before it is drawn.
void kitTexturedRows(const KitTexturedDraw& d, int from, int to) {
  if (kitUprightBilinearRows(d, from, to)) return;
  const KitAffine& m = d.map;
  const int64_t du = std::llround(m.ux * kOne), dv = std::llround(m.vx * kOne);
  const ClampedForms forms = clampedForms();
  // No row is wider than the target, and nothing the rows call takes this
  // scratch row, so one serves them all.
  // Or a batch of turned rows' samples, each row's on a cache line.
  constexpr int kStreamSamples = 4096;
  uint32_t* out = kitScratchRow(0, std::max(d.target.width + kSampleRoom, kStreamSamples));
  constexpr int kBatch = 32;
  TexturedRow rows[kBatch];
  int pending = 0;
  NearestRowReuse reuse;
  reuse.on = d.sampling == KitSampling::Nearest && !d.tile && dv == 0 && !kitReferenceDrawing();
  // Turned rows of the AVX-512 form are sampled a batch at a time in one
  // go, then blended: the sampler then runs on across the rows' ends, where
  // each row alone would start with reads nothing hides (a turned
  // picture's rows are a few groups of sixteen long).
  const bool streamed = turnedRowsStreamed(d, forms);
  // Opaque samples drawn as they are or by a weight are blended as they are
  // made, not stored and read back (a turned layer took 1 to 4% less time
  // so, by medians of frames taken in turn with the old way, 7 to 10% less
  // over the fastest tenth), and as they take no room, all the rows go as
  // one stream (2 to 4% less again).
  const bool streamBlended = streamed && streamBlendsUnder(d.op);
  auto drawStreamed = [&] {
    if (streamBlended) {
      TurnedRow all[kBatch];
      for (int q = 0; q < pending; ++q) {
        const TexturedRow& r = rows[q];
        // Each row's samples would start at the scratch row's: never
        // written, the stream blending them.
        all[q] = {r.u, r.v, r.count, out, d.target.row(r.y) + r.x0};
      }
      if (blendBilinearClampedRows(d.source, du, dv, all, pending, forms, d.rowPairs, d.op)) {
        pending = 0;
        return;
      }
    }
    for (int k = 0; k < pending;) {
      TurnedRow batch[kBatch];
      int j = k, used = 0;
      // The batch's samples stay in the first-level cache until blended.
      while (j < pending && (j == k || used + rows[j].count + kSampleRoom <= kStreamSamples)) {
        const TexturedRow& r = rows[j];
        // The row's target pixels, asked for a line at a time as its
        // samples are, arrive before its blend would wait on them: asked
        // for all at once, the requests queue up and stall the sampler.
        batch[j - k] = {r.u, r.v, r.count, out + used, d.target.row(r.y) + r.x0};
        used += (r.count + kSampleRoom + 15) & ~15;
        ++j;
      }
      if (!sampleBilinearClampedRows(d.source, du, dv, batch, j - k, forms, d.rowPairs))
        for (int q = k; q < j; ++q) sampleTexturedRow(d, du, dv, forms, rows[q], batch[q - k].out);
      KitRowSpan spans[kBatch];
      for (int q = k; q < j; ++q) spans[q - k] = {batch[q - k].out, rows[q].x0, rows[q].y, rows[q].count};
      kitBlendRows(d.op, d.target, spans, j - k);
      k = j;
    }
    pending = 0;
  };
  auto drawPending = [&] {
    if (streamed) return drawStreamed();
    for (int k = 0; k < pending;) {
      const TexturedRow& r = rows[k];
      // The next row's target pixels, asked for now, arrive while this
      // row is sampled: its blend would otherwise wait on them.
      if (k + 1 < pending) {
        const TexturedRow& next = rows[k + 1];
        const uint32_t* line = d.target.row(next.y) + next.x0;
        for (int i = 0; i < next.count; i += 16) __builtin_prefetch(line + i, 1);
        __builtin_prefetch(line + next.count - 1, 1);
      }
      if (!reuse.holds(r, d.source.height)) sampleTexturedRow(d, du, dv, forms, r, out);
      // The rows below that show the same samples are blended with this
      // one in one go, the samples read again for each (a pitch of 0): a
      // stretched skin's rows cost one call, not one a row.
      int run = 1;
      if (reuse.on)
        while (k + run < pending && reuse.continues(rows[k + run - 1], rows[k + run], d.source.height)) ++run;
      if (run == 1) kitBlendRow(d.op, d.target, r.x0, r.y, out, r.count);
      else kitBlendRect(d.op, d.target, r.x0, r.y, out, 0, r.count, run);
      k += run;
    }
    pending = 0;
  };
  const int yFrom = std::max(from, d.y0), yTo = std::min(to, d.y1);
#if defined(__x86_64__)
  // The edges only for draws the form would take: the rest scan their rows.
  KitPolygonEdges edges;
  if (turnedRowsByEights(d.pts, d.n)) kitPolygonEdgesOf(d.pts, d.n, edges);
  if (edges.usable) {
    for (int y = yFrom; y < yTo; y += 8) {
      // Room for eight more rows; the batch draws when full.
      if (pending > kBatch - 8) drawPending();
      pending += turnedRowsEight(edges, m, d.target.width, y, yTo, rows + pending);
    }
    drawPending();
    return;
  }
#endif
  auto row = [&](int y, int x0, int x1) {
    double xc = x0 + 0.5, yc = y + 0.5;
    double uf = m.ux * xc + m.uy * yc + m.u0, vf = m.vx * xc + m.vy * yc + m.v0;
    // Far outside any sane image: skip rather than overflow the stepping.
    if (!(std::fabs(uf) < 1e12 && std::fabs(vf) < 1e12)) return;
    rows[pending++] = {y, x0, x1 - x0, roundToInt(uf * kOne), roundToInt(vf * kOne)};
    if (pending == kBatch) drawPending();
  };
  kitScanPolygon(d.pts, d.n, d.target.width, yFrom, yTo, row);
  drawPending();
}

void kitDrawTextured(const KitView& target, const KitView& source, const KitPoint* pts, int n,
                     const KitAffine& m, KitSampling sampling, bool useAlpha, bool tile) {
  KitTexturedDraw d;
  if (!kitPrepareTextured(target, source, pts, n, m, sampling, useAlpha, tile, d)) return;
  kitForRows(d.y0, d.y1, d.work, [&](int from, int to) { kitTexturedRows(d, from, to); });
}

void kitFillPolygon(const KitView& target, const KitPoint* pts, int n, uint32_t colour) {
  KitSpanOp op = kitPrepareSpan(false, target);
  if (op.nothing) return;
  kitScanPolygon(pts, n, target.width, target.height, [&](int y, int x0, int x1) {
    uint32_t* row = kitScratchRow(1, x1 - x0);
    std::fill(row, row + (x1 - x0), colour | 0xFF000000u);
    kitBlendRow(op, target, x0, y, row, x1 - x0);
  });
}
