#pragma once
// roundToInt (bilinear_scalar.h) eight lanes at a time, for the forms that
// work out the rows of a draw eight at a time with AVX-512.

#if defined(__x86_64__)
#include <immintrin.h>

// Whether the forms that work out rows eight at a time serve: the
// AVX-512 drawing forms on (kitAvx512Drawing) and the processor has the
// instructions roundedEight takes.
bool kitRowsByEights();

// roundToInt, lane by lane.
__attribute__((target("avx512f,avx512dq"), always_inline)) inline __m512i roundedEight(__m512d x) {
  __m512i t = _mm512_cvttpd_epi64(x);
  const __m512d rest = _mm512_sub_pd(x, _mm512_cvtepi64_pd(t));
  const __m512i one = _mm512_set1_epi64(1);
  t = _mm512_mask_add_epi64(t, _mm512_cmp_pd_mask(rest, _mm512_set1_pd(0.5), _CMP_GE_OS), t, one);
  return _mm512_mask_sub_epi64(t, _mm512_cmp_pd_mask(rest, _mm512_set1_pd(-0.5), _CMP_LE_OS), t, one);
}
#endif
