#include "platform/raster.h"

#include <algorithm>
#include <cmath>

bool kitAffineFromTriangles(const KitPoint d[3], const KitPoint s[3], KitAffine& out) {
  double d1x = d[1].x - d[0].x, d1y = d[1].y - d[0].y;
  double d2x = d[2].x - d[0].x, d2y = d[2].y - d[0].y;
  double det = d1x * d2y - d2x * d1y;
  if (!(std::fabs(det) > 1e-12)) return false;
  double i00 = d2y / det, i01 = -d2x / det, i10 = -d1y / det, i11 = d1x / det;
  double s1x = s[1].x - s[0].x, s1y = s[1].y - s[0].y;
  double s2x = s[2].x - s[0].x, s2y = s[2].y - s[0].y;
  out.ux = s1x * i00 + s2x * i10;
  out.uy = s1x * i01 + s2x * i11;
  out.vx = s1y * i00 + s2y * i10;
  out.vy = s1y * i01 + s2y * i11;
  out.u0 = s[0].x - out.ux * d[0].x - out.uy * d[0].y;
  out.v0 = s[0].y - out.vx * d[0].x - out.vy * d[0].y;
  return true;
}

bool kitPolygonSpan(const KitPoint* pts, int n, double yc, double& xl, double& xr) {
  bool any = false;
  xl = 0;
  xr = 0;
  for (int i = 0; i < n; ++i) {
    KitPoint a = pts[i], b = pts[(i + 1) % n];
    // Canonical order, so an edge shared by two polygons gives the very
    // same crossing in both.
    if (a.y > b.y || (a.y == b.y && a.x > b.x)) std::swap(a, b);
    if (!(a.y <= yc && yc < b.y)) continue;
    double x = a.x + (yc - a.y) * (b.x - a.x) / (b.y - a.y);
    if (!any) {
      xl = xr = x;
      any = true;
    } else {
      xl = std::fmin(xl, x);
      xr = std::fmax(xr, x);
    }
  }
  return any && xl < xr;
}

