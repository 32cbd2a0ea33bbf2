#include "platform/raster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/draw_batch.h"
#include "platform/premultiplied.h"
#include "platform/upright_bilinear.h"

namespace {

bool detectAvx512() {
#if defined(__x86_64__)
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512bw") != 0;
#else
  return false;
#endif
}
const bool avx512Supported = detectAvx512();
bool avx512On = avx512Supported;

}  // namespace

bool kitSetAvx512Drawing(bool on) {
  kitFlushDraws();
  avx512On = on && avx512Supported;
  return avx512On;
}

bool kitAvx512Drawing() { return avx512On; }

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

namespace {

constexpr int64_t kOne = 65536;

// std::llround without the library call, for |x| below 2^62: halves away
// from zero. x - t is exact, and any x of 2^52 or more is whole already.
// No branch: which way a row's position rounds is a coin toss.
inline int64_t roundToInt(double x) {
  const int64_t t = static_cast<int64_t>(x);
  const double rest = x - static_cast<double>(t);
  return t + static_cast<int64_t>(rest >= 0.5) - static_cast<int64_t>(rest <= -0.5);
}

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

// Opaque: the draw ignores the source's alpha (transparent flag 0), so every
// pixel lends its colour as the nearest and unscaled draws show it, alpha 0
// or not.
template <bool Opaque>
__attribute__((always_inline)) inline uint32_t bilinear(uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11,
                                                        uint32_t fu, uint32_t fv) {
  if (Opaque || (p00 & p10 & p01 & p11) >> 24 == 255u) return lerp(lerp(p00, p10, fu), lerp(p01, p11, fu), fv);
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

template <bool Tile, bool Opaque>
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
    out[i] = bilinear<Opaque>(r0[x0], r0[x1], r1[x0], r1[x1], fu, fv);
  }
}

inline int64_t floorDiv(int64_t a, int64_t b) {  // b > 0
  int64_t q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

// The steps i of [0, n) at which (p + i dp) >> 16 lies in [lo, hi], as the
// run [first, last) (a line crosses a band once).
void stepsWithin(int64_t p, int64_t dp, int64_t lo, int64_t hi, int n, int& first, int& last) {
  const int64_t low = lo * kOne, high = (hi + 1) * kOne;  // low <= p + i dp < high
  int64_t a, b;
  if (dp == 0) {
    a = 0;
    b = (p >= low && p < high) ? n : 0;
  } else if (dp > 0) {
    a = -floorDiv(p - low, dp);          // ceil((low - p) / dp)
    b = -floorDiv(p - high, dp);         // ceil((high - p) / dp)
  } else {
    a = floorDiv(p - high, -dp) + 1;
    b = floorDiv(p - low, -dp) + 1;
  }
  first = static_cast<int>(std::clamp<int64_t>(a, 0, n));
  last = static_cast<int>(std::clamp<int64_t>(b, first, n));
}

// Steps far beyond any image would overflow the stepping of a long span;
// such rows take the clamped path, which never needs the run.
constexpr int64_t kMaxStep = int64_t{1} << 40;

void sampleNearestSpan(const KitView& s, int64_t u, int64_t v, int64_t du, int64_t dv, int n, uint32_t* out) {
  int a = 0, b = 0;
  if (!kitReferenceDrawing() && std::llabs(du) < kMaxStep && std::llabs(dv) < kMaxStep) {
    int a2, b2;
    stepsWithin(u, du, 0, s.width - 1, n, a, b);
    stepsWithin(v, dv, 0, s.height - 1, n, a2, b2);
    a = std::max(a, a2);
    b = std::min(b, b2);
  }
  if (a >= b) return sampleNearest<false>(s, u, v, du, dv, n, out);
  sampleNearest<false>(s, u, v, du, dv, a, out);
  // Inside the graph no index needs clamping, and all fit in 32 bits
  // (unsigned, so the step past the run may wrap harmlessly).
  uint32_t x = static_cast<uint32_t>(u + a * du), y = static_cast<uint32_t>(v + a * dv);
  const uint32_t dx = static_cast<uint32_t>(du), dy = static_cast<uint32_t>(dv);
  if (dy == 0) {
    const uint32_t* row = s.base + static_cast<int64_t>(y >> 16) * s.pitch;
    for (int i = a; i < b; ++i, x += dx) out[i] = row[x >> 16];
  } else {
    for (int i = a; i < b; ++i, x += dx, y += dy) out[i] = s.base[static_cast<int64_t>(y >> 16) * s.pitch + (x >> 16)];
  }
  sampleNearest<false>(s, u + b * du, v + b * dv, du, dv, n - b, out + b);
}

#if defined(__SSE2__)
// (a * (256 - f) + b * f) >> 8 per 16-bit lane, the scalar lerp exactly.
inline __m128i lerp16(__m128i a, __m128i b, __m128i f) {
  return _mm_srli_epi16(_mm_add_epi16(_mm_slli_epi16(a, 8), _mm_mullo_epi16(_mm_sub_epi16(b, a), f)), 8);
}

// Two bilinear samples of opaque neighbours, as 16-bit lanes, from the
// top-left neighbours pa and pb: across first, then down, as the scalar.
inline __m128i bilinearPair(__m128i qa, __m128i qb, int fua, int fva, int fub, int fvb) {
  const __m128i zero = _mm_setzero_si128();
  __m128i left = _mm_unpacklo_epi64(qa, qb);   // p00a p01a p00b p01b
  __m128i right = _mm_unpackhi_epi64(qa, qb);  // p10a p11a p10b p11b
  __m128i ha = lerp16(_mm_unpacklo_epi8(left, zero), _mm_unpacklo_epi8(right, zero), _mm_set1_epi16(short(fua)));
  __m128i hb = lerp16(_mm_unpackhi_epi8(left, zero), _mm_unpackhi_epi8(right, zero), _mm_set1_epi16(short(fub)));
  __m128i fv = _mm_unpacklo_epi64(_mm_set1_epi16(short(fva)), _mm_set1_epi16(short(fvb)));
  return lerp16(_mm_unpacklo_epi64(ha, hb), _mm_unpackhi_epi64(ha, hb), fv);
}

inline __m128i quad(const uint32_t* p, int pitch) {  // p00 p01 p10 p11
  return _mm_unpacklo_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + pitch)));
}

