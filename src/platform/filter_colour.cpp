/*
 * Recolours rows of 32-bit pixels in place by shifting hue, saturation and brightness on the red,
 * green and blue bytes, and every form carries alpha through unchanged. kitMakeHsbFilter turns the
 * caller's integers into a KitHsbFilter once: the hue in sixths of a turn, a saturation
 * multiplier, and the brightness move both as a 256-entry table and as a flip and scale pair that
 * gives the same result by arithmetic. kitHsbRow picks one of four template forms by setHue and
 * bright. It runs an AVX-512 or AVX2 loop when kitAvx512Drawing or kitAvx2Drawing allows, then
 * SSE2 from wherever that loop stopped, and finishes the remaining pixels one at a time.
 * kitHsbRowScalar applies the HSB step across the row, then the brightness table in a second pass.
 */
#include "platform/filter_colour.h"

#include <algorithm>
#include <cmath>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/blend.h"
#include "platform/compiler_hints.h"
#include "platform/quiet_intrinsics.h"

// HSB works in float on 0..255 channels with the branch-free form of the
// HSV to RGB conversion: channel n (red 5, green 3, blue 1) is
//   max - chroma * clamp(min(k, 4 - k), 0, 1),  k = (n + hue) mod 6,
// with the hue in sixths of a turn and chroma = min(max, (max - min) * s),
// which is value x saturation after the saturation scale clamps to one.
// The vector form does the same operations in the same order, so both give
// the same pixels; against the double-precision formula they stay within
// one level.

KitHsbFilter kitMakeHsbFilter(int mode, int hue, int saturation, int brightness) {
  KitHsbFilter f;
  f.setHue = mode == 1;
  // The hue arrives in degrees, and dividing by 60 gives sixths of a turn. fmod keeps the sign, so
  // -90 gives -1.5, which the next line moves to 4.5.
  double turn = std::fmod(hue / 60.0, 6.0);
  if (turn < 0) turn += 6;
  // A tiny negative turn plus 6 can round to exactly 6.0. That case maps to 0, so hueShift stays
  // in [0, 6).
  f.hueShift = static_cast<float>(turn >= 6 ? 0 : turn);
  // Saturation -255..1020 becomes a multiplier from 0 to 5: -255 turns every pixel grey, 0 leaves
  // it unchanged, and 255 doubles the chroma.
  f.saturation = static_cast<float>(1.0 + std::clamp(saturation, -255, 1020) / 255.0);
  const int b = std::clamp(brightness, -255, 255);
  f.bright = b != 0;
  // Brightening moves each channel toward 255 by b/255 of the gap, and darkening scales it toward
  // 0. The flip and scale let the vector code use one formula for both, because for c in 0..255, c
  // ^ 255 equals 255 - c.
  f.brightFlip = b > 0 ? 255 : 0;
  f.brightScale = b > 0 ? b : 255 + b;
  for (int c = 0; c < 256; ++c) {
    // Both numerators are non-negative, so integer division truncates downward. For example, b =
    // 51 and c = 100 give 100 + 155 x 51 / 255 = 131, and b = -51 gives 100 x 204 / 255 = 80.
    // brightLane reaches the same numbers from (c ^ flip) x scale / 255.
    int v = b > 0 ? c + (255 - c) * b / 255 : c * (255 + b) / 255;
    f.brightness[c] = static_cast<uint8_t>(std::clamp(v, 0, 255));
  }
  return f;
}

