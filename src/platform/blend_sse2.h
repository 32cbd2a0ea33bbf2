#pragma once
// The opaque-target blend kernels four pixels at a time in SSE2, for
// blend.cpp only (it includes this inside its own namespace). Each step is
// the scalar maths in the same order, so results match it bit for bit:
// (d << 8) + (s - d) a wraps in 16 bits yet lands on the exact 0..65280 of
// s a + d (256 - a).
//
// No unpacking: a pixel's blue and red sit in the low bytes of its two
// 16-bit halves and its green and alpha in the high bytes, so masking the
// word keeps one pair and a 16-bit shift the other, each already in lanes
// wide enough for the products. The weight goes into both halves of the
// word, and the results are masked back into their bytes. The AVX2 kernels
// (blend_avx2.h) do the same eight pixels at a time.

#if defined(__SSE2__)
#include <emmintrin.h>

namespace sse {

// What the kernels of one draw keep in registers.
struct Consts {
  __m128i evenBytes, oddBytes, opaque;
  __m128i param;      // the blend parameter (0..256) in every 16-bit lane
  __m128i paramHigh;  // the same shifted up a byte, when below 256
  __m128i brightEven, brightOdd;  // brightness for blue, red and for green (alpha kept)
  __m128i ceilBias, by255, full;  // 254, 0x8081 and 256 in every 16-bit lane
  __m128i byte, half, partialBias;  // 255, 128 and partialAlphaBias in every 16-bit lane
  bool scaled;
};

// One of the operation's prepared lanes (KitSpanLanes).
inline __m128i lane(const void* field) { return _mm_load_si128(static_cast<const __m128i*>(field)); }

inline Consts constsOf(const KitSpanOp& op) {
  Consts k;
  k.evenBytes = lane(op.lanes.evenBytes);
  k.oddBytes = lane(op.lanes.oddBytes);
  k.opaque = lane(op.lanes.opaque);
  k.param = lane(op.lanes.param);
  k.paramHigh = lane(op.lanes.paramHigh);
  k.brightEven = lane(op.lanes.brightEven);
  k.brightOdd = lane(op.lanes.brightOdd);
  k.ceilBias = _mm_set1_epi16(254);
  k.by255 = _mm_set1_epi16(static_cast<short>(0x8081));
  k.full = _mm_set1_epi16(256);
  k.byte = _mm_set1_epi16(255);
  k.half = _mm_set1_epi16(128);
  k.partialBias = lane(op.lanes.partialBias);
  k.scaled = op.param != 256;
  return k;
}

// (a * b) >> 8 for a, b in 0..256, where the product may reach 65536.
inline __m128i mul256(__m128i a, __m128i b) {
  return _mm_or_si128(_mm_srli_epi16(_mm_mullo_epi16(a, b), 8), _mm_slli_epi16(_mm_mulhi_epu16(a, b), 8));
}

// What the mask screen lets through of four pixels (0..256), in both
// halves of each pixel's word.
inline __m128i maskPairs(const uint8_t* mask) {
  uint32_t m4;
  __builtin_memcpy(&m4, mask, 4);
  __m128i m = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(m4)), _mm_setzero_si128());
  m = _mm_sub_epi16(_mm_set1_epi16(255), _mm_unpacklo_epi16(m, m));
  return _mm_add_epi16(m, _mm_srli_epi16(m, 7));
}

// Each pixel's alpha in both halves of its word.
inline __m128i alphaPairs(__m128i s) {
  const __m128i a = _mm_srli_epi32(s, 24);
  return _mm_or_si128(a, _mm_slli_epi32(a, 16));
}