// bilinearWithAlpha in float without its three divisions: the weighted
// sums are whole numbers below 2^24, so float holds them exactly, and one
// vector division per pixel replaces three. A correctly rounded quotient
// just below a whole number can truncate one above the integer formula's
// (a fast form, held to the scalar one within the bilinear rule of
// README.md).
inline uint32_t bilinearWithAlphaFloat(const uint32_t* p, int pitch, uint32_t fu, uint32_t fv) {
  const uint32_t px[4] = {p[0], p[1], p[pitch], p[pitch + 1]};
  const uint32_t w[4] = {((256 - fu) * (256 - fv)) >> 8, (fu * (256 - fv)) >> 8, ((256 - fu) * fv) >> 8,
                         (fu * fv) >> 8};
  const __m128i zero = _mm_setzero_si128();
  __m128 sum = _mm_setzero_ps();
  uint32_t sumA = 0;
  for (int i = 0; i < 4; ++i) {
    uint32_t wa = w[i] * (px[i] >> 24);
    sumA += wa;
    __m128i c = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(px[i])), zero), zero);
    sum = _mm_add_ps(sum, _mm_mul_ps(_mm_cvtepi32_ps(c), _mm_set1_ps(float(wa))));
  }
  if (sumA == 0) return 0;
  const float total = float(sumA);
  __m128 q = _mm_div_ps(_mm_add_ps(sum, _mm_set1_ps(float(sumA / 2))), _mm_set1_ps(total));
  __m128i c = _mm_cvttps_epi32(q);
  c = _mm_packus_epi16(_mm_packs_epi32(c, zero), zero);
  uint32_t a = (sumA + 128) >> 8;
  if (a > 255) a = 255;
  return (static_cast<uint32_t>(_mm_cvtsi128_si32(c)) & 0xFFFFFFu) | (a << 24);
}
#endif

#if defined(__SSE2__)
// bilinearWithAlphaFloat for four samples at once, one per lane: n00 the
// top-left neighbours, n10 right of them, n01 below, n11 diagonal. The
// same whole-number float sums and the same one division per channel, so
// the very same pixels. Weights are at most 256 and alphas 255, so the
// 16-bit multiply-add gives their products exactly.
inline __m128i bilinearWithAlphaFour(__m128i n00, __m128i n10, __m128i n01, __m128i n11, __m128i fu, __m128i fv) {
  const __m128i full = _mm_set1_epi32(256), byte = _mm_set1_epi32(255);
  const __m128i gu = _mm_sub_epi32(full, fu), gv = _mm_sub_epi32(full, fv);
  const __m128i n[4] = {n00, n10, n01, n11};
  const __m128i w[4] = {_mm_srli_epi32(_mm_madd_epi16(gu, gv), 8), _mm_srli_epi32(_mm_madd_epi16(fu, gv), 8),
                        _mm_srli_epi32(_mm_madd_epi16(gu, fv), 8), _mm_srli_epi32(_mm_madd_epi16(fu, fv), 8)};
  __m128i sumA = _mm_setzero_si128();
  __m128 r = _mm_setzero_ps(), g = _mm_setzero_ps(), b = _mm_setzero_ps();
  for (int i = 0; i < 4; ++i) {
    const __m128i wa = _mm_madd_epi16(w[i], _mm_srli_epi32(n[i], 24));
    sumA = _mm_add_epi32(sumA, wa);
    const __m128 waf = _mm_cvtepi32_ps(wa);
    r = _mm_add_ps(r, _mm_mul_ps(_mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(n[i], 16), byte)), waf));
    g = _mm_add_ps(g, _mm_mul_ps(_mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(n[i], 8), byte)), waf));
    b = _mm_add_ps(b, _mm_mul_ps(_mm_cvtepi32_ps(_mm_and_si128(n[i], byte)), waf));
  }
  const __m128 half = _mm_cvtepi32_ps(_mm_srli_epi32(sumA, 1)), total = _mm_cvtepi32_ps(sumA);
  auto channel = [&](__m128 sum) {
    return _mm_min_epi16(_mm_cvttps_epi32(_mm_div_ps(_mm_add_ps(sum, half), total)), byte);
  };
  const __m128i a = _mm_min_epi16(_mm_srli_epi32(_mm_add_epi32(sumA, _mm_set1_epi32(128)), 8), byte);
  __m128i c = _mm_or_si128(_mm_or_si128(_mm_slli_epi32(a, 24), _mm_slli_epi32(channel(r), 16)),
                           _mm_or_si128(_mm_slli_epi32(channel(g), 8), channel(b)));
  // No weight on any visible neighbour: nothing lends colour.
  return _mm_and_si128(c, _mm_cmpgt_epi32(sumA, _mm_setzero_si128()));
}

// Per lane: the opaque form where all four neighbours are opaque, the
// alpha-weighted form elsewhere, as the scalar bilinear chooses.
inline __m128i pickOpaqueOrWeighted(__m128i n00, __m128i n10, __m128i n01, __m128i n11, __m128i fu, __m128i fv,
                                    __m128i opaqueForm) {
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  const __m128i all = _mm_and_si128(_mm_and_si128(n00, n10), _mm_and_si128(n01, n11));
  const __m128i isOpaque = _mm_cmpeq_epi32(_mm_and_si128(all, opaque), opaque);
  const __m128i weighted = bilinearWithAlphaFour(n00, n10, n01, n11, fu, fv);
  return _mm_or_si128(_mm_and_si128(isOpaque, opaqueForm), _mm_andnot_si128(isOpaque, weighted));
}
#endif