namespace {

constexpr int64_t kOne = 65536;

inline int clampIndex(int64_t i, int size) { return i < 0 ? 0 : (i >= size ? size - 1 : static_cast<int>(i)); }
inline int wrapIndex(int64_t i, int size) {
  int64_t m = i % size;
  return static_cast<int>(m < 0 ? m + size : m);
}

inline uint32_t lerp(uint32_t a, uint32_t b, uint32_t f) {  // a..b by f/256
  uint32_t nf = 256 - f;
  uint32_t rb = (((a & 0xFF00FFu) * nf + (b & 0xFF00FFu) * f) >> 8) & 0xFF00FFu;
  uint32_t ag = ((((a >> 8) & 0xFF00FFu) * nf + ((b >> 8) & 0xFF00FFu) * f)) & 0xFF00FF00u;
  return rb | ag;
}

// Four neighbours weighted by their alpha, so transparent pixels lend no
// colour to the edge of a sprite.
__attribute__((noinline)) uint32_t bilinearWithAlpha(uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11,
                                                     uint32_t fu, uint32_t fv) {
  uint32_t w[4] = {((256 - fu) * (256 - fv)) >> 8, (fu * (256 - fv)) >> 8, ((256 - fu) * fv) >> 8, (fu * fv) >> 8};
  uint32_t p[4] = {p00, p10, p01, p11};
  uint32_t sumA = 0, r = 0, g = 0, b = 0;
  for (int i = 0; i < 4; ++i) {
    uint32_t wa = w[i] * (p[i] >> 24);
    sumA += wa;
    r += ((p[i] >> 16) & 255u) * wa;
    g += ((p[i] >> 8) & 255u) * wa;
    b += (p[i] & 255u) * wa;
  }
  if (sumA == 0) return 0;
  uint32_t half = sumA / 2;
  uint32_t a = (sumA + 128) >> 8;
  if (a > 255) a = 255;
  return (a << 24) | (((r + half) / sumA) << 16) | (((g + half) / sumA) << 8) | ((b + half) / sumA);
}

__attribute__((always_inline)) inline uint32_t bilinear(uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11,
                                                        uint32_t fu, uint32_t fv) {
  if ((p00 & p10 & p01 & p11) >> 24 == 255u) return lerp(lerp(p00, p10, fu), lerp(p01, p11, fu), fv);
  return bilinearWithAlpha(p00, p10, p01, p11, fu, fv);
}

template <bool Tile>
void sampleNearest(const KitView& s, int64_t u, int64_t v, int64_t du, int64_t dv, int n, uint32_t* out) {
  for (int i = 0; i < n; ++i, u += du, v += dv) {
    int x = Tile ? wrapIndex(u >> 16, s.width) : clampIndex(u >> 16, s.width);
    int y = Tile ? wrapIndex(v >> 16, s.height) : clampIndex(v >> 16, s.height);
    out[i] = s.base[static_cast<int64_t>(y) * s.pitch + x];
  }
}

template <bool Tile>
void sampleBilinear(const KitView& s, int64_t u, int64_t v, int64_t du, int64_t dv, int n, uint32_t* out) {
  u -= kOne / 2;
  v -= kOne / 2;
  for (int i = 0; i < n; ++i, u += du, v += dv) {
    int64_t iu = u >> 16, iv = v >> 16;
    uint32_t fu = static_cast<uint32_t>((u >> 8) & 255), fv = static_cast<uint32_t>((v >> 8) & 255);
    int x0, x1, y0, y1;
    if (Tile) {
      x0 = wrapIndex(iu, s.width);
      x1 = x0 + 1 == s.width ? 0 : x0 + 1;
      y0 = wrapIndex(iv, s.height);
      y1 = y0 + 1 == s.height ? 0 : y0 + 1;
    } else {
      x0 = clampIndex(iu, s.width);
      x1 = clampIndex(iu + 1, s.width);
      y0 = clampIndex(iv, s.height);
      y1 = clampIndex(iv + 1, s.height);
    }
    const uint32_t* r0 = s.base + static_cast<int64_t>(y0) * s.pitch;
    const uint32_t* r1 = s.base + static_cast<int64_t>(y1) * s.pitch;
    out[i] = bilinear(r0[x0], r0[x1], r1[x0], r1[x1], fu, fv);
  }
}

}  // namespace

void kitDrawTextured(const KitView& target, const KitView& source, const KitPoint* pts, int n,
                     const KitAffine& m, KitSampling sampling, bool useAlpha, bool tile) {
  if (source.width <= 0 || source.height <= 0) return;
  KitSpanOp op = kitPrepareSpan(useAlpha, target);
  if (op.nothing) return;
  const int64_t du = std::llround(m.ux * kOne), dv = std::llround(m.vx * kOne);
  kitScanPolygon(pts, n, target.width, target.height, [&](int y, int x0, int x1) {
    double xc = x0 + 0.5, yc = y + 0.5;
    double uf = m.ux * xc + m.uy * yc + m.u0, vf = m.vx * xc + m.vy * yc + m.v0;
    // Far outside any sane image: skip rather than overflow the stepping.
    if (!(std::fabs(uf) < 1e12 && std::fabs(vf) < 1e12)) return;
    int64_t u = std::llround(uf * kOne), v = std::llround(vf * kOne);
    int count = x1 - x0;
    uint32_t* row = kitScratchRow(0, count);
    if (sampling == KitSampling::Nearest) {
      if (tile) sampleNearest<true>(source, u, v, du, dv, count, row);
      else sampleNearest<false>(source, u, v, du, dv, count, row);
    } else {
      if (tile) sampleBilinear<true>(source, u, v, du, dv, count, row);
      else sampleBilinear<false>(source, u, v, du, dv, count, row);
    }
    kitBlendRow(op, target, x0, y, row, count);
  });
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
