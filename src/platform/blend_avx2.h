#pragma once
// The opaque-target blend kernels eight pixels at a time in AVX2, for
// blend.cpp only (it includes this inside its own namespace). The maths
// are those of the SSE2 kernels lane for lane, so all forms give the same
// pixels; unpacking and packing stay within 128-bit halves, which keeps the
// pixel order. Spans under a mask stay on SSE2.

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#define KIT_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline

namespace avx2 {

KIT_AVX2_INLINE __m256i mix(__m256i s, __m256i d, __m256i a) {
  return _mm256_srli_epi16(_mm256_add_epi16(_mm256_slli_epi16(d, 8), _mm256_mullo_epi16(_mm256_sub_epi16(s, d), a)),
                           8);
}

KIT_AVX2_INLINE __m256i alphaLanes(__m256i s) {
  return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}

template <int Mode, bool UseAlpha, bool Bright>
KIT_AVX2_INLINE __m256i half(__m256i s, __m256i d, __m256i param, bool scaled, __m256i bright) {
  const __m256i zero = _mm256_setzero_si256();
  __m256i a;
  if constexpr (Mode == 4) {
    a = UseAlpha ? _mm256_andnot_si256(_mm256_cmpeq_epi16(alphaLanes(s), zero), param) : param;
  } else if constexpr (UseAlpha) {
    a = alphaLanes(s);
    a = _mm256_add_epi16(a, _mm256_srli_epi16(a, 7));
    if (scaled) a = _mm256_srli_epi16(_mm256_mullo_epi16(a, param), 8);
  } else {
    a = param;
  }
  if constexpr (Bright) s = _mm256_srli_epi16(_mm256_mullo_epi16(s, bright), 8);
  if constexpr (Mode == 0 || Mode == 1) return mix(s, d, a);
  if constexpr (Mode == 10) return mix(_mm256_xor_si256(s, _mm256_set1_epi16(255)), d, a);
  if constexpr (Mode == 2) return _mm256_add_epi16(d, _mm256_srli_epi16(_mm256_mullo_epi16(s, a), 8));
  if constexpr (Mode == 3) return _mm256_subs_epu16(d, _mm256_srli_epi16(_mm256_mullo_epi16(s, a), 8));
  if constexpr (Mode == 4 || Mode == 11) {
    __m256i s256 = _mm256_add_epi16(s, _mm256_srli_epi16(s, 7));
    return mix(_mm256_srli_epi16(_mm256_mullo_epi16(d, s256), 8), d, a);
  }
  return d;
}

// rows rows of n pixels (a multiple of eight), pitches in pixels.
template <int Mode, bool UseAlpha, bool Bright>
__attribute__((target("avx2"), noinline)) void rect(uint32_t* dst, int dstPitch, const uint32_t* src, int srcPitch,
                                                    int n, int rows, const KitSpanOp& op) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  const __m256i param = _mm256_set1_epi16(static_cast<short>(op.param));
  const bool scaled = op.param != 256;
  const short r = short(op.red), g = short(op.green), b = short(op.blue);
  const __m256i bright = _mm256_set_epi16(256, r, g, b, 256, r, g, b, 256, r, g, b, 256, r, g, b);
  for (int row = 0; row < rows; ++row, dst += dstPitch, src += srcPitch) {
    for (int i = 0; i + 8 <= n; i += 8) {
      __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
      if constexpr ((Mode == 0 || Mode == 1) && !UseAlpha && !Bright) {
        // Drawn opaque at full weight: a copy.
        if (!scaled) {
          _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_or_si256(s, opaque));
          continue;
        }
      }
      if constexpr (UseAlpha) {
        const __m256i alpha = _mm256_and_si256(s, opaque);
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(alpha, zero)) == -1) continue;
        if constexpr ((Mode == 0 || Mode == 1) && !Bright) {
          if (!scaled && _mm256_movemask_epi8(_mm256_cmpeq_epi32(alpha, opaque)) == -1) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), s);
            continue;
          }
        }
      }
      __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
      __m256i lo = half<Mode, UseAlpha, Bright>(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero), param,
                                                scaled, bright);
      __m256i hi = half<Mode, UseAlpha, Bright>(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero), param,
                                                scaled, bright);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_or_si256(_mm256_packus_epi16(lo, hi), opaque));
    }
  }
}

}  // namespace avx2

#undef KIT_AVX2_INLINE
#define KIT_HAVE_AVX2_KERNELS 1
#endif
