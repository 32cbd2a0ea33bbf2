#include "platform/blend.h"

#include <algorithm>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/draw_state.h"
#include "platform/mask_screen.h"

// Channel maths work on two channels at once (red and blue in one word,
// green alone) with 0..256 weights, so a weight of 256 reproduces the
// source exactly and the error against the exact /255 formulas stays within
// one step.

namespace {

inline uint32_t to256(uint32_t v) { return v + (v >> 7); }

inline uint32_t mix(uint32_t s, uint32_t d, uint32_t a) {
  uint32_t ia = 256 - a;
  uint32_t rb = (((s & 0xFF00FFu) * a + (d & 0xFF00FFu) * ia) >> 8) & 0xFF00FFu;
  uint32_t g = (((s & 0xFF00u) * a + (d & 0xFF00u) * ia) >> 8) & 0xFF00u;
  return rb | g;
}

inline uint32_t weighted(uint32_t s, uint32_t a) {
  return ((((s & 0xFF00FFu) * a) >> 8) & 0xFF00FFu) | ((((s & 0xFF00u) * a) >> 8) & 0xFF00u);
}

inline uint32_t addSat(uint32_t d, uint32_t t) {
  uint32_t rb = (d & 0xFF00FFu) + (t & 0xFF00FFu);
  uint32_t c = rb & 0x01000100u;
  rb = (rb | (c - (c >> 8))) & 0xFF00FFu;
  uint32_t g = (d & 0xFF00u) + (t & 0xFF00u);
  c = g & 0x10000u;
  g = (g | (c - (c >> 8))) & 0xFF00u;
  return rb | g;
}

inline uint32_t subSat(uint32_t d, uint32_t t) {
  uint32_t rb = ((d & 0xFF00FFu) | 0x01000100u) - (t & 0xFF00FFu);
  uint32_t k = rb & 0x01000100u;
  rb &= (k - (k >> 8));
  uint32_t g = ((d & 0xFF00u) | 0x10000u) - (t & 0xFF00u);
  k = g & 0x10000u;
  g &= (k - (k >> 8));
  return (rb & 0xFF00FFu) | (g & 0xFF00u);
}

inline uint32_t multiply(uint32_t d, uint32_t s) {
  uint32_t r = (((d >> 16) & 255u) * to256((s >> 16) & 255u)) >> 8;
  uint32_t g = (((d >> 8) & 255u) * to256((s >> 8) & 255u)) >> 8;
  uint32_t b = ((d & 255u) * to256(s & 255u)) >> 8;
  return (r << 16) | (g << 8) | b;
}

inline uint32_t brighten(uint32_t s, const KitSpanOp& op) {
  uint32_t r = (((s >> 16) & 255u) * op.red) >> 8;
  uint32_t g = (((s >> 8) & 255u) * op.green) >> 8;
  uint32_t b = ((s & 255u) * op.blue) >> 8;
  return (s & 0xFF000000u) | (r << 16) | (g << 8) | b;
}

// The colour a mode gives from source s over destination d at weight a
// (0..256); alpha of the result is left to the caller.
template <int Mode>
inline uint32_t combine(uint32_t s, uint32_t d, uint32_t a) {
  if constexpr (Mode == 0 || Mode == 1) return mix(s, d, a);
  if constexpr (Mode == 2) return addSat(d, weighted(s, a));
  if constexpr (Mode == 3) return subSat(d, weighted(s, a));
  if constexpr (Mode == 4 || Mode == 11) return mix(multiply(d, s), d, a);
  if constexpr (Mode == 10) return mix(~s, d, a);
  return d;
}

// Weight of one source pixel: its alpha (when used) times the blend
// parameter times what the mask lets through. Multiply (4) uses the
// parameter only and skips fully transparent pixels.
template <int Mode, bool UseAlpha, bool Mask>
inline uint32_t weightOf(uint32_t s, uint32_t param, const uint8_t* mask, int i) {
  uint32_t a;
  if constexpr (Mode == 4) {
    a = (UseAlpha && (s >> 24) == 0) ? 0 : param;
  } else {
    a = UseAlpha ? (to256(s >> 24) * param) >> 8 : param;
  }
  if constexpr (Mask) a = (a * to256(255u - mask[i])) >> 8;
  return a;
}

#if defined(__SSE2__)
// The alpha blend of the common case (alpha or none mode, source alpha,
// no brightness, no mask, opaque target), four pixels at a time in 16-bit
// lanes: out = (s * a + d * (256 - a)) >> 8 with a = alpha * param.
// Returns how many pixels it handled; the caller finishes the rest.
int alphaSpanSse2(uint32_t* dst, const uint32_t* src, int n, uint32_t param) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i full = _mm_set1_epi16(256);
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  const __m128i paramV = _mm_set1_epi32(static_cast<int>(param));
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    __m128i a = _mm_srli_epi32(s, 24);
    a = _mm_add_epi32(a, _mm_srli_epi32(a, 7));  // 0..256
    if (param != 256) a = _mm_srli_epi32(_mm_mullo_epi16(a, paramV), 8);
    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    __m128i aLo = _mm_unpacklo_epi32(a, a);
    aLo = _mm_shufflehi_epi16(_mm_shufflelo_epi16(aLo, _MM_SHUFFLE(2, 2, 0, 0)), _MM_SHUFFLE(2, 2, 0, 0));
    __m128i aHi = _mm_unpackhi_epi32(a, a);
    aHi = _mm_shufflehi_epi16(_mm_shufflelo_epi16(aHi, _MM_SHUFFLE(2, 2, 0, 0)), _MM_SHUFFLE(2, 2, 0, 0));
    __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), aLo),
                               _mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), _mm_sub_epi16(full, aLo)));
    __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), aHi),
                               _mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), _mm_sub_epi16(full, aHi)));
    __m128i out = _mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_or_si128(out, opaque));
  }
  return i;
}
#endif