#if defined(__x86_64__)
// bilinearWithAlphaFour eight samples at a time: the same maths lane by lane.
__attribute__((target("avx2"))) inline __m256i bilinearWithAlphaEight(__m256i n00, __m256i n10, __m256i n01,
                                                                      __m256i n11, __m256i fu, __m256i fv) {
  const __m256i full = _mm256_set1_epi32(256), byte = _mm256_set1_epi32(255);
  const __m256i gu = _mm256_sub_epi32(full, fu), gv = _mm256_sub_epi32(full, fv);
  const __m256i n[4] = {n00, n10, n01, n11};
  const __m256i w[4] = {_mm256_srli_epi32(_mm256_madd_epi16(gu, gv), 8), _mm256_srli_epi32(_mm256_madd_epi16(fu, gv), 8),
                        _mm256_srli_epi32(_mm256_madd_epi16(gu, fv), 8), _mm256_srli_epi32(_mm256_madd_epi16(fu, fv), 8)};
  __m256i sumA = _mm256_setzero_si256();
  __m256 r = _mm256_setzero_ps(), g = _mm256_setzero_ps(), b = _mm256_setzero_ps();
  for (int i = 0; i < 4; ++i) {
    const __m256i wa = _mm256_madd_epi16(w[i], _mm256_srli_epi32(n[i], 24));
    sumA = _mm256_add_epi32(sumA, wa);
    const __m256 waf = _mm256_cvtepi32_ps(wa);
    r = _mm256_add_ps(r, _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(n[i], 16), byte)), waf));
    g = _mm256_add_ps(g, _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(n[i], 8), byte)), waf));
    b = _mm256_add_ps(b, _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_and_si256(n[i], byte)), waf));
  }
  const __m256 half = _mm256_cvtepi32_ps(_mm256_srli_epi32(sumA, 1)), total = _mm256_cvtepi32_ps(sumA);
  auto channel = [&](__m256 sum) __attribute__((target("avx2"))) {
    return _mm256_min_epi32(_mm256_cvttps_epi32(_mm256_div_ps(_mm256_add_ps(sum, half), total)), byte);
  };
  const __m256i a = _mm256_min_epi32(_mm256_srli_epi32(_mm256_add_epi32(sumA, _mm256_set1_epi32(128)), 8), byte);
  __m256i c = _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(a, 24), _mm256_slli_epi32(channel(r), 16)),
                              _mm256_or_si256(_mm256_slli_epi32(channel(g), 8), channel(b)));
  return _mm256_and_si256(c, _mm256_cmpgt_epi32(sumA, _mm256_setzero_si256()));
}

// The pixel pairs (a 64-bit load each) at four offsets from base, in the
// order a gather of them gives; plain loads run faster than the gather.
__attribute__((target("avx2"), always_inline)) inline __m256i pairsAt(const uint32_t* base, const int* at) {
  auto pair = [base](int i) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(base + i)); };
  const __m128i low = _mm_unpacklo_epi64(pair(at[0]), pair(at[1]));
  const __m128i high = _mm_unpacklo_epi64(pair(at[2]), pair(at[3]));
  return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
}

// The pixel pairs at offsets a, b (lane 0) and c, d (lane 1), fetched as
// pairsAt does but laid out left pixels then right pixels in each lane
// (a0 b0 a1 b1 | c0 d0 c1 d1): the interleave that joins the pairs costs
// what pairsAt's join does, and spares the interpolation splitting them.
__attribute__((target("avx2"), always_inline)) inline __m256i pairsSplitAt(const uint32_t* base, int a, int b, int c,
                                                                            int d) {
  auto pair = [base](int i) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(base + i)); };
  const __m128i low = _mm_unpacklo_epi32(pair(a), pair(b));
  const __m128i high = _mm_unpacklo_epi32(pair(c), pair(d));
  return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
}

// The left and right pixels of eight samples' pairs, each in sample order,
// from the pairs of samples 0-3 (first) and 4-7 (second).
__attribute__((target("avx2"), always_inline)) inline void splitPairs(__m256i first, __m256i second, __m256i& left,
                                                                      __m256i& right) {
  const __m256 a = _mm256_castsi256_ps(first), b = _mm256_castsi256_ps(second);
  // Each half holds samples 0 1 4 5 or 2 3 6 7 until put in order.
  left = _mm256_permute4x64_epi64(_mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0))),
                                  _MM_SHUFFLE(3, 1, 2, 0));
  right = _mm256_permute4x64_epi64(_mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1))),
                                   _MM_SHUFFLE(3, 1, 2, 0));
}

// pickOpaqueOrWeighted for eight samples whose neighbours start at
// corner[index] (row pitch apart).
__attribute__((target("avx2"))) inline __m256i pickOpaqueOrWeightedEight(const uint32_t* corner, int pitch,
                                                                         __m256i index, __m256i fu, __m256i fv,
                                                                         __m256i opaqueForm) {
  alignas(32) int at[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(at), index);
  __m256i n00, n10, n01, n11;
  splitPairs(pairsAt(corner, at), pairsAt(corner, at + 4), n00, n10);
  splitPairs(pairsAt(corner + pitch, at), pairsAt(corner + pitch, at + 4), n01, n11);
  const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  const __m256i all = _mm256_and_si256(_mm256_and_si256(n00, n10), _mm256_and_si256(n01, n11));
  const __m256i isOpaque = _mm256_cmpeq_epi32(_mm256_and_si256(all, opaque), opaque);
  return _mm256_blendv_epi8(bilinearWithAlphaEight(n00, n10, n01, n11, fu, fv), opaqueForm, isOpaque);
}
#endif

#if defined(__x86_64__)
// Eight samples go as two groups of four: samples 0 1 4 5 (the first),
// so that packing the two groups' results puts all eight in order
// without a move across lanes, and samples 2 3 6 7 (the second).
// The weights of a group of eight 16.16 positions (their fraction's top
// byte), each spread over its pixel's four 16-bit channel lanes.
template <int Group>
__attribute__((target("avx2"), always_inline)) inline __m256i groupWeights(__m256i positions) {
  constexpr char a = 1 + 8 * Group, b = 5 + 8 * Group;  // the top fraction bytes of the group's two samples
  const __m256i spread = _mm256_setr_epi8(a, -1, a, -1, a, -1, a, -1, b, -1, b, -1, b, -1, b, -1,  //
                                          a, -1, a, -1, a, -1, a, -1, b, -1, b, -1, b, -1, b, -1);
  return _mm256_shuffle_epi8(positions, spread);
}
__attribute__((target("avx2"), always_inline)) inline __m256i firstWeights(__m256i positions) {
  return groupWeights<0>(positions);
}
__attribute__((target("avx2"), always_inline)) inline __m256i secondWeights(__m256i positions) {
  return groupWeights<1>(positions);
}
__attribute__((target("avx2"), always_inline)) inline __m256i firstPairs(const uint32_t* base, const int* at) {
  return pairsSplitAt(base, at[0], at[1], at[4], at[5]);
}
__attribute__((target("avx2"), always_inline)) inline __m256i secondPairs(const uint32_t* base, const int* at) {
  return pairsSplitAt(base, at[2], at[3], at[6], at[7]);
}