// The weight of each pixel in both halves of its word.
template <int Mode, bool UseAlpha, bool Mask>
inline __m128i weightPairs(__m128i s, const Consts& k, const uint8_t* mask) {
  __m128i a;
  if constexpr (Mode == 4) {
    a = k.param;
    if constexpr (UseAlpha)
      a = _mm_andnot_si128(_mm_cmpeq_epi32(_mm_and_si128(s, k.opaque), _mm_setzero_si128()), a);
  } else if constexpr (UseAlpha) {
    a = alphaPairs(s);
    a = _mm_add_epi16(a, _mm_srli_epi16(a, 7));
    // (a p) >> 8 as the high half of a times p << 8 (p < 256 when scaled).
    if (k.scaled) a = _mm_mulhi_epu16(a, k.paramHigh);
  } else {
    a = k.param;
  }
  if constexpr (Mask) a = mul256(a, maskPairs(mask));
  return a;
}

inline __m128i mixScaled(__m128i s, __m128i d, __m128i dShifted, __m128i a) {
  return _mm_add_epi16(dShifted, _mm_mullo_epi16(_mm_sub_epi16(s, d), a));
}

// Four source pixels over four opaque target pixels, weighted by a.
template <int Mode, bool Bright>
inline __m128i blendFour(__m128i s, __m128i d, __m128i a, const Consts& k) {
  __m128i sEven = _mm_and_si128(s, k.evenBytes), sOdd = _mm_srli_epi16(s, 8);
  if constexpr (Bright) {
    sEven = _mm_srli_epi16(_mm_mullo_epi16(sEven, k.brightEven), 8);
    sOdd = _mm_srli_epi16(_mm_mullo_epi16(sOdd, k.brightOdd), 8);
  }
  if constexpr (Mode == 10) {
    sEven = _mm_xor_si128(sEven, k.evenBytes);
    sOdd = _mm_xor_si128(sOdd, k.evenBytes);
  }
  const __m128i dEven = _mm_and_si128(d, k.evenBytes), dOdd = _mm_srli_epi16(d, 8);
  if constexpr (Mode == 2 || Mode == 3) {
    // (s a) >> 8 stays within a byte, so the saturating byte forms give
    // min(255, d + t) and max(0, d - t) per channel.
    const __m128i t = _mm_or_si128(_mm_srli_epi16(_mm_mullo_epi16(sEven, a), 8),
                                   _mm_and_si128(_mm_mullo_epi16(sOdd, a), k.oddBytes));
    return Mode == 2 ? _mm_adds_epu8(d, t) : _mm_subs_epu8(d, t);
  }
  if constexpr (Mode == 4 || Mode == 11) {
    // The target times the source (0..256) first, then mixed in.
    sEven = _mm_srli_epi16(_mm_mullo_epi16(dEven, _mm_add_epi16(sEven, _mm_srli_epi16(sEven, 7))), 8);
    sOdd = _mm_srli_epi16(_mm_mullo_epi16(dOdd, _mm_add_epi16(sOdd, _mm_srli_epi16(sOdd, 7))), 8);
  }
  const __m128i even = _mm_srli_epi16(mixScaled(sEven, dEven, _mm_slli_epi16(d, 8), a), 8);
  const __m128i odd = _mm_and_si128(mixScaled(sOdd, dOdd, _mm_and_si128(d, k.oddBytes), a), k.oddBytes);
  return _mm_or_si128(even, odd);
}

// Returns how many pixels it handled (whole fours); the caller finishes
// the rest.
template <int Mode, bool UseAlpha, bool Bright, bool Mask>
__attribute__((always_inline)) inline int span(uint32_t* dst, const uint32_t* src, int n, const uint8_t* mask,
                                               const KitSpanOp& op) {
  const Consts k = constsOf(op);
  const bool copies = (Mode == 0 || Mode == 1) && !Bright && !Mask && !k.scaled;
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    __m128i* out = reinterpret_cast<__m128i*>(dst + i);
    const __m128i alpha = _mm_and_si128(s, k.opaque);
    if constexpr (UseAlpha) {
      // Four fully transparent pixels change nothing in any mode.
      if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, _mm_setzero_si128())) == 0xFFFF) continue;
      // Four opaque pixels at full weight are copied as they are.
      if (copies && _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, k.opaque)) == 0xFFFF) {
        _mm_storeu_si128(out, s);
        continue;
      }
    } else if (copies) {
      _mm_storeu_si128(out, _mm_or_si128(s, k.opaque));
      continue;
    }
    const __m128i a = weightPairs<Mode, UseAlpha, Mask>(s, k, Mask ? mask + i : nullptr);
    _mm_storeu_si128(out, _mm_or_si128(blendFour<Mode, Bright>(s, _mm_loadu_si128(out), a, k), k.opaque));
  }
  return i;
}

