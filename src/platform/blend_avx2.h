#pragma once
// The opaque-target blend kernels eight pixels at a time in AVX2, for
// blend.cpp only (it includes this inside its own namespace). The maths
// are those of the SSE2 kernels lane for lane, so all forms give the same
// pixels. Spans under a mask stay on SSE2.
//
// No unpacking: a pixel's blue and red sit in the low bytes of its two
// 16-bit halves and its green and alpha in the high bytes, so masking the
// word keeps one pair and a 16-bit shift the other, each already in lanes
// wide enough for the products. The weight goes into both halves of the
// word, and the results are masked back into their bytes.

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#define KIT_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline

namespace avx2 {

// What the kernels of one draw keep in registers.
struct Consts {
  __m256i evenBytes, oddBytes, opaque, alphaPairs;
  __m256i alphaBoth;  // each pixel's alpha into both bytes of both its halves
  __m256i param;             // the blend parameter (0..256) in every 16-bit lane
  __m256i paramHigh;         // the same shifted up a byte, when below 256
  __m256i brightEven, brightOdd;  // brightness for blue, red and for green (alpha kept)
  __m256i one, allOnes, full;  // 1, 0xFFFF and 256 in every 16-bit lane
  __m256i byte, half, partialBias;  // 255, 128 and partialAlphaBias in every 16-bit lane
  bool scaled;
};

// One of the operation's prepared lanes (KitSpanLanes).
KIT_AVX2_INLINE __m256i lane(const void* field) { return _mm256_load_si256(static_cast<const __m256i*>(field)); }

KIT_AVX2_INLINE Consts constsOf(const KitSpanOp& op) {
  Consts k;
  k.evenBytes = lane(op.lanes.evenBytes);
  k.oddBytes = lane(op.lanes.oddBytes);
  k.opaque = lane(op.lanes.opaque);
  k.alphaPairs = lane(op.lanes.alphaPairs);
  k.param = lane(op.lanes.param);
  k.brightEven = lane(op.lanes.brightEven);
  k.brightOdd = lane(op.lanes.brightOdd);
  k.paramHigh = lane(op.lanes.paramHigh);
  k.alphaBoth = _mm256_setr_epi8(3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15, 3, 3, 3, 3, 7, 7, 7, 7, 11, 11,
                                 11, 11, 15, 15, 15, 15);
  k.one = _mm256_set1_epi16(1);
  k.allOnes = _mm256_set1_epi16(-1);
  k.full = _mm256_set1_epi16(256);
  k.byte = _mm256_set1_epi16(255);
  k.half = _mm256_set1_epi16(128);
  k.partialBias = lane(op.lanes.partialBias);
  k.scaled = op.param != 256;
  return k;
}

// ((d << 8) + (s - d) a) per 16-bit lane: d + (s - d) a / 256 scaled by
// 256, exactly 0..65280 though the lane wraps on the way.
KIT_AVX2_INLINE __m256i mixScaled(__m256i s, __m256i d, __m256i dShifted, __m256i a) {
  return _mm256_add_epi16(dShifted, _mm256_mullo_epi16(_mm256_sub_epi16(s, d), a));
}

// The weight of each pixel in both halves of its word.
template <int Mode, bool UseAlpha>
KIT_AVX2_INLINE __m256i weightPairs(__m256i s, const Consts& k) {
  if constexpr (Mode == 4) {
    if constexpr (!UseAlpha) return k.param;
    const __m256i clear = _mm256_cmpeq_epi32(_mm256_and_si256(s, k.opaque), _mm256_setzero_si256());
    return _mm256_andnot_si256(clear, k.param);
  } else if constexpr (UseAlpha) {
    __m256i a = _mm256_shuffle_epi8(s, k.alphaPairs);
    a = _mm256_add_epi16(a, _mm256_srli_epi16(a, 7));
    // (a p) >> 8 as the high half of a times p << 8 (p < 256 when scaled).
    if (k.scaled) a = _mm256_mulhi_epu16(a, k.paramHigh);
    return a;
  } else {
    return k.param;
  }
}

// Eight source pixels over eight opaque target pixels.
template <int Mode, bool UseAlpha, bool Bright>
KIT_AVX2_INLINE __m256i blendEight(__m256i s, __m256i d, const Consts& k) {
  const __m256i a = weightPairs<Mode, UseAlpha>(s, k);
  __m256i sEven = _mm256_and_si256(s, k.evenBytes), sOdd = _mm256_srli_epi16(s, 8);
  if constexpr (Bright) {
    sEven = _mm256_srli_epi16(_mm256_mullo_epi16(sEven, k.brightEven), 8);
    sOdd = _mm256_srli_epi16(_mm256_mullo_epi16(sOdd, k.brightOdd), 8);
  }
  if constexpr (Mode == 10) {
    sEven = _mm256_xor_si256(sEven, k.evenBytes);
    sOdd = _mm256_xor_si256(sOdd, k.evenBytes);
  }
  const __m256i dEven = _mm256_and_si256(d, k.evenBytes), dOdd = _mm256_srli_epi16(d, 8);
  if constexpr (Mode == 2 || Mode == 3) {
    // (s a) >> 8 stays within a byte, so the saturating byte forms give
    // min(255, d + t) and max(0, d - t) per channel.
    const __m256i t = _mm256_or_si256(_mm256_srli_epi16(_mm256_mullo_epi16(sEven, a), 8),
                                      _mm256_and_si256(_mm256_mullo_epi16(sOdd, a), k.oddBytes));
    return Mode == 2 ? _mm256_adds_epu8(d, t) : _mm256_subs_epu8(d, t);
  }
  if constexpr (Mode == 4 || Mode == 11) {
    // The target times the source (0..256) first, then mixed in.
    sEven = _mm256_srli_epi16(_mm256_mullo_epi16(dEven, _mm256_add_epi16(sEven, _mm256_srli_epi16(sEven, 7))), 8);
    sOdd = _mm256_srli_epi16(_mm256_mullo_epi16(dOdd, _mm256_add_epi16(sOdd, _mm256_srli_epi16(sOdd, 7))), 8);
  }
  const __m256i even = _mm256_srli_epi16(mixScaled(sEven, dEven, _mm256_slli_epi16(d, 8), a), 8);
  const __m256i odd = _mm256_and_si256(mixScaled(sOdd, dOdd, _mm256_and_si256(d, k.oddBytes), a), k.oddBytes);
  return _mm256_or_si256(even, odd);
}

template <int Mode, bool UseAlpha, bool Bright>
KIT_AVX2_INLINE void blendInto(__m256i s, __m256i* out, const Consts& k) {
  const __m256i d = _mm256_loadu_si256(out);
  _mm256_storeu_si256(out, _mm256_or_si256(blendEight<Mode, UseAlpha, Bright>(s, d, k), k.opaque));
}

// One vector tested alone: fully transparent pixels change nothing in any
// mode; drawn opaque at full weight (copies), a source pixel is the result.
template <int Mode, bool UseAlpha, bool Bright>
KIT_AVX2_INLINE void eightInto(__m256i s, __m256i* out, const Consts& k, bool copies) {
  if constexpr (UseAlpha) {
    if (_mm256_testz_si256(s, k.opaque)) return;
    if (copies && _mm256_testc_si256(s, k.opaque)) return _mm256_storeu_si256(out, s);
  } else {
    if (copies) return _mm256_storeu_si256(out, _mm256_or_si256(s, k.opaque));
  }
  blendInto<Mode, UseAlpha, Bright>(s, out, k);
}

// Four vectors of pixels copied opaque.
KIT_AVX2_INLINE void copyFour(const __m256i* in, __m256i* out, __m256i opaque) {
  const __m256i s0 = _mm256_loadu_si256(in), s1 = _mm256_loadu_si256(in + 1);
  const __m256i s2 = _mm256_loadu_si256(in + 2), s3 = _mm256_loadu_si256(in + 3);
  _mm256_storeu_si256(out, _mm256_or_si256(s0, opaque));
  _mm256_storeu_si256(out + 1, _mm256_or_si256(s1, opaque));
  _mm256_storeu_si256(out + 2, _mm256_or_si256(s2, opaque));
  _mm256_storeu_si256(out + 3, _mm256_or_si256(s3, opaque));
}

// rows rows of n pixels (a multiple of eight), pitches in pixels. Pixels
// go four vectors at a time, tested together first. Blending a transparent
// pixel leaves the target as it is, so a group only partly transparent is
// blended throughout, except where copies make testing each vector pay.
template <int Mode, bool UseAlpha, bool Bright>
__attribute__((target("avx2"), noinline)) void rect(uint32_t* dst, int dstPitch, const uint32_t* src, int srcPitch,
                                                    int n, int rows, const KitSpanOp& op) {
  const Consts k = constsOf(op);
  const bool copies = (Mode == 0 || Mode == 1) && !Bright && !k.scaled;
  if constexpr (!UseAlpha) {
    // Opaque pixels copied (the map's ground chips, most of a frame's
    // pixels): nothing to test, the rows as plain loads and stores.
    if (copies) {
      // Chips 32 pixels wide, the usual tile: a row is straight code.
      if (n == 32) {
        for (int row = 0; row < rows; ++row, dst += dstPitch, src += srcPitch)
          copyFour(reinterpret_cast<const __m256i*>(src), reinterpret_cast<__m256i*>(dst), k.opaque);
        return;
      }
      for (int row = 0; row < rows; ++row, dst += dstPitch, src += srcPitch) {
        const __m256i* in = reinterpret_cast<const __m256i*>(src);
        __m256i* out = reinterpret_cast<__m256i*>(dst);
        const int vectors = n / 8;
        int v = 0;
        for (; v + 4 <= vectors; v += 4) copyFour(in + v, out + v, k.opaque);
        for (; v < vectors; ++v) _mm256_storeu_si256(out + v, _mm256_or_si256(_mm256_loadu_si256(in + v), k.opaque));
      }
      return;
    }
  }
  for (int row = 0; row < rows; ++row, dst += dstPitch, src += srcPitch) {
    int i = 0;
    for (; i + 32 <= n; i += 32) {
      const __m256i* in = reinterpret_cast<const __m256i*>(src + i);
      __m256i* out = reinterpret_cast<__m256i*>(dst + i);
      const __m256i s0 = _mm256_loadu_si256(in), s1 = _mm256_loadu_si256(in + 1);
      const __m256i s2 = _mm256_loadu_si256(in + 2), s3 = _mm256_loadu_si256(in + 3);
      if constexpr (UseAlpha) {
        const __m256i any = _mm256_or_si256(_mm256_or_si256(s0, s1), _mm256_or_si256(s2, s3));
        if (_mm256_testz_si256(any, k.opaque)) continue;
      }
      if (copies) {
        // Sprites: opaque middles amid transparent surroundings.
        eightInto<Mode, UseAlpha, Bright>(s0, out, k, true);
        eightInto<Mode, UseAlpha, Bright>(s1, out + 1, k, true);
        eightInto<Mode, UseAlpha, Bright>(s2, out + 2, k, true);
        eightInto<Mode, UseAlpha, Bright>(s3, out + 3, k, true);
        continue;
      }
      blendInto<Mode, UseAlpha, Bright>(s0, out, k);
      blendInto<Mode, UseAlpha, Bright>(s1, out + 1, k);
      blendInto<Mode, UseAlpha, Bright>(s2, out + 2, k);
      blendInto<Mode, UseAlpha, Bright>(s3, out + 3, k);
    }
    for (; i + 8 <= n; i += 8)
      eightInto<Mode, UseAlpha, Bright>(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i)),
                                        reinterpret_cast<__m256i*>(dst + i), k, copies);
  }
}

