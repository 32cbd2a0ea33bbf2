#pragma once
// The opaque-target blend kernels sixteen pixels at a time in AVX-512 (F and
// BW), for blend.cpp and the turned sampler's stream (bilinear_clamped.cpp),
// which blends opaque samples as it makes them; each includes this inside an
// unnamed namespace of its own. The maths are those of the AVX2 kernels lane
// for lane, so all forms give the same pixels. A row's last pixels go
// through masked loads and stores, so any width runs here to its end with no
// scalar tail, and masked-off lanes are never written.

#if defined(__x86_64__)
#include <immintrin.h>

#include "platform/quiet_intrinsics.h"

#define KIT_AVX512_INLINE __attribute__((target("avx512f,avx512bw"), always_inline)) inline
#define KIT_AVX512_KERNEL __attribute__((target("avx512f,avx512bw"), noinline))

KIT_QUIET_INTRINSICS_BEGIN

namespace avx512 {

// What the kernels of one draw keep in registers.
struct Consts {
  __m512i evenBytes, oddBytes, opaque, alphaPairs, alphaBoth;
  __m512i param, paramHigh, brightEven, brightOdd;
  __m512i one, allOnes, full, byte, half, partialBias;
  bool scaled;
};

// One of the operation's prepared 32-byte lanes (KitSpanLanes), twice.
KIT_AVX512_INLINE __m512i lane(const void* field) {
  return _mm512_broadcast_i64x4(_mm256_load_si256(static_cast<const __m256i*>(field)));
}

KIT_AVX512_INLINE Consts constsOf(const KitSpanOp& op) {
  Consts k;
  k.evenBytes = lane(op.lanes.evenBytes);
  k.oddBytes = lane(op.lanes.oddBytes);
  k.opaque = lane(op.lanes.opaque);
  k.alphaPairs = lane(op.lanes.alphaPairs);
  k.param = lane(op.lanes.param);
  k.paramHigh = lane(op.lanes.paramHigh);
  k.brightEven = lane(op.lanes.brightEven);
  k.brightOdd = lane(op.lanes.brightOdd);
  k.partialBias = lane(op.lanes.partialBias);
  k.alphaBoth = _mm512_broadcast_i32x4(_mm_setr_epi8(3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15));
  k.one = _mm512_set1_epi16(1);
  k.allOnes = _mm512_set1_epi16(-1);
  k.full = _mm512_set1_epi16(256);
  k.byte = _mm512_set1_epi16(255);
  k.half = _mm512_set1_epi16(128);
  k.scaled = op.param != 256;
  return k;
}

// The lanes of the first n (below 16) pixels.
KIT_AVX512_INLINE __mmask16 firstLanes(int n) { return static_cast<__mmask16>((1u << n) - 1); }

KIT_AVX512_INLINE __m512i mixScaled(__m512i s, __m512i d, __m512i dShifted, __m512i a) {
  return _mm512_add_epi16(dShifted, _mm512_mullo_epi16(_mm512_sub_epi16(s, d), a));
}

template <int Mode, bool UseAlpha>
KIT_AVX512_INLINE __m512i weightPairs(__m512i s, const Consts& k) {
  if constexpr (Mode == 4) {
    if constexpr (!UseAlpha) return k.param;
    return _mm512_maskz_mov_epi32(_mm512_test_epi32_mask(s, k.opaque), k.param);
  } else if constexpr (UseAlpha) {
    __m512i a = _mm512_shuffle_epi8(s, k.alphaPairs);
    a = _mm512_add_epi16(a, _mm512_srli_epi16(a, 7));
    if (k.scaled) a = _mm512_mulhi_epu16(a, k.paramHigh);
    return a;
  } else {
    return k.param;
  }
}

// Sixteen source pixels over sixteen opaque target pixels.
template <int Mode, bool UseAlpha, bool Bright>
KIT_AVX512_INLINE __m512i blendSixteen(__m512i s, __m512i d, const Consts& k) {
  const __m512i a = weightPairs<Mode, UseAlpha>(s, k);
  __m512i sEven = _mm512_and_si512(s, k.evenBytes), sOdd = _mm512_srli_epi16(s, 8);
  if constexpr (Bright) {
    sEven = _mm512_srli_epi16(_mm512_mullo_epi16(sEven, k.brightEven), 8);
    sOdd = _mm512_srli_epi16(_mm512_mullo_epi16(sOdd, k.brightOdd), 8);
  }
  if constexpr (Mode == 10) {
    sEven = _mm512_xor_si512(sEven, k.evenBytes);
    sOdd = _mm512_xor_si512(sOdd, k.evenBytes);
  }
  const __m512i dEven = _mm512_and_si512(d, k.evenBytes), dOdd = _mm512_srli_epi16(d, 8);
  if constexpr (Mode == 2 || Mode == 3) {
    const __m512i t = _mm512_or_si512(_mm512_srli_epi16(_mm512_mullo_epi16(sEven, a), 8),
                                      _mm512_and_si512(_mm512_mullo_epi16(sOdd, a), k.oddBytes));
    return _mm512_or_si512(Mode == 2 ? _mm512_adds_epu8(d, t) : _mm512_subs_epu8(d, t), k.opaque);
  }
  if constexpr (Mode == 4 || Mode == 11) {
    sEven = _mm512_srli_epi16(_mm512_mullo_epi16(dEven, _mm512_add_epi16(sEven, _mm512_srli_epi16(sEven, 7))), 8);
    sOdd = _mm512_srli_epi16(_mm512_mullo_epi16(dOdd, _mm512_add_epi16(sOdd, _mm512_srli_epi16(sOdd, 7))), 8);
  }
  const __m512i even = _mm512_srli_epi16(mixScaled(sEven, dEven, _mm512_slli_epi16(d, 8), a), 8);
  const __m512i odd = _mm512_and_si512(mixScaled(sOdd, dOdd, _mm512_and_si512(d, k.oddBytes), a), k.oddBytes);
  // The alpha is set opaque in the same step as the pairs are joined.
  return _mm512_ternarylogic_epi32(even, odd, k.opaque, 0xFE);
}

// Sixteen pixels, or the lanes of live only: fully transparent pixels
// change nothing in any mode; drawn opaque at full weight (copies), a
// source pixel is the result.
template <int Mode, bool UseAlpha, bool Bright, bool Whole>
KIT_AVX512_INLINE void sixteenInto(const uint32_t* src, uint32_t* dst, const Consts& k, bool copies,
                                   __mmask16 live) {
  const __m512i s = Whole ? _mm512_loadu_si512(src) : _mm512_maskz_loadu_epi32(live, src);
  if constexpr (UseAlpha) {
    if (_mm512_test_epi32_mask(s, k.opaque) == 0) return;
    if (copies && _mm512_mask_cmplt_epu32_mask(live, s, k.opaque) == 0) {
      if constexpr (Whole) _mm512_storeu_si512(dst, s);
      else _mm512_mask_storeu_epi32(dst, live, s);
      return;
    }
  } else {
    if (copies) {
      const __m512i out = _mm512_or_si512(s, k.opaque);
      if constexpr (Whole) _mm512_storeu_si512(dst, out);
      else _mm512_mask_storeu_epi32(dst, live, out);
      return;
    }
  }
  if constexpr (Whole) {
    _mm512_storeu_si512(dst, blendSixteen<Mode, UseAlpha, Bright>(s, _mm512_loadu_si512(dst), k));
  } else {
    const __m512i d = _mm512_maskz_loadu_epi32(live, dst);
    _mm512_mask_storeu_epi32(dst, live, blendSixteen<Mode, UseAlpha, Bright>(s, d, k));
  }
}

template <int Mode, bool UseAlpha, bool Bright>
KIT_AVX512_INLINE void blendWhole(const uint32_t* src, uint32_t* dst, const Consts& k) {
  _mm512_storeu_si512(dst, blendSixteen<Mode, UseAlpha, Bright>(_mm512_loadu_si512(src), _mm512_loadu_si512(dst), k));
}

// rows rows of n pixels (any n), pitches in pixels. Pixels go four vectors
// at a time, tested together first; then sixteen at a time, then the last
// few under a mask. Blending a transparent pixel leaves the target as it
// is, so a group only partly transparent is blended throughout, except
// where copies make testing each vector pay. The choice of copies is
// tested where it is used: made once per draw as a template's, rows 48
// pixels wide took 1.13 to 1.17 times as long.
template <int Mode, bool UseAlpha, bool Bright>
KIT_AVX512_INLINE void rectRows(uint32_t* dst, int dstPitch, const uint32_t* src, int srcPitch, int n, int rows,
                                const Consts& k, bool copies) {
  const __mmask16 tail = firstLanes(n & 15);
  for (int row = 0; row < rows; ++row, dst += dstPitch, src += srcPitch) {
    int i = 0;
    for (; i + 64 <= n; i += 64) {
      if constexpr (UseAlpha) {
        const __m512i any = _mm512_ternarylogic_epi32(_mm512_loadu_si512(src + i), _mm512_loadu_si512(src + i + 16),
                                                      _mm512_loadu_si512(src + i + 32), 0xFE);
        if (_mm512_test_epi32_mask(_mm512_or_si512(any, _mm512_loadu_si512(src + i + 48)), k.opaque) == 0) continue;
      }
      if (copies) {
        for (int j = 0; j < 64; j += 16)
          sixteenInto<Mode, UseAlpha, Bright, true>(src + i + j, dst + i + j, k, true, 0xFFFF);
        continue;
      }
      for (int j = 0; j < 64; j += 16) blendWhole<Mode, UseAlpha, Bright>(src + i + j, dst + i + j, k);
    }
    for (; i + 16 <= n; i += 16) sixteenInto<Mode, UseAlpha, Bright, true>(src + i, dst + i, k, copies, 0xFFFF);
    if (tail) sixteenInto<Mode, UseAlpha, Bright, false>(src + i, dst + i, k, copies, tail);
  }
}

// Rows of 8, 16, 24 or 32 pixels (chips, small sprites): each vector
// tested alone, and the width fixed per instance, so a row is straight code.
template <int Mode, bool UseAlpha, bool Bright, bool Copies, int N>
KIT_AVX512_INLINE void narrowRows(uint32_t* dst, int dstPitch, const uint32_t* src, int srcPitch, int rows,
                                  const Consts& k) {
  if constexpr (N == 16 && Copies) {
    // A whole 16-pixel chip drawn as it is (a map's small tiles) is
    // straight code: through the row loop a layer of opaque chips took 1.2
    // times as long, one of chips with alpha 1.1. Only there: sixteen
    // copies of every form's row would cost more code than they save.
    if (rows == 16) {
#pragma GCC unroll 16
      for (int row = 0; row < 16; ++row)
        sixteenInto<Mode, UseAlpha, Bright, true>(src + row * srcPitch, dst + row * dstPitch, k, true, 0xFFFF);
      return;
    }
  }
  for (int row = 0; row < rows; ++row, dst += dstPitch, src += srcPitch) {
    if constexpr (N >= 16) sixteenInto<Mode, UseAlpha, Bright, true>(src, dst, k, Copies, 0xFFFF);
    if constexpr (N == 32) sixteenInto<Mode, UseAlpha, Bright, true>(src + 16, dst + 16, k, Copies, 0xFFFF);
    if constexpr (N == 8 || N == 24)
      sixteenInto<Mode, UseAlpha, Bright, false>(src + (N & 16), dst + (N & 16), k, Copies, 0xFF);
  }
}

// Whether the operation's pixels are copied where the source is opaque:
// drawn as they are at full weight.
template <int Mode, bool Bright>
KIT_AVX512_INLINE bool copiesOpaque(const Consts& k) {
  return (Mode == 0 || Mode == 1) && !Bright && !k.scaled;
}

// Chips 32 pixels wide, the map's usual tile and a common sprite cell, go
// as straight rows, the choice of copies made once per draw: through the
// loops above a layer of them took 1.1 to 1.3 times as long.
template <int Mode, bool UseAlpha, bool Bright>
KIT_AVX512_KERNEL void rect(uint32_t* dst, int dstPitch, const uint32_t* src, int srcPitch, int n, int rows,
                            const KitSpanOp& op) {
  const Consts k = constsOf(op);
  const bool copies = copiesOpaque<Mode, Bright>(k);
  if (n != 32) return rectRows<Mode, UseAlpha, Bright>(dst, dstPitch, src, srcPitch, n, rows, k, copies);
  if (copies) narrowRows<Mode, UseAlpha, Bright, true, 32>(dst, dstPitch, src, srcPitch, rows, k);
  else narrowRows<Mode, UseAlpha, Bright, false, 32>(dst, dstPitch, src, srcPitch, rows, k);
}

template <int Mode, bool UseAlpha, bool Bright, bool Copies>
KIT_AVX512_INLINE void narrowRows(uint32_t* dst, int dstPitch, const uint32_t* src, int srcPitch, int n, int rows,
                                  const Consts& k) {
  if (n == 16) narrowRows<Mode, UseAlpha, Bright, Copies, 16>(dst, dstPitch, src, srcPitch, rows, k);
  else if (n == 8) narrowRows<Mode, UseAlpha, Bright, Copies, 8>(dst, dstPitch, src, srcPitch, rows, k);
  else narrowRows<Mode, UseAlpha, Bright, Copies, 24>(dst, dstPitch, src, srcPitch, rows, k);
}

// rows rows of n pixels, n 8, 16 or 24.
template <int Mode, bool UseAlpha, bool Bright>
KIT_AVX512_KERNEL void narrowRect(uint32_t* dst, int dstPitch, const uint32_t* src, int srcPitch, int n, int rows,
                                  const KitSpanOp& op) {
  const Consts k = constsOf(op);
  if (copiesOpaque<Mode, Bright>(k))
    narrowRows<Mode, UseAlpha, Bright, true>(dst, dstPitch, src, srcPitch, n, rows, k);
  else
    narrowRows<Mode, UseAlpha, Bright, false>(dst, dstPitch, src, srcPitch, n, rows, k);
}

// Sixteen premultiplied source pixels over sixteen opaque target pixels, as
// the AVX2 kernel does eight.
template <int Mode, bool Bright, bool Full>
KIT_AVX512_INLINE __m512i premultipliedSixteen(__m512i s, __m512i d, const Consts& k) {
  const __m512i alphas = _mm512_shuffle_epi8(s, k.alphaBoth);
  __m512i cEven = _mm512_and_si512(s, k.evenBytes), cOdd = _mm512_srli_epi16(s, 8);
  if constexpr (Bright) {
    cEven = _mm512_srli_epi16(_mm512_mullo_epi16(cEven, k.brightEven), 8);
    cOdd = _mm512_srli_epi16(_mm512_mullo_epi16(cOdd, k.brightOdd), 8);
  }
  if constexpr (Mode == 10) {
    const __m512i alpha = _mm512_and_si512(alphas, k.byte);
    cEven = _mm512_sub_epi16(alpha, cEven);
    cOdd = _mm512_sub_epi16(alpha, cOdd);
  }
  const __m512i dEven = _mm512_and_si512(d, k.evenBytes), dOdd = _mm512_srli_epi16(d, 8);
  const __mmask32 partial = _mm512_cmpneq_epi16_mask(alphas, k.allOnes);
  if constexpr (Mode == 11) {
    const __m512i round = _mm512_maskz_mov_epi16(partial, k.half);
    cEven = _mm512_srli_epi16(
        _mm512_add_epi16(_mm512_mullo_epi16(dEven, _mm512_add_epi16(cEven, _mm512_srli_epi16(cEven, 7))), round), 8);
    cOdd = _mm512_srli_epi16(
        _mm512_add_epi16(_mm512_mullo_epi16(dOdd, _mm512_add_epi16(cOdd, _mm512_srli_epi16(cOdd, 7))), round), 8);
  }
  __m512i cEvenP, cOddP;
  if constexpr (Full) {
    cEvenP = _mm512_slli_epi16(cEven, 8);
    cOddP = _mm512_slli_epi16(cOdd, 8);
  } else {
    cEvenP = _mm512_mullo_epi16(cEven, k.param);
    cOddP = _mm512_mullo_epi16(cOdd, k.param);
  }
  if constexpr (Mode == 2 || Mode == 3) {
    const __m512i t = _mm512_or_si512(_mm512_srli_epi16(cEvenP, 8), _mm512_and_si512(cOddP, k.oddBytes));
    return Mode == 2 ? _mm512_adds_epu8(d, t) : _mm512_subs_epu8(d, t);
  }
  const __m512i a = _mm512_add_epi16(_mm512_mulhi_epu16(alphas, k.param), _mm512_min_epu16(alphas, k.one));
  const __m512i keep = _mm512_sub_epi16(k.full, a);
  // d (256 - a) + c p, and the bias where the sample is partly transparent.
  __m512i evenSum = _mm512_add_epi16(_mm512_mullo_epi16(dEven, keep), cEvenP);
  __m512i oddSum = _mm512_add_epi16(_mm512_mullo_epi16(dOdd, keep), cOddP);
  evenSum = _mm512_mask_add_epi16(evenSum, partial, evenSum, k.partialBias);
  oddSum = _mm512_mask_add_epi16(oddSum, partial, oddSum, k.partialBias);
  return _mm512_ternarylogic_epi32(_mm512_srli_epi16(evenSum, 8), oddSum, k.oddBytes, 0xF8);
}

template <int Mode, bool Bright, bool Full>
KIT_AVX512_INLINE void premultipliedPixels(uint32_t* dst, const uint32_t* src, int n, const Consts& k) {
  constexpr bool copies = (Mode == 0 || Mode == 1) && !Bright && Full;
  auto sixteen = [&](__m512i s, __m512i d) __attribute__((target("avx512f,avx512bw"), always_inline)) {
    return _mm512_or_si512(premultipliedSixteen<Mode, Bright, Full>(s, d, k), k.opaque);
  };
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m512i s = _mm512_loadu_si512(src + i);
    if (_mm512_test_epi32_mask(s, k.opaque) == 0) continue;
    if (copies && _mm512_cmplt_epu32_mask(s, k.opaque) == 0) {
      _mm512_storeu_si512(dst + i, s);
      continue;
    }
    _mm512_storeu_si512(dst + i, sixteen(s, _mm512_loadu_si512(dst + i)));
  }
  if (i == n) return;
  const __mmask16 live = firstLanes(n - i);
  const __m512i s = _mm512_maskz_loadu_epi32(live, src + i);
  if (_mm512_test_epi32_mask(s, k.opaque) == 0) return;
  _mm512_mask_storeu_epi32(dst + i, live, sixteen(s, _mm512_maskz_loadu_epi32(live, dst + i)));
}