// Four premultiplied source pixels over four opaque target pixels: the
// target keeps (256 - a) of itself and the source adds its colour times
// the parameter, as blend.cpp's premultipliedOver does.
template <int Mode, bool Bright>
inline __m128i premultipliedFour(__m128i s, __m128i d, const Consts& k) {
  const __m128i alpha = alphaPairs(s);
  __m128i cEven = _mm_and_si128(s, k.evenBytes), cOdd = _mm_srli_epi16(s, 8);
  if constexpr (Bright) {
    cEven = _mm_srli_epi16(_mm_mullo_epi16(cEven, k.brightEven), 8);
    cOdd = _mm_srli_epi16(_mm_mullo_epi16(cOdd, k.brightOdd), 8);
  }
  if constexpr (Mode == 10) {
    // 255 - c premultiplied is alpha - c.
    cEven = _mm_sub_epi16(alpha, cEven);
    cOdd = _mm_sub_epi16(alpha, cOdd);
  }
  const __m128i dEven = _mm_and_si128(d, k.evenBytes), dOdd = _mm_srli_epi16(d, 8);
  // Partly transparent samples round (see premultipliedOver).
  const __m128i opaque = _mm_cmpeq_epi16(alpha, k.byte);
  if constexpr (Mode == 11) {
    const __m128i round = _mm_andnot_si128(opaque, k.half);
    cEven = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(dEven, _mm_add_epi16(cEven, _mm_srli_epi16(cEven, 7))), round), 8);
    cOdd = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(dOdd, _mm_add_epi16(cOdd, _mm_srli_epi16(cOdd, 7))), round), 8);
  }
  // c p and d (256 - a) stay within 16 bits (blend.cpp), so the sums too.
  const __m128i cEvenP = _mm_mullo_epi16(cEven, k.param), cOddP = _mm_mullo_epi16(cOdd, k.param);
  if constexpr (Mode == 2 || Mode == 3) {
    const __m128i t = _mm_or_si128(_mm_srli_epi16(cEvenP, 8), _mm_and_si128(cOddP, k.oddBytes));
    return Mode == 2 ? _mm_adds_epu8(d, t) : _mm_subs_epu8(d, t);
  }
  // a = (alpha p + 254) / 255, the quotient as the high half of a product.
  const __m128i a =
      _mm_srli_epi16(_mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(alpha, k.param), k.ceilBias), k.by255), 7);
  const __m128i keep = _mm_sub_epi16(k.full, a);
  const __m128i bias = _mm_andnot_si128(opaque, k.partialBias);
  const __m128i even = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(dEven, keep), cEvenP), bias), 8);
  const __m128i odd =
      _mm_and_si128(_mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(dOdd, keep), cOddP), bias), k.oddBytes);
  return _mm_or_si128(even, odd);
}

// Premultiplied source pixels in whole fours; returns how many it handled.
template <int Mode, bool Bright>
inline int premultipliedSpan(uint32_t* dst, const uint32_t* src, int n, const KitSpanOp& op) {
  const Consts k = constsOf(op);
  const bool copies = (Mode == 0 || Mode == 1) && !Bright && !k.scaled;
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    __m128i* out = reinterpret_cast<__m128i*>(dst + i);
    const __m128i alpha = _mm_and_si128(s, k.opaque);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, _mm_setzero_si128())) == 0xFFFF) continue;
    if (copies && _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, k.opaque)) == 0xFFFF) {
      _mm_storeu_si128(out, s);
      continue;
    }
    _mm_storeu_si128(out, _mm_or_si128(premultipliedFour<Mode, Bright>(s, _mm_loadu_si128(out), k), k.opaque));
  }
  return i;
}

}  // namespace sse

#endif
