#include "platform/upright_bilinear.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "platform/bilinear_scalar.h"
#include "platform/blend.h"
#include "platform/compiler_hints.h"
#include "platform/quiet_intrinsics.h"
#include "platform/rounded_eight.h"
#include "platform/row_sampling.h"

namespace {

using sampling::kMaxStep;
using sampling::kOne;
using sampling::roundToInt;
using sampling::lerp;
// Samples handed to the blend kernels at once, some rows of them: about
// 32 KB, so they are still in the nearest cache when blended.
constexpr int kBlockPixels = 8192;

// Scratch rows: the samples and the down row as kitTexturedRows keeps
// them (it hands upright draws here first), and the plan across.
constexpr int kSampleSlot = 0;
constexpr int kPlanSlot = 6;


// The samples across a row. Each reads the down row at its left column
// and the next, weighted as the scalar lerp; a sample at or past the
// graph's edge reads its edge column at weight 0, which is that column to
// the bit, as clamping both neighbours to it gives. The samples are padded
// to whole groups of eight by repeating the last. Columns run in one
// direction (a mirrored draw steps down), so each group's columns lie
// between its ends. With the AVX-512 forms the samples are padded to
// whole groups of sixteen instead, and where every such group reads
// sixteen columns from its base those are the windows.
struct AcrossPlan {
  int count = 0, padded = 0;
  int c0 = 0, cols = 0;  // the source columns the down row holds
  int inside = 0;        // samples with both columns inside the graph
  // 16: every group of sixteen reads sixteen columns from its base (and
  // the next sixteen for the right neighbours); 32: every group of
  // sixteen reads 32 so (shrunk up to two to one); 8: every group of
  // eight reads eight so; 4: every half group does so from its own base;
  // 0: none, so each sample fetches its pair.
  int window = 0;
  int32_t* col = nullptr;      // left column, counted from c0
  int32_t* rel = nullptr;      // left column, counted from its base
  int32_t* base = nullptr;     // per group or half group, from c0
  uint32_t* weight = nullptr;  // the weight in both 16-bit halves
};

// Plans count samples from the 16.16 position u (the pixel centre's),
// du apart, across a graph width pixels wide; sixteens: in groups of
// sixteen (windows of 16 or 32 columns) where they fit.
void planAcross(int width, int64_t u, int64_t du, int count, bool sixteens, AcrossPlan& plan) {
  plan.count = count;
  plan.padded = sixteens ? (count + 15) & ~15 : (count + 7) & ~7;
  const int padded = plan.padded;
  uint32_t* store = kitScratchRow(kPlanSlot, padded * 3 + padded / 4 + 8);
  plan.col = reinterpret_cast<int32_t*>(store);
  plan.rel = plan.col + padded;
  plan.weight = reinterpret_cast<uint32_t*>(plan.rel + padded);
  plan.base = reinterpret_cast<int32_t*>(plan.weight + padded);
  int64_t p = u - kOne / 2;
  int lowest = INT_MAX, highest = 0;
  plan.inside = 0;
  for (int i = 0; i < count; ++i, p += du) {
    const int64_t left = p >> 16;
    int c;
    uint32_t f = 0;
    if (left < 0) {
      c = 0;
    } else if (left >= width - 1) {
      c = width - 1;
    } else {
      c = static_cast<int>(left);
      f = static_cast<uint32_t>((p >> 8) & 255);
      ++plan.inside;
    }
    plan.col[i] = c;
    plan.weight[i] = f | (f << 16);
    lowest = std::min(lowest, c);
    highest = std::max(highest, c);
  }
  for (int i = count; i < padded; ++i) {
    plan.col[i] = plan.col[count - 1];
    plan.weight[i] = plan.weight[count - 1];
  }
  plan.c0 = lowest;
  plan.cols = std::min(highest + 1, width - 1) - lowest + 1;
  bool eights = true, fours = true, within16 = sixteens, within32 = sixteens;
  for (int i = 0; i < padded; i += 8) {
    int32_t* c = plan.col + i;
    for (int k = 0; k < 8; ++k) c[k] -= lowest;
    eights = eights && std::abs(c[7] - c[0]) <= 7;
    fours = fours && std::abs(c[3] - c[0]) <= 7 && std::abs(c[7] - c[4]) <= 7;
    if (i % 16 == 8) {
      within16 = within16 && std::abs(c[7] - c[-8]) <= 15;
      within32 = within32 && std::abs(c[7] - c[-8]) <= 30;
    }
  }
  plan.window = within16 ? 16 : within32 ? 32 : eights ? 8 : fours ? 4 : 0;
  if (plan.window == 0) return;
  // Windows of 32 columns still go by groups of sixteen samples.
  const int per = std::min(plan.window, 16);
  for (int i = 0; i < padded; i += per) {
    const int32_t from = std::min(plan.col[i], plan.col[i + per - 1]);
    plan.base[i / per] = from;
    for (int k = 0; k < per; ++k) plan.rel[i + k] = plan.col[i + k] - from;
  }
}

#if defined(__x86_64__) || defined(__i386__)
#define KIT_AVX2 __attribute__((target("avx2")))
#define KIT_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline

// a..b by f/256 for eight pixels, f in both 16-bit halves of each pixel's
// word: blue and red in the low bytes of the halves, green and alpha in
// the high bytes, each pair in lanes wide enough for its products. The
// 16-bit sums wrap on the way yet land on the exact 0..65280 of the
// scalar lerp's.
KIT_AVX2_INLINE __m256i lerpEight(__m256i a, __m256i b, __m256i f) {
  const __m256i evenBytes = _mm256_set1_epi32(0x00FF00FF), oddBytes = _mm256_set1_epi32(static_cast<int>(0xFF00FF00u));
  const __m256i evenStep = _mm256_sub_epi16(_mm256_and_si256(b, evenBytes), _mm256_and_si256(a, evenBytes));
  const __m256i oddStep = _mm256_sub_epi16(_mm256_srli_epi16(b, 8), _mm256_srli_epi16(a, 8));
  const __m256i even = _mm256_srli_epi16(_mm256_add_epi16(_mm256_slli_epi16(a, 8), _mm256_mullo_epi16(evenStep, f)), 8);
  const __m256i odd = _mm256_and_si256(_mm256_add_epi16(_mm256_and_si256(a, oddBytes), _mm256_mullo_epi16(oddStep, f)),
                                       oddBytes);
  return _mm256_or_si256(even, odd);
}

KIT_AVX2_INLINE __m256i load8(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }

KIT_AVX2 int downAvx2(const uint32_t* r0, const uint32_t* r1, int cols, uint32_t fv, uint32_t* down,
                      uint32_t* bothOpaque) {
  const __m256i f = _mm256_set1_epi32(static_cast<int>(fv | (fv << 16)));
  int i = 0;
  for (; i + 8 <= cols; i += 8) {
    const __m256i a = load8(r0 + i), b = load8(r1 + i);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(down + i), lerpEight(a, b, f));
    if (bothOpaque) _mm256_storeu_si256(reinterpret_cast<__m256i*>(bothOpaque + i), _mm256_and_si256(a, b));
  }
  return i;
}