namespace {

// Subtracts six at most once. Every caller passes a value below 11, so the result lands in [0, 6).
inline float wrap6(float k) { return k >= 6.0f ? k - 6.0f : k; }

inline uint32_t hsbChannel(float mx, float chroma, float hue, float n) {
  float k = wrap6(hue + n);
  // Gives this channel's share of the chroma. For pure red (255, 0, 0) at hue 0: red has k = 5,
  // and min(5, -1) clamps to 0, so red stays 255. Green has k = 3 and blue k = 1; both clamp to 1,
  // giving 255 - 255 = 0.
  float w = std::max(0.0f, std::min(1.0f, std::min(k, 4.0f - k)));
  // chroma never exceeds mx and w is at most 1, so the value is never negative, and truncating
  // after adding 0.5 rounds to the nearest level.
  return static_cast<uint32_t>(static_cast<int>(mx - chroma * w + 0.5f));
}

inline uint32_t hsbPixel(uint32_t p, const KitHsbFilter& f) {
  // Byte 0 holds blue, byte 1 green, byte 2 red and byte 3 alpha.
  float b = float(p & 255u), g = float((p >> 8) & 255u), r = float((p >> 16) & 255u);
  float mx = std::max(r, std::max(g, b)), mn = std::min(r, std::min(g, b)), d = mx - mn;
  float hue = f.hueShift;
  if (!f.setHue) {
    // Grey pixels have d = 0. Dividing by at least 1 keeps the hue finite, and their chroma of
    // zero makes the hue irrelevant to the output.
    float inv = 1.0f / std::max(d, 1.0f);
    // Computes the hue in sixths from whichever channel is largest. Ties go to red, then green,
    // and the vector forms copy that order. For a red maximum, (g - b) / d can fall to -1, which
    // is why the hue is wrapped below.
    float h = mx == r ? (g - b) * inv : mx == g ? (b - r) * inv + 2.0f : (r - g) * inv + 4.0f;
    h += f.hueShift;
    if (h < 0.0f) h += 6.0f;
    hue = wrap6(h);
  }
  // Capping at mx keeps the smallest output channel at 0 or above. With s = 5, d = 60 and mx =
  // 200, the chroma becomes 200, not 300.
  float chroma = std::min(mx, d * f.saturation);
  return (p & 0xFF000000u) | (hsbChannel(mx, chroma, hue, 5) << 16) | (hsbChannel(mx, chroma, hue, 3) << 8) |
         hsbChannel(mx, chroma, hue, 1);
}

// Sends red, green and blue through the brightness table and copies alpha.
inline uint32_t brightPixel(uint32_t p, const KitHsbFilter& f) {
  return (p & 0xFF000000u) | (uint32_t(f.brightness[(p >> 16) & 255u]) << 16) |
         (uint32_t(f.brightness[(p >> 8) & 255u]) << 8) | f.brightness[p & 255u];
}

// The vector forms apply the brightness to each channel while it is still
// in a 32-bit lane, so a row goes through in one pass. x / 255 is
// (x x 0x8081) >> 23 for every x below 65536; x fits the low half of the
// lane, so 16-bit multiplies leave the (zero) high half alone.

#if defined(__SSE2__)
inline __m128 wrap6(__m128 k) {
  const __m128 six = _mm_set1_ps(6.0f);
  // Subtracts six only in lanes at or above six, with no branch: the compare mask ANDed with six
  // is either six or zero.
  return _mm_sub_ps(k, _mm_and_ps(_mm_cmpge_ps(k, six), six));
}

inline __m128i hsbChannel(__m128 mx, __m128 chroma, __m128 hue, float n) {
  __m128 k = wrap6(_mm_add_ps(hue, _mm_set1_ps(n)));
  __m128 w = _mm_min_ps(k, _mm_sub_ps(_mm_set1_ps(4.0f), k));
  w = _mm_max_ps(_mm_setzero_ps(), _mm_min_ps(_mm_set1_ps(1.0f), w));
  return _mm_cvttps_epi32(_mm_add_ps(_mm_sub_ps(mx, _mm_mul_ps(chroma, w)), _mm_set1_ps(0.5f)));
}

inline __m128i brightLane(__m128i c, const KitHsbFilter& f) {
  const __m128i flip = _mm_set1_epi32(f.brightFlip);
  // set1_epi32 puts the scale in each lane's low 16 bits and zero in its high 16 bits. The largest
  // product, 255 x 255 = 65025, fits in the low half.
  __m128i t = _mm_mullo_epi16(_mm_xor_si128(c, flip), _mm_set1_epi32(f.brightScale));
  // mulhi by 0x8081 keeps bits 16 to 31 of each 16-bit product, and the shift by 7 supplies the
  // rest of the 23.
  __m128i q = _mm_srli_epi32(_mm_mulhi_epu16(t, _mm_set1_epi16(static_cast<short>(0x8081))), 7);
  // When brightening, the compare is all ones in every lane, which adds c back. When darkening, it
  // adds nothing.
  return _mm_add_epi32(q, _mm_and_si128(c, _mm_cmpeq_epi32(flip, _mm_set1_epi32(255))));
}

// Four pixels; the scalar hsbPixel step by step, then the brightness.
template <bool SetHue, bool Bright>
inline __m128i hsbQuad(__m128i p, const KitHsbFilter& f) {
  const __m128i byte = _mm_set1_epi32(255);
  __m128 b = _mm_cvtepi32_ps(_mm_and_si128(p, byte));
  __m128 g = _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(p, 8), byte));
  __m128 r = _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(p, 16), byte));
  __m128 mx = _mm_max_ps(r, _mm_max_ps(g, b)), mn = _mm_min_ps(r, _mm_min_ps(g, b));
  __m128 d = _mm_sub_ps(mx, mn);
  __m128 hue = _mm_set1_ps(f.hueShift);
  if constexpr (!SetHue) {
    // Uses the same divisor guard as hsbPixel, computes all three candidate hues, and then picks
    // one per lane with masks.
    __m128 inv = _mm_div_ps(_mm_set1_ps(1.0f), _mm_max_ps(d, _mm_set1_ps(1.0f)));
    __m128 hr = _mm_mul_ps(_mm_sub_ps(g, b), inv);
    __m128 hg = _mm_add_ps(_mm_mul_ps(_mm_sub_ps(b, r), inv), _mm_set1_ps(2.0f));
    __m128 hb = _mm_add_ps(_mm_mul_ps(_mm_sub_ps(r, g), inv), _mm_set1_ps(4.0f));
    // isG excludes lanes already chosen for red, so the selection follows the scalar ternary's
    // red-first order.
    __m128 isR = _mm_cmpeq_ps(mx, r), isG = _mm_andnot_ps(isR, _mm_cmpeq_ps(mx, g));
    __m128 h = _mm_or_ps(_mm_and_ps(isR, hr), _mm_andnot_ps(isR, _mm_or_ps(_mm_and_ps(isG, hg), _mm_andnot_ps(isG, hb))));
    h = _mm_add_ps(h, hue);
    // Adds six in lanes that went negative, then wraps once, as hsbPixel does.
    h = _mm_add_ps(h, _mm_and_ps(_mm_cmplt_ps(h, _mm_setzero_ps()), _mm_set1_ps(6.0f)));
    hue = wrap6(h);
  }
  __m128 chroma = _mm_min_ps(mx, _mm_mul_ps(d, _mm_set1_ps(f.saturation)));
  __m128i cr = hsbChannel(mx, chroma, hue, 5), cg = hsbChannel(mx, chroma, hue, 3), cb = hsbChannel(mx, chroma, hue, 1);
  if constexpr (Bright) {
    cr = brightLane(cr, f);
    cg = brightLane(cg, f);
    cb = brightLane(cb, f);
  }
  // Takes alpha from the source pixel. Each channel is at most 255 after rounding, so each shift
  // lands in its own byte.
  __m128i out = _mm_and_si128(p, _mm_set1_epi32(static_cast<int>(0xFF000000u)));
  out = _mm_or_si128(out, _mm_slli_epi32(cr, 16));
  out = _mm_or_si128(out, _mm_slli_epi32(cg, 8));
  return _mm_or_si128(out, cb);
}

