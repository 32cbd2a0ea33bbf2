#pragma once
// The SSE2 bilinear kernels of the row samplers, four samples or fewer at
// a time: the same pixels as the scalar forms (or within the bilinear rule
// of README.md where said).

#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/bilinear_scalar.h"

namespace sampling {
// Internal to each file using them, as they were when one file held them
// all, so the compiler weighs inlining them alike.
namespace {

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

}  // namespace
}  // namespace sampling