// One row of n premultiplied pixels.
template <int Mode, bool Bright>
KIT_AVX512_KERNEL void premultipliedRow(uint32_t* dst, const uint32_t* src, int n, const KitSpanOp& op) {
  const Consts k = constsOf(op);
  if (k.scaled) premultipliedPixels<Mode, Bright, false>(dst, src, n, k);
  else premultipliedPixels<Mode, Bright, true>(dst, src, n, k);
}

// rows rows of n premultiplied pixels, pitches in pixels: the constants
// loaded and the weight's form chosen once per rectangle rather than per
// row (an upright scaled draw blends its samples a block of rows at once).
template <int Mode, bool Bright, bool Full>
KIT_AVX512_INLINE void premultipliedRows(uint32_t* dst, int dstPitch, const uint32_t* src, int srcPitch, int n,
                                         int rows, const Consts& k) {
  for (int row = 0; row < rows; ++row, dst += dstPitch, src += srcPitch)
    premultipliedPixels<Mode, Bright, Full>(dst, src, n, k);
}

template <int Mode, bool Bright, bool Full>
KIT_AVX512_INLINE void premultipliedSpans(const KitView& target, const KitRowSpan* rows, int count,
                                          const Consts& k) {
  for (int i = 0; i < count; ++i)
    premultipliedPixels<Mode, Bright, Full>(target.row(rows[i].y) + rows[i].x, rows[i].src, rows[i].n, k);
}

// A batch of rows of premultiplied pixels, each anywhere on the target.
template <int Mode, bool Bright>
KIT_AVX512_KERNEL void premultipliedBatch(const KitView& target, const KitRowSpan* rows, int count,
                                          const KitSpanOp& op) {
  const Consts k = constsOf(op);
  if (k.scaled) premultipliedSpans<Mode, Bright, false>(target, rows, count, k);
  else premultipliedSpans<Mode, Bright, true>(target, rows, count, k);
}

template <int Mode, bool Bright>
KIT_AVX512_KERNEL void premultipliedRect(uint32_t* dst, int dstPitch, const uint32_t* src, int srcPitch, int n,
                                         int rows, const KitSpanOp& op) {
  const Consts k = constsOf(op);
  if (k.scaled) premultipliedRows<Mode, Bright, false>(dst, dstPitch, src, srcPitch, n, rows, k);
  else premultipliedRows<Mode, Bright, true>(dst, dstPitch, src, srcPitch, n, rows, k);
}

}  // namespace avx512

KIT_QUIET_INTRINSICS_END

#undef KIT_AVX512_INLINE
#undef KIT_AVX512_KERNEL
#define KIT_HAVE_AVX512_KERNELS 1
#endif