// All the planned samples (whole groups of eight). The windowed forms
// pick each sample's pair out of two loads of eight columns by a permute,
// sparing the eight separate fetches.
KIT_AVX2 void acrossAvx2(const AcrossPlan& plan, const uint32_t* down, uint32_t* out) {
  const int padded = plan.padded;
  const int32_t *base = plan.base, *rel = plan.rel, *col = plan.col;
  const uint32_t* weight = plan.weight;
  if (plan.window == 8) {
    for (int i = 0; i < padded; i += 8) {
      const uint32_t* at = down + base[i / 8];
      const __m256i idx = load8(rel + i);
      const __m256i left = _mm256_permutevar8x32_epi32(load8(at), idx);
      const __m256i right = _mm256_permutevar8x32_epi32(load8(at + 1), idx);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), lerpEight(left, right, load8(weight + i)));
    }
  } else if (plan.window == 4) {
    for (int i = 0; i < padded; i += 8) {
      const uint32_t* low = down + base[i / 4];
      const uint32_t* high = down + base[i / 4 + 1];
      const __m256i idx = load8(rel + i);
      auto pick = [&](int offset) KIT_AVX2 {
        return _mm256_blend_epi32(_mm256_permutevar8x32_epi32(load8(low + offset), idx),
                                  _mm256_permutevar8x32_epi32(load8(high + offset), idx), 0xF0);
      };
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), lerpEight(pick(0), pick(1), load8(weight + i)));
    }
  } else {
    for (int i = 0; i < padded; i += 8) {
      const int32_t* c = col + i;
      auto pairs = [&](int k) KIT_AVX2 {  // left and right of samples k and k + 1
        return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(down + c[k])),
                                  _mm_loadl_epi64(reinterpret_cast<const __m128i*>(down + c[k + 1])));
      };
      const __m256 a = _mm256_castsi256_ps(_mm256_setr_m128i(pairs(0), pairs(4)));
      const __m256 b = _mm256_castsi256_ps(_mm256_setr_m128i(pairs(2), pairs(6)));
      const __m256i left = _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
      const __m256i right = _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), lerpEight(left, right, load8(weight + i)));
    }
  }
}

