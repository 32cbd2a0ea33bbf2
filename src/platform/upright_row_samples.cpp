// Bilinear samples of upright rows (a map that neither turns nor shears
// them): the two source rows interpolated down once per row, each sample
// only across.

#include <algorithm>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/bilinear_avx2.h"
#include "platform/blend.h"
#include "platform/row_sampling.h"
#include "platform/upright_bilinear.h"

namespace sampling {

namespace {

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
int rowAcrossSse2(const UprightRows& rows, uint32_t& x, uint32_t dx, int n, uint32_t* out) {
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

// The scratch row beside kKitUprightDownSlot for the pairs' alphas (slot
// 0 holds the samples).
constexpr int kBothOpaqueSlot = 5;

}  // namespace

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
  uint32_t* down = kitScratchRow(kKitUprightDownSlot, cols);
  uint32_t* bothOpaque = Opaque ? nullptr : kitScratchRow(kBothOpaqueSlot, cols);
  kitBilinearDown(r0 + c0, r1 + c0, cols, fv, down, bothOpaque);
  int k = 0;
  const UprightRows rows{down, bothOpaque, r0 + c0, pitch, c0, fv};
#if defined(__x86_64__)
  if (kitAvx2Drawing()) k = acrossAvx2(rows, x, dx, n, out);
#endif
#if defined(__SSE2__)
  k += rowAcrossSse2(rows, x, dx, n - k, out + k);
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

template void bilinearUpright<false>(const KitView&, uint32_t, uint32_t, uint32_t, int, uint32_t*);
template void bilinearUpright<true>(const KitView&, uint32_t, uint32_t, uint32_t, int, uint32_t*);

}  // namespace sampling
