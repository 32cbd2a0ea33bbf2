// The geometry of convex polygons: the map between triangles, the rows a
// polygon covers and each row's span.

#include <algorithm>
#include <cmath>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/raster.h"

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

bool kitPolygonRows(const KitPoint* pts, int n, int height, int& y0, int& y1, double& xMin, double& xMax) {
  if (n < 3) return false;
  double minY = pts[0].y, maxY = pts[0].y;
  xMin = xMax = pts[0].x;
  for (int i = 1; i < n; ++i) {
    minY = std::fmin(minY, pts[i].y);
    maxY = std::fmax(maxY, pts[i].y);
    xMin = std::fmin(xMin, pts[i].x);
    xMax = std::fmax(xMax, pts[i].x);
  }
  if (!(minY < maxY)) return false;  // also refuses NaN
  double yStart = std::ceil(minY - 0.5), yEnd = std::ceil(maxY - 0.5);
  y0 = yStart < 0 ? 0 : (yStart > height ? height : static_cast<int>(yStart));
  y1 = yEnd < 0 ? 0 : (yEnd > height ? height : static_cast<int>(yEnd));
  return y0 < y1;
}

bool kitUprightRectOf(const KitPoint* pts, int n, KitUprightRect& out) {
  if (n != 4) return false;
  // Far corners are left to the edges, whose crossings there are no
  // longer sure to land on the corners' x.
  for (int i = 0; i < 4; ++i)
    if (!(std::fabs(pts[i].x) < 1e15 && std::fabs(pts[i].y) < 1e15)) return false;
  const KitPoint &a = pts[0], &b = pts[1], &c = pts[2], &d = pts[3];
  const bool levelFirst = a.y == b.y && c.y == d.y && b.x == c.x && d.x == a.x;
  const bool standingFirst = a.x == b.x && c.x == d.x && b.y == c.y && d.y == a.y;
  if (!levelFirst && !standingFirst) return false;
  out.left = std::min(a.x, c.x);
  out.right = std::max(a.x, c.x);
  out.top = std::min(a.y, c.y);
  out.bottom = std::max(a.y, c.y);
  return true;
}

namespace {

// std::fmin and std::fmax without the library call, NaN handled alike:
// the other number where one is NaN.
inline double minOf(double a, double b) { return (b < a || a != a) ? b : a; }
inline double maxOf(double a, double b) { return (b > a || a != a) ? b : a; }

// Canonical order, so an edge shared by two polygons gives the very same
// crossing in both.
inline void canonicalEdge(KitPoint& a, KitPoint& b) {
  if (a.y > b.y || (a.y == b.y && a.x > b.x)) std::swap(a, b);
}

// Widens the span [xl, xr] by the edge's crossing at yc, if it crosses.
inline void crossing(const KitPoint& a, const KitPoint& b, double yc, bool& any, double& xl, double& xr) {
  if (!(a.y <= yc && yc < b.y)) return;
  double x = a.x + (yc - a.y) * (b.x - a.x) / (b.y - a.y);
  if (!any) {
    xl = xr = x;
    any = true;
  } else {
    xl = minOf(xl, x);
    xr = maxOf(xr, x);
  }
}

}  // namespace

bool kitPolygonSpan(const KitPoint* pts, int n, double yc, double& xl, double& xr) {
  bool any = false;
  xl = 0;
  xr = 0;
  for (int i = 0; i < n; ++i) {
    KitPoint a = pts[i], b = pts[i + 1 == n ? 0 : i + 1];
    canonicalEdge(a, b);
    crossing(a, b, yc, any, xl, xr);
  }
  return any && xl < xr;
}

void kitPolygonEdgesOf(const KitPoint* pts, int n, KitPolygonEdges& out) {
  out.count = 0;
  out.usable = n <= KitPolygonEdges::kMax;
  if (!out.usable) return;
  for (int i = 0; i < n; ++i) {
    KitPoint a = pts[i], b = pts[i + 1 == n ? 0 : i + 1];
    canonicalEdge(a, b);
    // A level edge is crossed by no row (nor is one holding NaN).
    if (!(a.y < b.y)) continue;
    out.a[out.count] = a;
    out.b[out.count] = b;
    ++out.count;
  }
}

bool kitPolygonSpan(const KitPolygonEdges& edges, double yc, double& xl, double& xr) {
  bool any = false;
  xl = 0;
  xr = 0;
  for (int i = 0; i < edges.count; ++i) crossing(edges.a[i], edges.b[i], yc, any, xl, xr);
  return any && xl < xr;
}

// Two rows per vector, with no branch on which edges a row crosses: each
// edge's crossing is worked for both rows by the very operations crossing
// does, and kept where the row crosses it. Starting from +inf and -inf in
// place of the first crossing changes no span: a NaN crossing is passed
// over as minOf and maxOf pass it, and a row crossing no edge, or crossed
// at one point only, gets no span either way.
void kitPolygonSpanPair(const KitPolygonEdges& edges, double yc, double xl[2], double xr[2]) {
#if defined(__SSE2__)
  const __m128d y = _mm_setr_pd(yc, yc + 1);
  __m128d left = _mm_set1_pd(HUGE_VAL), right = _mm_set1_pd(-HUGE_VAL);
  for (int i = 0; i < edges.count; ++i) {
    const KitPoint& a = edges.a[i];
    const KitPoint& b = edges.b[i];
    const __m128d ay = _mm_set1_pd(a.y);
    const __m128d crosses = _mm_and_pd(_mm_cmple_pd(ay, y), _mm_cmplt_pd(y, _mm_set1_pd(b.y)));
    const __m128d x = _mm_add_pd(_mm_set1_pd(a.x), _mm_div_pd(_mm_mul_pd(_mm_sub_pd(y, ay), _mm_set1_pd(b.x - a.x)),
                                                            _mm_set1_pd(b.y - a.y)));
    // min and max keep their second operand where the first is NaN.
    left = _mm_or_pd(_mm_and_pd(crosses, _mm_min_pd(x, left)), _mm_andnot_pd(crosses, left));
    right = _mm_or_pd(_mm_and_pd(crosses, _mm_max_pd(x, right)), _mm_andnot_pd(crosses, right));
  }
  _mm_storeu_pd(xl, left);
  _mm_storeu_pd(xr, right);
#else
  for (int k = 0; k < 2; ++k)
    if (!kitPolygonSpan(edges, yc + k, xl[k], xr[k])) xl[k] = xr[k] = 0;
#endif
}