#undef KIT_AVX2
#undef KIT_AVX2_INLINE
#endif

#if defined(__x86_64__)
#define KIT_AVX512 __attribute__((target("avx512f,avx512bw")))
#define KIT_AVX512_INLINE __attribute__((target("avx512f,avx512bw"), always_inline)) inline
KIT_QUIET_INTRINSICS_BEGIN

// lerpEight sixteen pixels at a time.
KIT_AVX512_INLINE __m512i lerpSixteen(__m512i a, __m512i b, __m512i f) {
  const __m512i evenBytes = _mm512_set1_epi32(0x00FF00FF), oddBytes = _mm512_set1_epi32(static_cast<int>(0xFF00FF00u));
  const __m512i evenStep = _mm512_sub_epi16(_mm512_and_si512(b, evenBytes), _mm512_and_si512(a, evenBytes));
  const __m512i oddStep = _mm512_sub_epi16(_mm512_srli_epi16(b, 8), _mm512_srli_epi16(a, 8));
  const __m512i even =
      _mm512_srli_epi16(_mm512_add_epi16(_mm512_slli_epi16(a, 8), _mm512_mullo_epi16(evenStep, f)), 8);
  const __m512i odd =
      _mm512_and_si512(_mm512_add_epi16(_mm512_and_si512(a, oddBytes), _mm512_mullo_epi16(oddStep, f)), oddBytes);
  return _mm512_or_si512(even, odd);
}

KIT_AVX512_INLINE __m512i load16(const void* p) { return _mm512_loadu_si512(p); }

// The whole row: its last few columns under a mask, so a row costs one
// call with no narrower forms after it.
KIT_AVX512 void downAvx512(const uint32_t* r0, const uint32_t* r1, int cols, uint32_t fv, uint32_t* down,
                           uint32_t* bothOpaque) {
  const __m512i f = _mm512_set1_epi32(static_cast<int>(fv | (fv << 16)));
  int i = 0;
  for (; i + 16 <= cols; i += 16) {
    const __m512i a = load16(r0 + i), b = load16(r1 + i);
    _mm512_storeu_si512(down + i, lerpSixteen(a, b, f));
    if (bothOpaque) _mm512_storeu_si512(bothOpaque + i, _mm512_and_si512(a, b));
  }
  if (i == cols) return;
  const __mmask16 live = static_cast<__mmask16>((1u << (cols - i)) - 1);
  const __m512i a = _mm512_maskz_loadu_epi32(live, r0 + i), b = _mm512_maskz_loadu_epi32(live, r1 + i);
  _mm512_mask_storeu_epi32(down + i, live, lerpSixteen(a, b, f));
  if (bothOpaque) _mm512_mask_storeu_epi32(bothOpaque + i, live, _mm512_and_si512(a, b));
}

// The samples of a plan windowed by sixteens: each sample's pair picked
// out of two loads of sixteen columns. The plan's fields are read once:
// for all the compiler knows the stores to out could change them, and it
// would load them again every group.
KIT_AVX512 void acrossAvx512(const AcrossPlan& plan, const uint32_t* down, uint32_t* out) {
  const int padded = plan.padded;
  const int32_t *base = plan.base, *rel = plan.rel;
  const uint32_t* weight = plan.weight;
  for (int i = 0; i < padded; i += 16) {
    const uint32_t* at = down + base[i / 16];
    const __m512i idx = load16(rel + i);
    const __m512i left = _mm512_permutexvar_epi32(idx, load16(at));
    const __m512i right = _mm512_permutexvar_epi32(idx, load16(at + 1));
    _mm512_storeu_si512(out + i, lerpSixteen(left, right, load16(weight + i)));
  }
}