__attribute__((target("avx2"), always_inline)) inline __m256i lerp16x2(__m256i a, __m256i b, __m256i f) {
  return _mm256_srli_epi16(_mm256_add_epi16(_mm256_slli_epi16(a, 8), _mm256_mullo_epi16(_mm256_sub_epi16(b, a), f)),
                           8);
}

// Four samples from the left and right pixels of their top and bottom
// rows as pairsSplitAt lays them out (samples a, b in lane 0, c, d in
// lane 1): across, then down, as bilinearPair does.
__attribute__((target("avx2"), always_inline)) inline __m256i bilinearFour(__m256i top, __m256i bottom, __m256i fu,
                                                                            __m256i fv) {
  const __m256i zero = _mm256_setzero_si256();
  __m256i across0 = lerp16x2(_mm256_unpacklo_epi8(top, zero), _mm256_unpackhi_epi8(top, zero), fu);
  __m256i across1 = lerp16x2(_mm256_unpacklo_epi8(bottom, zero), _mm256_unpackhi_epi8(bottom, zero), fu);
  return lerp16x2(across0, across1, fv);
}

// bilinearInside eight samples at a time: the neighbour pairs gathered as
// 64-bit words, the same maths as the SSE2 form, so the same pixels.
// Returns how many samples it made (whole eights); x and y move along.
__attribute__((target("avx2"))) int bilinearInsideAvx2(const KitView& s, uint32_t& x, uint32_t& y, uint32_t dx,
                                                        uint32_t dy, int n, bool ignoreAlpha, uint32_t* out) {
  const int pitch = s.pitch;
  const uint32_t* top = s.base;
  const uint32_t* bottom = s.base + pitch;
  const __m256i steps = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i xSteps = _mm256_mullo_epi32(steps, _mm256_set1_epi32(static_cast<int>(dx)));
  const __m256i ySteps = _mm256_mullo_epi32(steps, _mm256_set1_epi32(static_cast<int>(dy)));
  const __m256i byte = _mm256_set1_epi32(255), opaque = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  const __m256i stride = _mm256_set1_epi32(pitch);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    __m256i xs = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(x)), xSteps);
    __m256i ys = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(y)), ySteps);
    __m256i index = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(ys, 16), stride), _mm256_srli_epi32(xs, 16));
    alignas(32) int at[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(at), index);
    __m256i top0 = firstPairs(top, at), top1 = secondPairs(top, at);
    __m256i bottom0 = firstPairs(bottom, at), bottom1 = secondPairs(bottom, at);
    __m256i a = bilinearFour(top0, bottom0, firstWeights(xs), firstWeights(ys));
    __m256i b = bilinearFour(top1, bottom1, secondWeights(xs), secondWeights(ys));
    __m256i packed = _mm256_packus_epi16(a, b);
    if (!ignoreAlpha) {
      __m256i all = _mm256_and_si256(_mm256_and_si256(top0, top1), _mm256_and_si256(bottom0, bottom1));
      if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(all, opaque), opaque)) != -1)
        packed = pickOpaqueOrWeightedEight(s.base, pitch, index, _mm256_and_si256(_mm256_srli_epi32(xs, 8), byte),
                                           _mm256_and_si256(_mm256_srli_epi32(ys, 8), byte), packed);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), packed);
    x += 8 * dx;
    y += 8 * dy;
  }
  return i;
}
#endif

// Bilinear samples clamped at the graph's edges by clamping the position
// itself: a position left of (above) the first pixel centre moves onto it
// (fraction 0), one right of (below) the last moves onto it as the pair
// (last - 1, last) at fraction 256, which the interpolation takes as the
// right pixel alone. So every sample reads two whole pairs inside the graph
// and gets the clamped scalar form's very pixels, the edges included.
// Positions are the half-pixel-shifted 16.16 coordinates, which fit 32 bits.
struct ClampedRow {
  const uint32_t* base;
  int pitch;
  int32_t x, y, dx, dy;  // the first sample's position and the step
  int32_t xLast, yLast;  // the last pixel centres, (width - 1) << 16 and (height - 1) << 16
};

// The room a row of samples needs past its end: the clamped vector forms
// write whole groups of up to sixteen.
constexpr int kSampleRoom = 16;

#if defined(__x86_64__)
// The fractions of a group of eight 16-bit fractions (0 to 256, in the low
// half of each lane) spread over their pixels' four channel lanes, as
// groupWeights spreads the position bytes.
template <int Group>
__attribute__((target("avx2"), always_inline)) inline __m256i groupFractions(__m256i fractions) {
  constexpr char a = 8 * Group, b = 4 + 8 * Group;
  const __m256i spread = _mm256_setr_epi8(a, a + 1, a, a + 1, a, a + 1, a, a + 1, b, b + 1, b, b + 1, b, b + 1, b,
                                          b + 1,  //
                                          a, a + 1, a, a + 1, a, a + 1, a, a + 1, b, b + 1, b, b + 1, b, b + 1, b,
                                          b + 1);
  return _mm256_shuffle_epi8(fractions, spread);
}