// Rows narrower than the four-vector groups (chips, small sprites): one
// vector tested at a time, the choice of copies made once per draw, so
// nothing is spent on group tests that cannot pay off and the constants
// stay in registers across the rows. The width (8, 16 or 24) is fixed
// per instance, so a row is straight code with no loop of its own.
template <int Mode, bool UseAlpha, bool Bright, bool Copies, int N>
KIT_AVX2_INLINE void narrowRows(uint32_t* dst, int dstPitch, const uint32_t* src, int srcPitch, int rows,
                                const Consts& k) {
  for (int row = 0; row < rows; ++row, dst += dstPitch, src += srcPitch)
    for (int i = 0; i < N; i += 8)
      eightInto<Mode, UseAlpha, Bright>(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i)),
                                        reinterpret_cast<__m256i*>(dst + i), k, Copies);
}

template <int Mode, bool UseAlpha, bool Bright, bool Copies>
KIT_AVX2_INLINE void narrowRows(uint32_t* dst, int dstPitch, const uint32_t* src, int srcPitch, int n, int rows,
                                const Consts& k) {
  if (n == 8) narrowRows<Mode, UseAlpha, Bright, Copies, 8>(dst, dstPitch, src, srcPitch, rows, k);
  else if (n == 16) narrowRows<Mode, UseAlpha, Bright, Copies, 16>(dst, dstPitch, src, srcPitch, rows, k);
  else narrowRows<Mode, UseAlpha, Bright, Copies, 24>(dst, dstPitch, src, srcPitch, rows, k);
}