// The same from windows of 32 columns, two loads each.
KIT_AVX512 void acrossWideAvx512(const AcrossPlan& plan, const uint32_t* down, uint32_t* out) {
  const int padded = plan.padded;
  const int32_t *base = plan.base, *rel = plan.rel;
  const uint32_t* weight = plan.weight;
  for (int i = 0; i < padded; i += 16) {
    const uint32_t* at = down + base[i / 16];
    const __m512i idx = load16(rel + i);
    const __m512i left = _mm512_permutex2var_epi32(load16(at), idx, load16(at + 16));
    const __m512i right = _mm512_permutex2var_epi32(load16(at + 1), idx, load16(at + 17));
    _mm512_storeu_si512(out + i, lerpSixteen(left, right, load16(weight + i)));
  }
}

KIT_QUIET_INTRINSICS_END
#undef KIT_AVX512
#undef KIT_AVX512_INLINE
#endif

#if defined(__SSE2__)
// lerpEight four pixels at a time.
inline __m128i lerpFour(__m128i a, __m128i b, __m128i f) {
  const __m128i evenBytes = _mm_set1_epi32(0x00FF00FF), oddBytes = _mm_set1_epi32(static_cast<int>(0xFF00FF00u));
  const __m128i evenStep = _mm_sub_epi16(_mm_and_si128(b, evenBytes), _mm_and_si128(a, evenBytes));
  const __m128i oddStep = _mm_sub_epi16(_mm_srli_epi16(b, 8), _mm_srli_epi16(a, 8));
  const __m128i even = _mm_srli_epi16(_mm_add_epi16(_mm_slli_epi16(a, 8), _mm_mullo_epi16(evenStep, f)), 8);
  const __m128i odd = _mm_and_si128(_mm_add_epi16(_mm_and_si128(a, oddBytes), _mm_mullo_epi16(oddStep, f)), oddBytes);
  return _mm_or_si128(even, odd);
}

inline __m128i load4(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }

int downSse2(const uint32_t* r0, const uint32_t* r1, int cols, uint32_t fv, uint32_t* down, uint32_t* bothOpaque) {
  const __m128i f = _mm_set1_epi32(static_cast<int>(fv | (fv << 16)));
  int i = 0;
  for (; i + 4 <= cols; i += 4) {
    const __m128i a = load4(r0 + i), b = load4(r1 + i);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(down + i), lerpFour(a, b, f));
    if (bothOpaque) _mm_storeu_si128(reinterpret_cast<__m128i*>(bothOpaque + i), _mm_and_si128(a, b));
  }
  return i;
}

void acrossSse2(const AcrossPlan& plan, const uint32_t* down, uint32_t* out) {
  for (int i = 0; i < plan.padded; i += 4) {
    const int32_t* c = plan.col + i;
    auto pairs = [&](int k) {  // left and right of samples k and k + 1
      return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(down + c[k])),
                                _mm_loadl_epi64(reinterpret_cast<const __m128i*>(down + c[k + 1])));
    };
    const __m128 a = _mm_castsi128_ps(pairs(0)), b = _mm_castsi128_ps(pairs(2));
    const __m128i left = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
    const __m128i right = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), lerpFour(left, right, load4(plan.weight + i)));
  }
}
#endif

void across(const AcrossPlan& plan, const uint32_t* down, uint32_t* out) {
#if defined(__x86_64__)
  // Planned by sixteens only while the AVX-512 forms are on.
  if (plan.window == 16) return acrossAvx512(plan, down, out);
  if (plan.window == 32) return acrossWideAvx512(plan, down, out);
#endif
#if defined(__x86_64__) || defined(__i386__)
  if (kitAvx2Drawing()) return acrossAvx2(plan, down, out);
#endif
#if defined(__SSE2__)
  return acrossSse2(plan, down, out);
#else
  for (int i = 0; i < plan.padded; ++i) {
    const uint32_t* c = down + plan.col[i];
    out[i] = lerp(c[0], c[1], plan.weight[i] & 255u);
  }
#endif
}

// Draws that keep every row's span and source columns: an upright
// rectangle (each edge level or plumb, so every row crosses the same two
// plumb edges at the very same x), a map that neither turns nor shears,
// bilinear sampling of pixels taken as they are, no tiling, and steps
// the rows can take without overflowing.
bool isUpright(const KitTexturedDraw& d) {
  if (d.sampling != KitSampling::Bilinear || d.tile || d.useAlpha || d.n != 4 || kitReferenceDrawing()) return false;
  if (!(d.map.uy == 0 && d.map.vx == 0)) return false;
  for (int i = 0; i < 4; ++i) {
    const KitPoint& a = d.pts[i];
    const KitPoint& b = d.pts[(i + 1) % 4];
    if (!(a.x == b.x || a.y == b.y)) return false;
  }
  return true;
}