// The clamped samples eight at a time, in whole groups of eight: the last
// group may write up to seven samples past n. Returns the samples made.
__attribute__((target("avx2"))) int bilinearClampedAvx2(const ClampedRow& r, int n, uint32_t* out) {
  const __m256i steps = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  __m256i xs = _mm256_add_epi32(_mm256_set1_epi32(r.x), _mm256_mullo_epi32(steps, _mm256_set1_epi32(r.dx)));
  __m256i ys = _mm256_add_epi32(_mm256_set1_epi32(r.y), _mm256_mullo_epi32(steps, _mm256_set1_epi32(r.dy)));
  const __m256i xStep = _mm256_set1_epi32(static_cast<int>(8u * static_cast<uint32_t>(r.dx)));
  const __m256i yStep = _mm256_set1_epi32(static_cast<int>(8u * static_cast<uint32_t>(r.dy)));
  const __m256i zero = _mm256_setzero_si256();
  const __m256i xLast = _mm256_set1_epi32(r.xLast), yLast = _mm256_set1_epi32(r.yLast);
  const __m256i xPair = _mm256_set1_epi32((r.xLast >> 16) - 1), yPair = _mm256_set1_epi32((r.yLast >> 16) - 1);
  const __m256i stride = _mm256_set1_epi32(r.pitch);
  const uint32_t* top = r.base;
  const uint32_t* bottom = r.base + r.pitch;
  int i = 0;
  for (; i < n; i += 8) {
    const __m256i xc = _mm256_min_epi32(_mm256_max_epi32(xs, zero), xLast);
    const __m256i yc = _mm256_min_epi32(_mm256_max_epi32(ys, zero), yLast);
    const __m256i ix = _mm256_min_epi32(_mm256_srli_epi32(xc, 16), xPair);
    const __m256i iy = _mm256_min_epi32(_mm256_srli_epi32(yc, 16), yPair);
    const __m256i fx = _mm256_sub_epi32(_mm256_srli_epi32(xc, 8), _mm256_slli_epi32(ix, 8));
    const __m256i fy = _mm256_sub_epi32(_mm256_srli_epi32(yc, 8), _mm256_slli_epi32(iy, 8));
    alignas(32) int at[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(at), _mm256_add_epi32(_mm256_mullo_epi32(iy, stride), ix));
    const __m256i a = bilinearFour(firstPairs(top, at), firstPairs(bottom, at), groupFractions<0>(fx),
                                   groupFractions<0>(fy));
    const __m256i b = bilinearFour(secondPairs(top, at), secondPairs(bottom, at), groupFractions<1>(fx),
                                   groupFractions<1>(fy));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_packus_epi16(a, b));
    xs = _mm256_add_epi32(xs, xStep);
    ys = _mm256_add_epi32(ys, yStep);
  }
  return i;
}
#endif

#if defined(__x86_64__)
#define KIT_AVX512 __attribute__((target("avx512f,avx512bw")))
// The compiler's AVX-512 intrinsics leave the lanes they overwrite
// undefined on purpose, and its warnings take that for a fault.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

// lerp16x2 on twice the lanes.
KIT_AVX512 __attribute__((always_inline)) inline __m512i lerp16x4(__m512i a, __m512i b, __m512i f) {
  return _mm512_srli_epi16(_mm512_add_epi16(_mm512_slli_epi16(a, 8), _mm512_mullo_epi16(_mm512_sub_epi16(b, a), f)),
                           8);
}

// The pixel pairs at eight offsets, two per 128-bit lane as pairsSplitAt
// lays them out: offsets 2k and 2k + 1 in lane k.
KIT_AVX512 __attribute__((always_inline)) inline __m512i pairsSplitAt8(const uint32_t* base, const uint32_t* at) {
  const __m256i low = pairsSplitAt(base, at[0], at[1], at[2], at[3]);
  const __m256i high = pairsSplitAt(base, at[4], at[5], at[6], at[7]);
  return _mm512_inserti64x4(_mm512_castsi256_si512(low), high, 1);
}

// bilinearFour on twice the lanes: eight samples, two to a 128-bit lane.
KIT_AVX512 __attribute__((always_inline)) inline __m512i bilinearEight(__m512i top, __m512i bottom, __m512i fu,
                                                                      __m512i fv) {
  const __m512i zero = _mm512_setzero_si512();
  const __m512i across0 = lerp16x4(_mm512_unpacklo_epi8(top, zero), _mm512_unpackhi_epi8(top, zero), fu);
  const __m512i across1 = lerp16x4(_mm512_unpacklo_epi8(bottom, zero), _mm512_unpackhi_epi8(bottom, zero), fu);
  return lerp16x4(across0, across1, fv);
}

// groupFractions for sixteen samples, four to a 128-bit lane.
template <int Group>
KIT_AVX512 __attribute__((always_inline)) inline __m512i groupFractions16(__m512i fractions) {
  constexpr char a = 8 * Group, b = 4 + 8 * Group;
  const __m128i spread =
      _mm_setr_epi8(a, a + 1, a, a + 1, a, a + 1, a, a + 1, b, b + 1, b, b + 1, b, b + 1, b, b + 1);
  return _mm512_shuffle_epi8(fractions, _mm512_broadcast_i32x4(spread));
}

// bilinearClampedAvx2 sixteen samples at a time, lane by lane the same
// maths (the same pixels): each 128-bit lane holds four samples, its first
// two as the first group, its last two as the second. The last group may
// write up to fifteen samples past n.
KIT_AVX512 int bilinearClampedAvx512(const ClampedRow& r, int n, uint32_t* out) {
  const __m512i steps = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  __m512i xs = _mm512_add_epi32(_mm512_set1_epi32(r.x), _mm512_mullo_epi32(steps, _mm512_set1_epi32(r.dx)));
  __m512i ys = _mm512_add_epi32(_mm512_set1_epi32(r.y), _mm512_mullo_epi32(steps, _mm512_set1_epi32(r.dy)));
  const __m512i xStep = _mm512_set1_epi32(static_cast<int>(16u * static_cast<uint32_t>(r.dx)));
  const __m512i yStep = _mm512_set1_epi32(static_cast<int>(16u * static_cast<uint32_t>(r.dy)));
  const __m512i zero = _mm512_setzero_si512();
  const __m512i xLast = _mm512_set1_epi32(r.xLast), yLast = _mm512_set1_epi32(r.yLast);
  const __m512i xPair = _mm512_set1_epi32((r.xLast >> 16) - 1), yPair = _mm512_set1_epi32((r.yLast >> 16) - 1);
  const __m512i stride = _mm512_set1_epi32(r.pitch);
  const uint32_t* top = r.base;
  const uint32_t* bottom = r.base + r.pitch;
  int i = 0;
  for (; i < n; i += 16) {
    const __m512i xc = _mm512_min_epi32(_mm512_max_epi32(xs, zero), xLast);
    const __m512i yc = _mm512_min_epi32(_mm512_max_epi32(ys, zero), yLast);
    const __m512i ix = _mm512_min_epi32(_mm512_srli_epi32(xc, 16), xPair);
    const __m512i iy = _mm512_min_epi32(_mm512_srli_epi32(yc, 16), yPair);
    const __m512i fx = _mm512_sub_epi32(_mm512_srli_epi32(xc, 8), _mm512_slli_epi32(ix, 8));
    const __m512i fy = _mm512_sub_epi32(_mm512_srli_epi32(yc, 8), _mm512_slli_epi32(iy, 8));
    alignas(64) uint32_t at[16];
    _mm512_store_si512(at, _mm512_add_epi32(_mm512_mullo_epi32(iy, stride), ix));
    const uint32_t first[8] = {at[0], at[1], at[4], at[5], at[8], at[9], at[12], at[13]};
    const uint32_t second[8] = {at[2], at[3], at[6], at[7], at[10], at[11], at[14], at[15]};
    const __m512i a = bilinearEight(pairsSplitAt8(top, first), pairsSplitAt8(bottom, first), groupFractions16<0>(fx),
                                    groupFractions16<0>(fy));
    const __m512i b = bilinearEight(pairsSplitAt8(top, second), pairsSplitAt8(bottom, second),
                                    groupFractions16<1>(fx), groupFractions16<1>(fy));
    _mm512_storeu_si512(out + i, _mm512_packus_epi16(a, b));
    xs = _mm512_add_epi32(xs, xStep);
    ys = _mm512_add_epi32(ys, yStep);
  }
  return i;
}
#pragma GCC diagnostic pop
#undef KIT_AVX512
#endif