// rows rows of n pixels, n a multiple of eight below 32.
template <int Mode, bool UseAlpha, bool Bright>
__attribute__((target("avx2"), noinline)) void narrowRect(uint32_t* dst, int dstPitch, const uint32_t* src,
                                                          int srcPitch, int n, int rows, const KitSpanOp& op) {
  const Consts k = constsOf(op);
  if ((Mode == 0 || Mode == 1) && !Bright && !k.scaled)
    narrowRows<Mode, UseAlpha, Bright, true>(dst, dstPitch, src, srcPitch, n, rows, k);
  else
    narrowRows<Mode, UseAlpha, Bright, false>(dst, dstPitch, src, srcPitch, n, rows, k);
}

// Eight premultiplied source pixels over eight opaque target pixels: the
// target keeps (256 - a) of itself and the source adds its colour times
// the parameter, as blend.cpp's premultipliedOver does. Full: the
// parameter is 256, so its products are shifts.
template <int Mode, bool Bright, bool Full>
KIT_AVX2_INLINE __m256i premultipliedEight(__m256i s, __m256i d, const Consts& k) {
  const __m256i alphas = _mm256_shuffle_epi8(s, k.alphaBoth);  // alpha 257 in every 16-bit lane
  __m256i cEven = _mm256_and_si256(s, k.evenBytes), cOdd = _mm256_srli_epi16(s, 8);
  if constexpr (Bright) {
    cEven = _mm256_srli_epi16(_mm256_mullo_epi16(cEven, k.brightEven), 8);
    cOdd = _mm256_srli_epi16(_mm256_mullo_epi16(cOdd, k.brightOdd), 8);
  }
  if constexpr (Mode == 10) {
    // 255 - c premultiplied is alpha - c.
    const __m256i alpha = _mm256_and_si256(alphas, k.byte);
    cEven = _mm256_sub_epi16(alpha, cEven);
    cOdd = _mm256_sub_epi16(alpha, cOdd);
  }
  const __m256i dEven = _mm256_and_si256(d, k.evenBytes), dOdd = _mm256_srli_epi16(d, 8);
  // Partly transparent samples round (see premultipliedOver).
  const __m256i opaque = _mm256_cmpeq_epi16(alphas, k.allOnes);
  if constexpr (Mode == 11) {
    const __m256i round = _mm256_andnot_si256(opaque, k.half);
    cEven = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(dEven, _mm256_add_epi16(cEven, _mm256_srli_epi16(cEven, 7))), round), 8);
    cOdd = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(dOdd, _mm256_add_epi16(cOdd, _mm256_srli_epi16(cOdd, 7))), round), 8);
  }
  // c p and d (256 - a) stay within 16 bits (blend.cpp), so the sums too.
  __m256i cEvenP, cOddP;
  if constexpr (Full) {
    cEvenP = _mm256_slli_epi16(cEven, 8);
    cOddP = _mm256_slli_epi16(cOdd, 8);
  } else {
    cEvenP = _mm256_mullo_epi16(cEven, k.param);
    cOddP = _mm256_mullo_epi16(cOdd, k.param);
  }
  if constexpr (Mode == 2 || Mode == 3) {
    const __m256i t = _mm256_or_si256(_mm256_srli_epi16(cEvenP, 8), _mm256_and_si256(cOddP, k.oddBytes));
    return Mode == 2 ? _mm256_adds_epu8(d, t) : _mm256_subs_epu8(d, t);
  }
  // a = (alpha p + 254) / 255 is (alpha 257 p) >> 16, plus one where alpha
  // is not 0: alpha 257 p / 65536 falls short of alpha p / 255 by less
  // than the 1 / 255 between whole and next quotient, for every alpha and
  // every p up to 256.
  const __m256i a = _mm256_add_epi16(_mm256_mulhi_epu16(alphas, k.param), _mm256_min_epu16(alphas, k.one));
  const __m256i keep = _mm256_sub_epi16(k.full, a);
  const __m256i bias = _mm256_andnot_si256(opaque, k.partialBias);
  const __m256i even = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(dEven, keep), cEvenP), bias), 8);
  const __m256i odd =
      _mm256_and_si256(_mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(dOdd, keep), cOddP), bias), k.oddBytes);
  return _mm256_or_si256(even, odd);
}