template <int Mode, bool UseAlpha, bool Bright, bool Mask>
void spanOpaque(uint32_t* dst, const uint32_t* src, int n, const uint8_t* mask, const KitSpanOp& op) {
  const uint32_t param = op.param;
  if constexpr ((Mode == 0 || Mode == 1) && !UseAlpha && !Bright && !Mask) {
    if (param == 256) {
      for (int i = 0; i < n; ++i) dst[i] = src[i] | 0xFF000000u;
      return;
    }
  }
  int start = 0;
#if defined(__SSE2__)
  if constexpr ((Mode == 0 || Mode == 1) && UseAlpha && !Bright && !Mask) start = alphaSpanSse2(dst, src, n, param);
#endif
  for (int i = start; i < n; ++i) {
    uint32_t s = src[i];
    uint32_t a = weightOf<Mode, UseAlpha, Mask>(s, param, mask, i);
    if (a == 0) continue;
    if constexpr (Bright) s = brighten(s, op);
    if constexpr (Mode == 0 || Mode == 1) {
      if (a == 256) {
        dst[i] = s | 0xFF000000u;
        continue;
      }
    }
    dst[i] = combine<Mode>(s, dst[i], a) | 0xFF000000u;
  }
}

// Targets with their own alpha (drawable graphs made with alpha): the
// alpha modes composite "over" exactly, so drawing an image onto a cleared
// graph copies it; the other modes change colour and keep the target alpha.
template <int Mode>
void spanAlphaTarget(uint32_t* dst, const uint32_t* src, int n, const uint8_t* mask, const KitSpanOp& op) {
  for (int i = 0; i < n; ++i) {
    uint32_t s = src[i];
    uint32_t a = op.useAlpha ? (mask ? weightOf<Mode, true, true>(s, op.param, mask, i)
                                     : weightOf<Mode, true, false>(s, op.param, mask, i))
                             : (mask ? weightOf<Mode, false, true>(s, op.param, mask, i)
                                     : weightOf<Mode, false, false>(s, op.param, mask, i));
    if (a == 0) continue;
    s = brighten(s, op);
    uint32_t d = dst[i];
    if constexpr (Mode == 0 || Mode == 1 || Mode == 10) {
      if constexpr (Mode == 10) s = ~s;
      uint32_t sa = (a * 255 + 128) >> 8;  // back to 0..255
      uint32_t da = d >> 24;
      uint32_t keep = da * (255 - sa);  // destination share, scaled by 255
      uint32_t outA255 = sa * 255 + keep;
      if (outA255 == 0) {
        dst[i] = 0;
        continue;
      }
      uint32_t out = 0;
      for (int shift = 0; shift <= 16; shift += 8) {
        uint32_t c = (((s >> shift) & 255u) * sa * 255 + ((d >> shift) & 255u) * keep + outA255 / 2) / outA255;
        out |= std::min(c, 255u) << shift;
      }
      dst[i] = out | (((outA255 + 127) / 255) << 24);
    } else {
      dst[i] = (combine<Mode>(s, d, a) & 0xFFFFFFu) | (d & 0xFF000000u);
    }
  }
}