// An upright row's two source rows interpolated down (down), the
// neighbour pairs' alphas ANDed (bothOpaque, null when the draw ignores
// alpha), and the source itself from the run's first column (corner) for
// the samples that need alpha weighting.
struct UprightRows {
  const uint32_t* down;
  const uint32_t* bothOpaque;
  const uint32_t* corner;
  int pitch;
  int c0;
  uint32_t fv;
};

// Samples across a row already interpolated down (bilinearUpright): the
// pixel pairs at each sample's column, weighted as the scalar lerp does, so
// every form gives the same pixels; samples with a neighbour not opaque
// weighted by alpha from the source. Both make whole groups only and
// return how many samples they made; x moves along.
#if defined(__x86_64__)
// Samples a, b (lane 0) and c, d (lane 1) from their pixel pairs as
// pairsSplitAt lays them out.
__attribute__((target("avx2"), always_inline)) inline __m256i acrossFour(__m256i pairs, __m256i fu) {
  const __m256i zero = _mm256_setzero_si256();
  return lerp16x2(_mm256_unpacklo_epi8(pairs, zero), _mm256_unpackhi_epi8(pairs, zero), fu);
}

__attribute__((target("avx2"))) int acrossAvx2(const UprightRows& rows, uint32_t& x, uint32_t dx, int n,
                                               uint32_t* out) {
  const uint32_t* down = rows.down;
  const uint32_t* bothOpaque = rows.bothOpaque;
  const int c0 = rows.c0;
  const __m256i fv = _mm256_set1_epi32(static_cast<int>(rows.fv));
  const __m256i xSteps = _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7),
                                            _mm256_set1_epi32(static_cast<int>(dx)));
  const __m256i byte = _mm256_set1_epi32(255), opaque = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  const __m256i first = _mm256_set1_epi32(c0);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i xs = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(x)), xSteps);
    const __m256i col = _mm256_sub_epi32(_mm256_srli_epi32(xs, 16), first);
    alignas(32) int at[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(at), col);
    const __m256i fu = _mm256_and_si256(_mm256_srli_epi32(xs, 8), byte);
    __m256i a = acrossFour(firstPairs(down, at), firstWeights(xs));
    __m256i b = acrossFour(secondPairs(down, at), secondWeights(xs));
    __m256i packed = _mm256_packus_epi16(a, b);
    if (bothOpaque) {
      __m256i all = _mm256_and_si256(pairsAt(bothOpaque, at), pairsAt(bothOpaque, at + 4));
      if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(all, opaque), opaque)) != -1)
        packed = pickOpaqueOrWeightedEight(rows.corner, rows.pitch, col, fu, fv, packed);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), packed);
    x += 8 * dx;
  }
  return i;
}
#endif

#if defined(__SSE2__)
int acrossSse2(const UprightRows& rows, uint32_t& x, uint32_t dx, int n, uint32_t* out) {
  const uint32_t* down = rows.down;
  const uint32_t* bothOpaque = rows.bothOpaque;
  const int c0 = rows.c0;
  const __m128i zero = _mm_setzero_si128(), opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  auto pair = [](const uint32_t* p, int a, int b) {
    return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + a)),
                              _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + b)));
  };
  auto across = [&](__m128i p, int fa, int fb) {
    __m128i lo = _mm_unpacklo_epi8(p, zero), hi = _mm_unpackhi_epi8(p, zero);
    __m128i f = _mm_unpacklo_epi64(_mm_set1_epi16(short(fa)), _mm_set1_epi16(short(fb)));
    return lerp16(_mm_unpacklo_epi64(lo, hi), _mm_unpackhi_epi64(lo, hi), f);
  };
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    int col[4], fu[4];
    uint32_t xk = x;
    for (int k = 0; k < 4; ++k, xk += dx) {
      col[k] = static_cast<int>(xk >> 16) - c0;
      fu[k] = static_cast<int>((xk >> 8) & 255);
    }
    __m128i ab = across(pair(down, col[0], col[1]), fu[0], fu[1]);
    __m128i cd = across(pair(down, col[2], col[3]), fu[2], fu[3]);
    __m128i packed = _mm_packus_epi16(ab, cd);
    if (bothOpaque) {
      __m128i all = _mm_and_si128(pair(bothOpaque, col[0], col[1]), pair(bothOpaque, col[2], col[3]));
      if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(all, opaque), opaque)) != 0xFFFF) {
        const uint32_t* q = rows.corner;
        const int pitch = rows.pitch;
        auto at = [&](int offset) {
          return _mm_setr_epi32(static_cast<int>(q[col[0] + offset]), static_cast<int>(q[col[1] + offset]),
                                static_cast<int>(q[col[2] + offset]), static_cast<int>(q[col[3] + offset]));
        };
        packed = pickOpaqueOrWeighted(at(0), at(1), at(pitch), at(pitch + 1),
                                      _mm_loadu_si128(reinterpret_cast<const __m128i*>(fu)),
                                      _mm_set1_epi32(static_cast<int>(rows.fv)), packed);
      }
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), packed);
    x = xk;
  }
  return i;
}
#endif

// Bilinear samples whose four neighbours all lie inside the graph: x, y
// are the already half-pixel-shifted 16.16 coordinates of the first.
// Scratch rows of the upright path (slot 0 holds the samples).
constexpr int kDownSlot = 4;
constexpr int kBothOpaqueSlot = 5;

