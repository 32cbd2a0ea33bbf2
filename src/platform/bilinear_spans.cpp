// Bilinear rows of untiled sources: the run of samples inside the graph
// by the vector kernels, the clamped ends apart.

#include <algorithm>
#include <cstdlib>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/bilinear_avx2.h"
#include "platform/blend.h"
#include "platform/row_sampling.h"

namespace sampling {

namespace {

#if defined(__x86_64__)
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

// Bilinear samples whose four neighbours all lie inside the graph: x, y
// are the already half-pixel-shifted 16.16 coordinates of the first.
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

// The samples of a row's ends, outside its run of samples inside the graph:
// clamped, by the vector forms where they serve (whole groups, so writing
// up to kSampleRoom samples past n).
template <bool Opaque>
void sampleBilinearEnd(const KitView& s, int64_t u, int64_t v, int64_t du, int64_t dv, int n, uint32_t* out) {
  if (n <= 0) return;
  if (Opaque && sampleBilinearClamped(s, u, v, du, dv, n, out, clampedForms())) return;
  sampleBilinear<false, Opaque>(s, u, v, du, dv, n, out);
}

}  // namespace

template <bool Opaque>
void sampleBilinearSpan(const KitView& s, int64_t u, int64_t v, int64_t du, int64_t dv, int n, uint32_t* out) {
  int a = 0, b = 0;
  if (!kitReferenceDrawing() && s.width >= 2 && s.height >= 2 && std::llabs(du) < kMaxStep &&
      std::llabs(dv) < kMaxStep)
    stepsInside(s, u - kOne / 2, v - kOne / 2, du, dv, 2, n, a, b);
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

template void sampleBilinearSpan<false>(const KitView&, int64_t, int64_t, int64_t, int64_t, int, uint32_t*);
template void sampleBilinearSpan<true>(const KitView&, int64_t, int64_t, int64_t, int64_t, int, uint32_t*);

void sampleBilinearTurned(const KitView& s, int64_t u, int64_t v, int64_t du, int64_t dv, int n, uint32_t* out,
                          ClampedForms forms) {
  if (dv != 0 && sampleBilinearClamped(s, u, v, du, dv, n, out, forms)) return;
  sampleBilinearSpan<true>(s, u, v, du, dv, n, out);
}

}  // namespace sampling