// n premultiplied pixels (any n), the last few by masked loads and
// stores: rows of turned and scaled draws end anywhere, and handing their
// last pixels to the narrower kernels costs those kernels' set-up on every
// row. Masked-off lanes read as clear pixels and are never written.
template <int Mode, bool Bright, bool Full>
KIT_AVX2_INLINE void premultipliedPixels(uint32_t* dst, const uint32_t* src, int n, const Consts& k) {
  constexpr bool copies = (Mode == 0 || Mode == 1) && !Bright && Full;
  auto eight = [&](__m256i s, __m256i d) __attribute__((target("avx2"), always_inline)) {
    return _mm256_or_si256(premultipliedEight<Mode, Bright, Full>(s, d, k), k.opaque);
  };
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    __m256i* out = reinterpret_cast<__m256i*>(dst + i);
    if (_mm256_testz_si256(s, k.opaque)) continue;
    if (copies && _mm256_testc_si256(s, k.opaque)) {
      _mm256_storeu_si256(out, s);
      continue;
    }
    _mm256_storeu_si256(out, eight(s, _mm256_loadu_si256(out)));
  }
  if (i == n) return;
  const __m256i lanes = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - i), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
  const __m256i s = _mm256_maskload_epi32(reinterpret_cast<const int*>(src + i), lanes);
  if (_mm256_testz_si256(s, k.opaque)) return;
  int* out = reinterpret_cast<int*>(dst + i);
  _mm256_maskstore_epi32(out, lanes, eight(s, _mm256_maskload_epi32(out, lanes)));
}

// One row of n premultiplied pixels.
template <int Mode, bool Bright>
__attribute__((target("avx2"), noinline)) void premultipliedRow(uint32_t* dst, const uint32_t* src, int n,
                                                                const KitSpanOp& op) {
  const Consts k = constsOf(op);
  if (k.scaled) premultipliedPixels<Mode, Bright, false>(dst, src, n, k);
  else premultipliedPixels<Mode, Bright, true>(dst, src, n, k);
}

}  // namespace avx2

#undef KIT_AVX2_INLINE
#define KIT_HAVE_AVX2_KERNELS 1
#endif