// A target row's two source rows and weight down.
struct DownRow {
  const uint32_t* r0;  // null for a row skipped
  const uint32_t* r1;
  uint32_t fv;
};

// Target rows y to y + n - 1 (n at most eight), their first pixel centre
// at xc: each row's two source rows, clamped to the graph's, and its weight
// down, or no rows where the row lies too far outside any sane image.
void downRowsOneByOne(const KitAffine& m, const KitView& s, int c0, double xc, int y, int n, DownRow* at) {
  for (int k = 0; k < n; ++k) {
    const double vf = m.vx * xc + m.vy * (y + k + 0.5) + m.v0;
    // Far outside any sane image: the row is skipped.
    if (!(std::fabs(vf) < 1e12)) {
      at[k].r0 = nullptr;
      continue;
    }
    // |vf| < 1e12 keeps vf * kOne well inside roundToInt's reach.
    const int64_t v = roundToInt(vf * kOne) - kOne / 2;
    const int64_t top = v >> 16;
    // Past the top or bottom both rows clamp to the edge row.
    const int64_t r0 = std::clamp<int64_t>(top, 0, s.height - 1), r1 = std::clamp<int64_t>(top + 1, 0, s.height - 1);
    at[k] = {s.base + r0 * s.pitch + c0, s.base + r1 * s.pitch + c0, static_cast<uint32_t>((v >> 8) & 255)};
  }
}

#if defined(__x86_64__)
KIT_QUIET_INTRINSICS_BEGIN
// downRowsOneByOne eight rows at a time, operation for operation (the
// compiler may not fuse a multiply and an add here), so the very same rows:
// worked out one by one, they took a scaled picture 1.02 to 1.04 times as
// long.
KIT_SEPARATE_ROUNDING_BEGIN
__attribute__((target("avx512f,avx512dq"))) void downRowsEight(
    const KitAffine& m, const KitView& s, int c0, double xc, int y, int n, DownRow* at) {
  const __m512d yc = _mm512_add_pd(
      _mm512_cvtepi32_pd(_mm256_add_epi32(_mm256_set1_epi32(y), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7))),
      _mm512_set1_pd(0.5));
  const __m512d vf = _mm512_add_pd(
      _mm512_add_pd(_mm512_set1_pd(m.vx * xc), _mm512_mul_pd(_mm512_set1_pd(m.vy), yc)), _mm512_set1_pd(m.v0));
  const __mmask8 live = _mm512_cmp_pd_mask(_mm512_abs_pd(vf), _mm512_set1_pd(1e12), _CMP_LT_OS);
  const __m512i v = _mm512_sub_epi64(roundedEight(_mm512_mul_pd(vf, _mm512_set1_pd(static_cast<double>(kOne)))),
                                     _mm512_set1_epi64(kOne / 2));
  const __m512i top = _mm512_srai_epi64(v, 16);
  const __m512i zero = _mm512_setzero_si512(), last = _mm512_set1_epi64(s.height - 1);
  alignas(64) int64_t r0[8], r1[8], fv[8];
  _mm512_store_si512(r0, _mm512_min_epi64(_mm512_max_epi64(top, zero), last));
  _mm512_store_si512(r1, _mm512_min_epi64(_mm512_max_epi64(_mm512_add_epi64(top, _mm512_set1_epi64(1)), zero), last));
  _mm512_store_si512(fv, _mm512_and_si512(_mm512_srli_epi64(v, 8), _mm512_set1_epi64(255)));
  for (int k = 0; k < n; ++k)
    at[k] = live >> k & 1 ? DownRow{s.base + r0[k] * s.pitch + c0, s.base + r1[k] * s.pitch + c0,
                                    static_cast<uint32_t>(fv[k])}
                          : DownRow{nullptr, nullptr, 0};
}
KIT_SEPARATE_ROUNDING_END
KIT_QUIET_INTRINSICS_END
#endif

}  // namespace

