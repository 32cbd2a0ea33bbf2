#pragma once
// The AVX2 bilinear kernels of the row samplers, eight samples at a time,
// lane by lane the maths of the SSE2 kernels. Each carries its own target,
// so the files using it need no AVX2 switch of their own.

#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/bilinear_sse2.h"

namespace sampling {
// Internal to each file using them, as they were when one file held them
// all, so the compiler weighs inlining them alike.
namespace {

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
__attribute__((target("avx2"), always_inline)) inline __m256i pairsSplitAt(const uint32_t* base, uint32_t a, uint32_t b,
                                                                            uint32_t c, uint32_t d) {
  auto pair = [base](uint32_t i) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(base + i)); };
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
#endif

}  // namespace
}  // namespace sampling