// An upright row reads the same two source rows for every sample, so the
// two are interpolated down once per target row and each sample only
// interpolates across. Down first, then across, rounds otherwise than the
// scalar (across, then down): within the bilinear rule of README.md.
// Samples whose four neighbours are not all opaque (in a draw honouring
// alpha) take the alpha-weighted form from the source itself.
template <bool Opaque>
void bilinearUpright(const KitView& s, uint32_t x, uint32_t y, uint32_t dx, int n, uint32_t* out) {
  const int pitch = s.pitch;
  const uint32_t* r0 = s.base + static_cast<int64_t>(y >> 16) * pitch;
  const uint32_t* r1 = r0 + pitch;
  const uint32_t fv = (y >> 8) & 255;
  // The columns the run reads; positions stay inside the graph, so the
  // wrapping 32-bit steps (a mirrored run steps down) land on them exactly.
  const int first = static_cast<int>(x >> 16), last = static_cast<int>((x + uint32_t(n - 1) * dx) >> 16);
  const int c0 = std::min(first, last), cols = std::max(first, last) - c0 + 2;
  uint32_t* down = kitScratchRow(kDownSlot, cols);
  uint32_t* bothOpaque = Opaque ? nullptr : kitScratchRow(kBothOpaqueSlot, cols);
  kitBilinearDown(r0 + c0, r1 + c0, cols, fv, down, bothOpaque);
  int k = 0;
  const UprightRows rows{down, bothOpaque, r0 + c0, pitch, c0, fv};
#if defined(__x86_64__)
  if (kitAvx2Drawing()) k = acrossAvx2(rows, x, dx, n, out);
#endif
#if defined(__SSE2__)
  k += acrossSse2(rows, x, dx, n - k, out + k);
#endif
  for (; k < n; ++k, x += dx) {
    const int col = static_cast<int>(x >> 16) - c0;
    const uint32_t fu = (x >> 8) & 255;
    if (Opaque || (bothOpaque[col] & bothOpaque[col + 1]) >> 24 == 255u) {
      out[k] = lerp(down[col], down[col + 1], fu);
    } else {
#if defined(__SSE2__)
      out[k] = bilinearWithAlphaFloat(r0 + c0 + col, pitch, fu, fv);
#else
      const uint32_t* q = r0 + c0 + col;
      out[k] = bilinearWithAlpha(q[0], q[1], q[pitch], q[pitch + 1], fu, fv);
#endif
    }
  }
}

template <bool Opaque>
void bilinearInside(const KitView& s, uint32_t x, uint32_t y, uint32_t dx, uint32_t dy, int n, uint32_t* out) {
  if (dy == 0 && n >= 8) return bilinearUpright<Opaque>(s, x, y, dx, n, out);
  const int pitch = s.pitch;
  int i = 0;
#if defined(__SSE2__)
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  // Four samples; those with a neighbour not opaque one by one.
  auto four = [&] {
    const uint32_t* p[4];
    int fu[4], fv[4];
    for (int k = 0; k < 4; ++k, x += dx, y += dy) {
      p[k] = s.base + static_cast<int64_t>(y >> 16) * pitch + (x >> 16);
      fu[k] = (x >> 8) & 255;
      fv[k] = (y >> 8) & 255;
    }
    __m128i q0 = quad(p[0], pitch), q1 = quad(p[1], pitch), q2 = quad(p[2], pitch), q3 = quad(p[3], pitch);
    __m128i all = _mm_and_si128(_mm_and_si128(q0, q1), _mm_and_si128(q2, q3));
    if (Opaque || _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(all, opaque), opaque)) == 0xFFFF) {
      __m128i ab = bilinearPair(q0, q1, fu[0], fv[0], fu[1], fv[1]);
      __m128i cd = bilinearPair(q2, q3, fu[2], fv[2], fu[3], fv[3]);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(ab, cd));
    } else {
      // Quads hold p00 p01 p10 p11 (the second index the row below).
      const __m128i lo01 = _mm_unpacklo_epi32(q0, q1), lo23 = _mm_unpacklo_epi32(q2, q3);
      const __m128i hi01 = _mm_unpackhi_epi32(q0, q1), hi23 = _mm_unpackhi_epi32(q2, q3);
      const __m128i n00 = _mm_unpacklo_epi64(lo01, lo23), n01 = _mm_unpackhi_epi64(lo01, lo23);
      const __m128i n10 = _mm_unpacklo_epi64(hi01, hi23), n11 = _mm_unpackhi_epi64(hi01, hi23);
      __m128i ab = bilinearPair(q0, q1, fu[0], fv[0], fu[1], fv[1]);
      __m128i cd = bilinearPair(q2, q3, fu[2], fv[2], fu[3], fv[3]);
      const __m128i fus = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fu));
      const __m128i fvs = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fv));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                       pickOpaqueOrWeighted(n00, n10, n01, n11, fus, fvs, _mm_packus_epi16(ab, cd)));
    }
    i += 4;
  };
#if defined(__x86_64__)
  if (kitAvx2Drawing()) i = bilinearInsideAvx2(s, x, y, dx, dy, n, Opaque, out);
#endif
  while (i + 4 <= n) four();
#endif
  for (; i < n; ++i, x += dx, y += dy) {
    const uint32_t* p = s.base + static_cast<int64_t>(y >> 16) * pitch + (x >> 16);
    out[i] = bilinear<Opaque>(p[0], p[1], p[pitch], p[pitch + 1], uint32_t((x >> 8) & 255), uint32_t((y >> 8) & 255));
  }
}

#if defined(__SSE2__)
// The clamped position of one sample on one axis: the pair's first index
// and the fraction (0 to 256), as bilinearClampedAvx2 clamps it.
inline void clampedAxis(int32_t p, int32_t last, int& index, int& fraction) {
  const int32_t c = p < 0 ? 0 : (p > last ? last : p);
  index = std::min(c >> 16, (last >> 16) - 1);
  fraction = (c >> 8) - (index << 8);
}

