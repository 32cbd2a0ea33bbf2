// The polygon draws: textured (prepared once, its rows drawn now or band
// by band) and filled with one colour.

#include <algorithm>
#include <cmath>

#include "platform/bilinear_scalar.h"
#include "platform/blend.h"
#include "platform/premultiplied.h"
#include "platform/raster.h"
#include "platform/row_sampling.h"
#include "platform/upright_bilinear.h"

using namespace sampling;

namespace {

// std::llround without the library call, for |x| below 2^62: halves away
// from zero. x - t is exact, and any x of 2^52 or more is whole already.
// No branch: which way a row's position rounds is a coin toss.
inline int64_t roundToInt(double x) {
  const int64_t t = static_cast<int64_t>(x);
  const double rest = x - static_cast<double>(t);
  return t + static_cast<int64_t>(rest >= 0.5) - static_cast<int64_t>(rest <= -0.5);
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
  uint32_t* out = kitScratchRow(0, d.target.width + kSampleRoom);
  constexpr int kBatch = 32;
  TexturedRow rows[kBatch];
  int pending = 0;
  NearestRowReuse reuse;
  reuse.on = d.sampling == KitSampling::Nearest && !d.tile && dv == 0 && !kitReferenceDrawing();
  auto drawPending = [&] {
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
  auto row = [&](int y, int x0, int x1) {
    double xc = x0 + 0.5, yc = y + 0.5;
    double uf = m.ux * xc + m.uy * yc + m.u0, vf = m.vx * xc + m.vy * yc + m.v0;
    // Far outside any sane image: skip rather than overflow the stepping.
    if (!(std::fabs(uf) < 1e12 && std::fabs(vf) < 1e12)) return;
    rows[pending++] = {y, x0, x1 - x0, roundToInt(uf * kOne), roundToInt(vf * kOne)};
    if (pending == kBatch) drawPending();
  };
  kitScanPolygon(d.pts, d.n, d.target.width, std::max(from, d.y0), std::min(to, d.y1), row);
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