template <bool SetHue, bool Bright>
int hsbSse2(uint32_t* row, int n, const KitHsbFilter& f, int i) {
  // Starts at i, where a wider loop stopped, and returns the first pixel left for the scalar tail.
  for (; i + 4 <= n; i += 4) {
    __m128i* p = reinterpret_cast<__m128i*>(row + i);
    _mm_storeu_si128(p, hsbQuad<SetHue, Bright>(_mm_loadu_si128(p), f));
  }
  return i;
}
#endif

#if defined(__x86_64__)
#define KIT_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline

KIT_AVX2_INLINE __m256 wrap6(__m256 k) {
  const __m256 six = _mm256_set1_ps(6.0f);
  return _mm256_sub_ps(k, _mm256_and_ps(_mm256_cmp_ps(k, six, _CMP_GE_OQ), six));
}

KIT_AVX2_INLINE __m256i hsbChannel(__m256 mx, __m256 chroma, __m256 hue, float n) {
  __m256 k = wrap6(_mm256_add_ps(hue, _mm256_set1_ps(n)));
  __m256 w = _mm256_min_ps(k, _mm256_sub_ps(_mm256_set1_ps(4.0f), k));
  w = _mm256_max_ps(_mm256_setzero_ps(), _mm256_min_ps(_mm256_set1_ps(1.0f), w));
  return _mm256_cvttps_epi32(_mm256_add_ps(_mm256_sub_ps(mx, _mm256_mul_ps(chroma, w)), _mm256_set1_ps(0.5f)));
}