// The clamped samples four at a time (whole groups, as the AVX2 form),
// lane by lane the maths of bilinearPair: the same pixels.
void bilinearClampedSse2(const ClampedRow& r, int from, int n, uint32_t* out) {
  uint32_t x = static_cast<uint32_t>(r.x) + static_cast<uint32_t>(from) * static_cast<uint32_t>(r.dx);
  uint32_t y = static_cast<uint32_t>(r.y) + static_cast<uint32_t>(from) * static_cast<uint32_t>(r.dy);
  for (int i = from; i < n; i += 4) {
    const uint32_t* p[4];
    int fu[4], fv[4];
    for (int k = 0; k < 4; ++k, x += static_cast<uint32_t>(r.dx), y += static_cast<uint32_t>(r.dy)) {
      int ix, iy;
      clampedAxis(static_cast<int32_t>(x), r.xLast, ix, fu[k]);
      clampedAxis(static_cast<int32_t>(y), r.yLast, iy, fv[k]);
      p[k] = r.base + static_cast<int64_t>(iy) * r.pitch + ix;
    }
    const __m128i ab = bilinearPair(quad(p[0], r.pitch), quad(p[1], r.pitch), fu[0], fv[0], fu[1], fv[1]);
    const __m128i cd = bilinearPair(quad(p[2], r.pitch), quad(p[3], r.pitch), fu[2], fv[2], fu[3], fv[3]);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(ab, cd));
  }
}
#endif

// Whether steps [0, count] from p (16.16) all stay well inside 32 bits.
inline bool fitsClampedRow(int64_t p, int64_t dp, int count) {
  constexpr int64_t kReach = int64_t{1} << 30;
  return std::llabs(p) < kReach && std::llabs(dp) < kReach && std::llabs(p + count * dp) < kReach;
}

// The vector forms serving clamped rows under the drawing switches, asked
// once per draw rather than once per row: none in reference drawing.
enum class ClampedForms { None, Sse2, Avx2, Avx512 };
ClampedForms clampedForms() {
#if defined(__SSE2__)
  if (kitReferenceDrawing()) return ClampedForms::None;
  if (!kitAvx2Drawing()) return ClampedForms::Sse2;
  return avx512On ? ClampedForms::Avx512 : ClampedForms::Avx2;
#else
  return ClampedForms::None;
#endif
}

// Samples of a row of an opaque or premultiplied source by the clamped
// vector forms, in whole groups: out holds kSampleRoom samples past n,
// which they may write. False (nothing written) without forms and for
// positions beyond their reach.
bool sampleBilinearClamped(const KitView& s, int64_t u, int64_t v, int64_t du, int64_t dv, int n, uint32_t* out,
                           ClampedForms forms) {
#if defined(__SSE2__)
  const int64_t x = u - kOne / 2, y = v - kOne / 2;
  if (forms == ClampedForms::None || s.width < 2 || s.height < 2 || s.width >= 32768 || s.height >= 32768 ||
      !fitsClampedRow(x, du, n + kSampleRoom) || !fitsClampedRow(y, dv, n + kSampleRoom))
    return false;
  const ClampedRow r{s.base,
                     s.pitch,
                     static_cast<int32_t>(x),
                     static_cast<int32_t>(y),
                     static_cast<int32_t>(du),
                     static_cast<int32_t>(dv),
                     (s.width - 1) << 16,
                     (s.height - 1) << 16};
  int i = 0;
#if defined(__x86_64__)
  if (forms == ClampedForms::Avx512) i = bilinearClampedAvx512(r, n, out);
  else if (forms == ClampedForms::Avx2) i = bilinearClampedAvx2(r, n, out);
#endif
  bilinearClampedSse2(r, i, n, out);
  return true;
#else
  return false;
#endif
}

// The samples of a row's ends, outside its run of samples inside the graph:
// clamped, by the vector forms where they serve (whole groups, so writing
// up to kSampleRoom samples past n).
template <bool Opaque>
void sampleBilinearEnd(const KitView& s, int64_t u, int64_t v, int64_t du, int64_t dv, int n, uint32_t* out) {
  if (n <= 0) return;
  if (Opaque && sampleBilinearClamped(s, u, v, du, dv, n, out, clampedForms())) return;
  sampleBilinear<false, Opaque>(s, u, v, du, dv, n, out);
}

template <bool Opaque>
void sampleBilinearSpan(const KitView& s, int64_t u, int64_t v, int64_t du, int64_t dv, int n, uint32_t* out) {
  int a = 0, b = 0;
  if (!kitReferenceDrawing() && s.width >= 2 && s.height >= 2 && std::llabs(du) < kMaxStep &&
      std::llabs(dv) < kMaxStep) {
    int a2, b2;
    stepsWithin(u - kOne / 2, du, 0, s.width - 2, n, a, b);
    stepsWithin(v - kOne / 2, dv, 0, s.height - 2, n, a2, b2);
    a = std::max(a, a2);
    b = std::min(b, b2);
  }
  if (a >= b) return sampleBilinearEnd<Opaque>(s, u, v, du, dv, n, out);
  // Clamping is needed only before and after the run where all four
  // neighbours lie inside the graph; the first end goes first, as its
  // last group may run into the run.
  sampleBilinearEnd<Opaque>(s, u, v, du, dv, a, out);
  bilinearInside<Opaque>(s, static_cast<uint32_t>(u - kOne / 2 + a * du),
                         static_cast<uint32_t>(v - kOne / 2 + a * dv), static_cast<uint32_t>(du),
                         static_cast<uint32_t>(dv), b - a, out + a);
  sampleBilinearEnd<Opaque>(s, u + b * du, v + b * dv, du, dv, n - b, out + b);
}


// A turned row of an opaque or premultiplied source: every sample through
// the clamped vector forms, which need no run of samples inside the graph
// and no scalar ends. out holds kSampleRoom samples past n. Upright rows
// (interpolated down once per row) and positions beyond the forms' reach
// take sampleBilinearSpan.
void sampleBilinearTurned(const KitView& s, int64_t u, int64_t v, int64_t du, int64_t dv, int n, uint32_t* out,
                          ClampedForms forms) {
  if (dv != 0 && sampleBilinearClamped(s, u, v, du, dv, n, out, forms)) return;
  sampleBilinearSpan<true>(s, u, v, du, dv, n, out);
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
void drawTexturedRow(const KitTexturedDraw& d, int64_t du, int64_t dv, ClampedForms forms, const TexturedRow& r,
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
  kitBlendRow(d.op, d.target, r.x0, r.y, out, r.count);
}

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
  auto drawPending = [&] {
    for (int k = 0; k < pending; ++k) drawTexturedRow(d, du, dv, forms, rows[k], out);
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