void kitBilinearDown(const uint32_t* r0, const uint32_t* r1, int cols, uint32_t fv, uint32_t* down,
                     uint32_t* bothOpaque) {
  int i = 0;
#if defined(__x86_64__)
  if (kitAvx512Drawing()) return downAvx512(r0, r1, cols, fv, down, bothOpaque);
#endif
#if defined(__x86_64__) || defined(__i386__)
  if (kitAvx2Drawing())
    i += downAvx2(r0 + i, r1 + i, cols - i, fv, down + i, bothOpaque ? bothOpaque + i : nullptr);
#endif
#if defined(__SSE2__)
  i += downSse2(r0 + i, r1 + i, cols - i, fv, down + i, bothOpaque ? bothOpaque + i : nullptr);
#endif
  for (; i < cols; ++i) {
    down[i] = lerp(r0[i], r1[i], fv);
    if (bothOpaque) bothOpaque[i] = r0[i] & r1[i];
  }
}

bool kitUprightBilinearRows(const KitTexturedDraw& d, int from, int to) {
  if (!isUpright(d)) return false;
  const int yFrom = std::max(from, d.y0), yTo = std::min(to, d.y1);
  if (yFrom >= yTo) return true;
  // The span every row has, as the scan finds it.
  KitPolygonEdges edges;
  kitPolygonEdgesOf(d.pts, d.n, edges);
  double xl, xr;
  if (!kitPolygonSpan(edges, yFrom + 0.5, xl, xr)) return true;
  const double xs = std::max(std::ceil(xl - 0.5), 0.0), xe = std::min(std::ceil(xr - 0.5), double(d.target.width));
  if (xs >= xe) return true;
  const int x0 = static_cast<int>(xs), count = static_cast<int>(xe) - x0;
  const KitAffine& m = d.map;
  const KitView& s = d.source;
  // Positions as each row of kitTexturedRows takes them.
  const double xc = x0 + 0.5;
  const double uf = m.ux * xc + m.uy * (yFrom + 0.5) + m.u0;
  const int64_t du = std::llround(m.ux * kOne);
  if (!(std::fabs(uf) < 1e12) || std::llabs(du) >= kMaxStep) return false;
  AcrossPlan plan;
  planAcross(s.width, std::llround(uf * kOne), du, count, kitAvx512Drawing(), plan);
  // Runs inside the graph shorter than eight samples go through the
  // per-row form (across, then down), which this would not match.
  if (count < 8 || (plan.inside > 0 && plan.inside < 8)) return false;

  // Room for the windows' loads past the last column.
  uint32_t* down = kitScratchRow(kKitUprightDownSlot, plan.cols + 32);
  const int blockRows = std::max(1, kBlockPixels / plan.padded);
  uint32_t* block = kitScratchRow(kSampleSlot, blockRows * plan.padded);
  int first = yFrom, rows = 0;  // the block's rows so far
  auto blend = [&] {
    if (rows > 0) kitBlendRect(d.op, d.target, x0, first, block, plan.padded, count, rows);
    rows = 0;
  };
  // Each row's two source rows and weight are worked out a chunk of rows
  // ahead: worked out as each row came, their chain of roundings and
  // conversions waited on the row before's sampling, and a scaled picture
  // took 1.08 times as long.
  constexpr int kChunk = 32;
#if defined(__x86_64__)
  const bool eights = kitRowsByEights();
#endif
  for (int chunk = yFrom; chunk < yTo; chunk += kChunk) {
    const int n = std::min(kChunk, yTo - chunk);
    DownRow at[kChunk];
    for (int k = 0; k < n; k += 8) {
#if defined(__x86_64__)
      if (eights) {
        downRowsEight(m, s, plan.c0, xc, chunk + k, std::min(8, n - k), at + k);
        continue;
      }
#endif
      downRowsOneByOne(m, s, plan.c0, xc, chunk + k, std::min(8, n - k), at + k);
    }
    for (int k = 0; k < n; ++k) {
      const int y = chunk + k;
      if (!at[k].r0) {
        blend();
        continue;
      }
      kitBilinearDown(at[k].r0, at[k].r1, plan.cols, at[k].fv, down, nullptr);
      if (rows == 0) first = y;
      across(plan, down, block + static_cast<size_t>(rows) * plan.padded);
      // The target row is blended only once the block is full; asked for
      // now, it arrives while the next rows are sampled.
      const uint32_t* line = d.target.row(y) + x0;
      for (int i = 0; i < count; i += 16) __builtin_prefetch(line + i, 1);
      __builtin_prefetch(line + count - 1, 1);
      if (++rows == blockRows) blend();
    }
  }
  blend();
  return true;
}