KIT_AVX2_INLINE __m256i brightLane(__m256i c, const KitHsbFilter& f) {
  const __m256i flip = _mm256_set1_epi32(f.brightFlip);
  __m256i t = _mm256_mullo_epi16(_mm256_xor_si256(c, flip), _mm256_set1_epi32(f.brightScale));
  __m256i q = _mm256_srli_epi32(_mm256_mulhi_epu16(t, _mm256_set1_epi16(static_cast<short>(0x8081))), 7);
  return _mm256_add_epi32(q, _mm256_and_si256(c, _mm256_cmpeq_epi32(flip, _mm256_set1_epi32(255))));
}

// hsbQuad eight pixels at a time (no fused multiply-add, so the same
// roundings as the scalar form).
template <bool SetHue, bool Bright>
__attribute__((target("avx2"))) int hsbAvx2(uint32_t* row, int n, const KitHsbFilter& f) {
  const __m256i byte = _mm256_set1_epi32(255);
  int i = 0;
  // Handles whole groups of eight only, so the returned count is a multiple of eight.
  for (; i + 8 <= n; i += 8) {
    __m256i* at = reinterpret_cast<__m256i*>(row + i);
    __m256i p = _mm256_loadu_si256(at);
    __m256 b = _mm256_cvtepi32_ps(_mm256_and_si256(p, byte));
    __m256 g = _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(p, 8), byte));
    __m256 r = _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(p, 16), byte));
    __m256 mx = _mm256_max_ps(r, _mm256_max_ps(g, b)), mn = _mm256_min_ps(r, _mm256_min_ps(g, b));
    __m256 d = _mm256_sub_ps(mx, mn);
    __m256 hue = _mm256_set1_ps(f.hueShift);
    if constexpr (!SetHue) {
      __m256 inv = _mm256_div_ps(_mm256_set1_ps(1.0f), _mm256_max_ps(d, _mm256_set1_ps(1.0f)));
      __m256 hr = _mm256_mul_ps(_mm256_sub_ps(g, b), inv);
      __m256 hg = _mm256_add_ps(_mm256_mul_ps(_mm256_sub_ps(b, r), inv), _mm256_set1_ps(2.0f));
      __m256 hb = _mm256_add_ps(_mm256_mul_ps(_mm256_sub_ps(r, g), inv), _mm256_set1_ps(4.0f));
      __m256 isR = _mm256_cmp_ps(mx, r, _CMP_EQ_OQ);
      __m256 isG = _mm256_andnot_ps(isR, _mm256_cmp_ps(mx, g, _CMP_EQ_OQ));
      // blendv takes its second operand where the mask's top bit is set. isR therefore wins over
      // isG, and hb is the default.
      __m256 h = _mm256_blendv_ps(_mm256_blendv_ps(hb, hg, isG), hr, isR);
      h = _mm256_add_ps(h, hue);
      h = _mm256_add_ps(h, _mm256_and_ps(_mm256_cmp_ps(h, _mm256_setzero_ps(), _CMP_LT_OQ), _mm256_set1_ps(6.0f)));
      hue = wrap6(h);
    }
    __m256 chroma = _mm256_min_ps(mx, _mm256_mul_ps(d, _mm256_set1_ps(f.saturation)));
    __m256i cr = hsbChannel(mx, chroma, hue, 5), cg = hsbChannel(mx, chroma, hue, 3);
    __m256i cb = hsbChannel(mx, chroma, hue, 1);
    if constexpr (Bright) {
      cr = brightLane(cr, f);
      cg = brightLane(cg, f);
      cb = brightLane(cb, f);
    }
    __m256i out = _mm256_and_si256(p, _mm256_set1_epi32(static_cast<int>(0xFF000000u)));
    out = _mm256_or_si256(out, _mm256_slli_epi32(cr, 16));
    out = _mm256_or_si256(out, _mm256_slli_epi32(cg, 8));
    _mm256_storeu_si256(at, _mm256_or_si256(out, cb));
  }
  return i;
}
#undef KIT_AVX2_INLINE