void spanNothing(uint32_t*, const uint32_t*, int, const uint8_t*, const KitSpanOp&) {}

template <int Mode>
KitSpanFn pickOpaque(bool useAlpha, bool bright, bool mask) {
  int k = (useAlpha ? 4 : 0) | (bright ? 2 : 0) | (mask ? 1 : 0);
  switch (k) {
    case 0: return spanOpaque<Mode, false, false, false>;
    case 1: return spanOpaque<Mode, false, false, true>;
    case 2: return spanOpaque<Mode, false, true, false>;
    case 3: return spanOpaque<Mode, false, true, true>;
    case 4: return spanOpaque<Mode, true, false, false>;
    case 5: return spanOpaque<Mode, true, false, true>;
    case 6: return spanOpaque<Mode, true, true, false>;
    default: return spanOpaque<Mode, true, true, true>;
  }
}

KitSpanFn pick(int mode, bool alphaTarget, bool useAlpha, bool bright, bool mask) {
  switch (mode) {
    case 0: return alphaTarget ? spanAlphaTarget<0> : pickOpaque<0>(useAlpha, bright, mask);
    case 1: return alphaTarget ? spanAlphaTarget<1> : pickOpaque<1>(useAlpha, bright, mask);
    case 2: return alphaTarget ? spanAlphaTarget<2> : pickOpaque<2>(useAlpha, bright, mask);
    case 3: return alphaTarget ? spanAlphaTarget<3> : pickOpaque<3>(useAlpha, bright, mask);
    case 4: return alphaTarget ? spanAlphaTarget<4> : pickOpaque<4>(useAlpha, bright, mask);
    case 10: return alphaTarget ? spanAlphaTarget<10> : pickOpaque<10>(useAlpha, bright, mask);
    case 11: return alphaTarget ? spanAlphaTarget<11> : pickOpaque<11>(useAlpha, bright, mask);
    default: return spanNothing;
  }
}

}  // namespace

KitSpanOp kitPrepareSpan(bool useAlpha, const KitView& target) {
  const KitDrawState& st = kitDrawState();
  KitSpanOp op;
  op.mode = st.blendMode;
  // Mode 0 draws the source as it is; its parameter has no meaning.
  op.param = st.blendMode == 0 ? 256 : to256(uint32_t(st.blendParam));
  op.red = to256(uint32_t(st.red));
  op.green = to256(uint32_t(st.green));
  op.blue = to256(uint32_t(st.blue));
  op.useAlpha = useAlpha;
  op.maskOn = kitMaskScreenActive();
  op.nothing = op.param == 0;
  bool bright = op.red != 256 || op.green != 256 || op.blue != 256;
  op.plain = pick(op.mode, target.alpha, useAlpha, bright, false);
  op.masked = pick(op.mode, target.alpha, useAlpha, bright, true);
  return op;
}

void kitBlendRow(const KitSpanOp& op, const KitView& target, int x, int y, const uint32_t* src, int n) {
  if (n <= 0 || op.nothing) return;
  uint32_t* dst = target.row(y) + x;
  if (op.maskOn) {
    int maskWidth = 0;
    const uint8_t* mask = kitMaskScreenRow(y, maskWidth);
    if (mask) {
      int inMask = std::clamp(maskWidth - x, 0, n);
      if (inMask > 0) op.masked(dst, src, inMask, mask + x, op);
      if (inMask < n) op.plain(dst + inMask, src + inMask, n - inMask, nullptr, op);
      return;
    }
  }
  op.plain(dst, src, n, nullptr, op);
}

uint32_t* kitScratchRow(int slot, int n) {
  thread_local std::vector<uint32_t> rows[4];
  std::vector<uint32_t>& r = rows[slot & 3];
  if (r.size() < static_cast<size_t>(n)) r.resize(static_cast<size_t>(n) + 64);
  return r.data();
}