// The same sixteen pixels at a time, the row's end under a lane mask, so a
// row of any width takes no scalar step. AVX-512 brings fused multiply-add
// with it, which the compiler would use and round differently: kept off.
KIT_SEPARATE_ROUNDING_BEGIN
KIT_QUIET_INTRINSICS_BEGIN
#define KIT_AVX512 __attribute__((target("avx512f,avx512bw")))
#define KIT_AVX512_INLINE __attribute__((target("avx512f,avx512bw"), always_inline)) inline

KIT_AVX512_INLINE __m512 wrap6(__m512 k) {
  const __m512 six = _mm512_set1_ps(6.0f);
  // This is a masked subtract: lanes below six keep k unchanged.
  return _mm512_mask_sub_ps(k, _mm512_cmp_ps_mask(k, six, _CMP_GE_OQ), k, six);
}

KIT_AVX512_INLINE __m512i hsbChannel(__m512 mx, __m512 chroma, __m512 hue, float n) {
  __m512 k = wrap6(_mm512_add_ps(hue, _mm512_set1_ps(n)));
  __m512 w = _mm512_min_ps(k, _mm512_sub_ps(_mm512_set1_ps(4.0f), k));
  w = _mm512_max_ps(_mm512_setzero_ps(), _mm512_min_ps(_mm512_set1_ps(1.0f), w));
  return _mm512_cvttps_epi32(_mm512_add_ps(_mm512_sub_ps(mx, _mm512_mul_ps(chroma, w)), _mm512_set1_ps(0.5f)));
}

KIT_AVX512_INLINE __m512i brightLane(__m512i c, const KitHsbFilter& f) {
  __m512i t = _mm512_mullo_epi16(_mm512_xor_si512(c, _mm512_set1_epi32(f.brightFlip)), _mm512_set1_epi32(f.brightScale));
  __m512i q = _mm512_srli_epi32(_mm512_mulhi_epu16(t, _mm512_set1_epi16(static_cast<short>(0x8081))), 7);
  // Branches on the filter rather than comparing lanes, since brightFlip is the same for every
  // pixel.
  return f.brightFlip ? _mm512_add_epi32(q, c) : q;
}

template <bool SetHue, bool Bright>
KIT_AVX512_INLINE __m512i hsbSixteen(__m512i p, const KitHsbFilter& f) {
  const __m512i byte = _mm512_set1_epi32(255);
  __m512 b = _mm512_cvtepi32_ps(_mm512_and_si512(p, byte));
  __m512 g = _mm512_cvtepi32_ps(_mm512_and_si512(_mm512_srli_epi32(p, 8), byte));
  __m512 r = _mm512_cvtepi32_ps(_mm512_and_si512(_mm512_srli_epi32(p, 16), byte));
  __m512 mx = _mm512_max_ps(r, _mm512_max_ps(g, b)), mn = _mm512_min_ps(r, _mm512_min_ps(g, b));
  __m512 d = _mm512_sub_ps(mx, mn);
  __m512 hue = _mm512_set1_ps(f.hueShift);
  if constexpr (!SetHue) {
    __m512 inv = _mm512_div_ps(_mm512_set1_ps(1.0f), _mm512_max_ps(d, _mm512_set1_ps(1.0f)));
    __m512 hr = _mm512_mul_ps(_mm512_sub_ps(g, b), inv);
    __m512 hg = _mm512_add_ps(_mm512_mul_ps(_mm512_sub_ps(b, r), inv), _mm512_set1_ps(2.0f));
    __m512 hb = _mm512_add_ps(_mm512_mul_ps(_mm512_sub_ps(r, g), inv), _mm512_set1_ps(4.0f));
    __mmask16 isR = _mm512_cmp_ps_mask(mx, r, _CMP_EQ_OQ);
    __mmask16 isG = _mm512_cmp_ps_mask(mx, g, _CMP_EQ_OQ);
    // isG is not cleared of isR here, but the outer blend on isR still lets red win ties.
    __m512 h = _mm512_mask_blend_ps(isR, _mm512_mask_blend_ps(isG, hb, hg), hr);
    h = _mm512_add_ps(h, hue);
    // Adds six only in lanes where h is below zero.
    h = _mm512_mask_add_ps(h, _mm512_cmp_ps_mask(h, _mm512_setzero_ps(), _CMP_LT_OQ), h, _mm512_set1_ps(6.0f));
    hue = wrap6(h);
  }
  __m512 chroma = _mm512_min_ps(mx, _mm512_mul_ps(d, _mm512_set1_ps(f.saturation)));
  __m512i cr = hsbChannel(mx, chroma, hue, 5), cg = hsbChannel(mx, chroma, hue, 3);
  __m512i cb = hsbChannel(mx, chroma, hue, 1);
  if constexpr (Bright) {
    cr = brightLane(cr, f);
    cg = brightLane(cg, f);
    cb = brightLane(cb, f);
  }
  __m512i out = _mm512_and_si512(p, _mm512_set1_epi32(static_cast<int>(0xFF000000u)));
  out = _mm512_or_si512(out, _mm512_slli_epi32(cr, 16));
  out = _mm512_or_si512(out, _mm512_slli_epi32(cg, 8));
  return _mm512_or_si512(out, cb);
}

template <bool SetHue, bool Bright>
KIT_AVX512 int hsbAvx512(uint32_t* row, int n, const KitHsbFilter& f) {
  int i = 0;
  for (; i + 16 <= n; i += 16)
    _mm512_storeu_si512(row + i, hsbSixteen<SetHue, Bright>(_mm512_loadu_si512(row + i), f));
  if (i < n) {
    // The mask covers the 1 to 15 lanes left; for example, n = 20 leaves i = 16 and mask 0b1111.
    // The masked load zeroes the other lanes and reads nothing past the row.
    const __mmask16 left = static_cast<__mmask16>((1u << (n - i)) - 1);
    _mm512_mask_storeu_epi32(row + i, left, hsbSixteen<SetHue, Bright>(_mm512_maskz_loadu_epi32(left, row + i), f));
  }
  // Every pixel is done at this point, so the SSE2 loop and scalar tail that follow do nothing.
  return n;
}
#undef KIT_AVX512_INLINE
#undef KIT_AVX512
KIT_QUIET_INTRINSICS_END
KIT_SEPARATE_ROUNDING_END
#endif

template <bool SetHue, bool Bright>
void hsbRowVector(uint32_t* row, int n, const KitHsbFilter& f) {
  int i = 0;
#if defined(__x86_64__)
  // Only one of the wide forms runs. AVX2 can leave up to seven pixels for SSE2 and the scalar
  // loop.
  if (kitAvx512Drawing())
    i = hsbAvx512<SetHue, Bright>(row, n, f);
  else if (kitAvx2Drawing())
    i = hsbAvx2<SetHue, Bright>(row, n, f);
#endif
#if defined(__SSE2__)
  // Starts at 0 when neither wide form ran. After AVX2 it takes at most one more group of four.
  i = hsbSse2<SetHue, Bright>(row, n, f, i);
#endif
  for (; i < n; ++i) {
    // The tail uses the brightness table rather than brightLane, and both give the same channel
    // value.
    row[i] = hsbPixel(row[i], f);
    if constexpr (Bright) row[i] = brightPixel(row[i], f);
  }
}

}  // namespace

void kitHsbRowScalar(uint32_t* row, int n, const KitHsbFilter& f) {
  // Applies HSB over the whole row first, then brightness as a separate pass.
  for (int i = 0; i < n; ++i) row[i] = hsbPixel(row[i], f);
  if (f.bright) kitChannelTableRow(row, n, f.brightness);
}

void kitHsbRow(uint32_t* row, int n, const KitHsbFilter& f) {
  // Choosing one of four instantiations lets the mode and brightness tests compile out of the
  // inner loops.
  if (f.setHue)
    f.bright ? hsbRowVector<true, true>(row, n, f) : hsbRowVector<true, false>(row, n, f);
  else
    f.bright ? hsbRowVector<false, true>(row, n, f) : hsbRowVector<false, false>(row, n, f);
}

void kitChannelTableRow(uint32_t* row, int n, const uint8_t table[256]) {
  // Red, green and blue each index the table, and the alpha bits stay as they were.
  for (int i = 0; i < n; ++i) {
    uint32_t p = row[i];
    row[i] = (p & 0xFF000000u) | (uint32_t(table[(p >> 16) & 255u]) << 16) |
             (uint32_t(table[(p >> 8) & 255u]) << 8) | table[p & 255u];
  }
}
