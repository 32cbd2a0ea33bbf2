#include "platform/blend.h"

#include <algorithm>
#include <iterator>
#include <atomic>
#include <chrono>
#include <ctime>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/draw_batch.h"
#include "platform/draw_state.h"
#include "platform/mask_screen.h"
#include "platform/pixel_vector.h"
#include "platform/raster.h"
#include "platform/thread_start.h"

// Channel maths work on two channels at once (red and blue in one word,
// green alone) with 0..256 weights, so a weight of 256 reproduces the
// source exactly and the error against the exact /255 formulas stays within
// one step.

namespace {

inline uint32_t to256(uint32_t v) { return v + (v >> 7); }

// What a partly transparent premultiplied sample adds to its blend sum
// (premultipliedOver): half a level for rounding and a quarter for the
// truncation of the interpolation, which lowers premultiplied colour on
// average. Mode 10 adds alpha - colour, where the lowered colour makes up
// for the lowered alpha, and the lowered alpha already keeps more of the
// target: it adds nothing. Held to the exact formula by the tests.
constexpr short partialAlphaBias(int mode) { return mode == 10 ? 0 : 192; }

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
inline uint32_t combineChannels(uint32_t s, uint32_t d, uint32_t a) {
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
#include "platform/blend_sse2.h"

#include "platform/blend_avx2.h"

#include "platform/blend_avx512.h"
#endif

// AVX2 when the processor has it, chosen once at start-up; tests switch
// it off to hold the SSE2 forms to the reference too.
bool detectAvx2() {
#if defined(KIT_HAVE_AVX2_KERNELS)
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
#else
  return false;
#endif
}
const bool avx2Supported = detectAvx2();

// Wide: may start with the AVX2 kernel (the rectangle form runs it over
// all rows first and finishes the columns past the last eight with this).
template <int Mode, bool UseAlpha, bool Bright, bool Mask, bool Vector, bool Wide = true>
__attribute__((always_inline)) inline void spanOpaque(uint32_t* dst, const uint32_t* src, int n, const uint8_t* mask, const KitSpanOp& op) {
  const uint32_t param = op.param;
  if constexpr ((Mode == 0 || Mode == 1) && !UseAlpha && !Bright && !Mask) {
    if (param == 256) {
      for (int i = 0; i < n; ++i) dst[i] = src[i] | 0xFF000000u;
      return;
    }
  }
  int start = 0;
#if defined(__SSE2__)
  if constexpr (Vector) {
#if defined(KIT_HAVE_AVX512_KERNELS)
    if constexpr (!Mask && Wide) {
      if (op.avx512) return avx512::rect<Mode, UseAlpha, Bright>(dst, 0, src, 0, n, 1, op);
    }
#endif
#if defined(KIT_HAVE_AVX2_KERNELS)
    if constexpr (!Mask && Wide) {
      if (kitAvx2On && n >= 8) {
        start = n & ~7;
        avx2::rect<Mode, UseAlpha, Bright>(dst, 0, src, 0, start, 1, op);
      }
    }
#endif
    start += sse::span<Mode, UseAlpha, Bright, Mask>(dst + start, src + start, n - start, mask, op);
  }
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
    dst[i] = combineChannels<Mode>(s, dst[i], a) | 0xFF000000u;
  }
}

// Targets with their own alpha (drawable graphs made with alpha): the
// alpha modes composite "over" exactly, so drawing an image onto a cleared
// graph copies it; the other modes change colour and keep the target alpha.
// Source s over target d at opacity sa (1..255), rounded to nearest.
inline uint32_t over(uint32_t s, uint32_t d, uint32_t sa) {
  const uint32_t da = d >> 24;
  // A clear target pixel takes the source as it is (the general formula
  // reduces to exactly this), an opaque one divides by a constant.
  if (da == 0) return (s & 0xFFFFFFu) | (sa << 24);
  uint32_t keep = da * (255 - sa);  // destination share, scaled by 255
  uint32_t out = 0;
  if (da == 255) {
    for (int shift = 0; shift <= 16; shift += 8) {
      uint32_t c = (((s >> shift) & 255u) * sa * 255 + ((d >> shift) & 255u) * keep + 65025u / 2) / 65025u;
      out |= std::min(c, 255u) << shift;
    }
    return out | 0xFF000000u;
  }
  uint32_t outA255 = sa * 255 + keep;
  for (int shift = 0; shift <= 16; shift += 8) {
    uint32_t c = (((s >> shift) & 255u) * sa * 255 + ((d >> shift) & 255u) * keep + outA255 / 2) / outA255;
    out |= std::min(c, 255u) << shift;
  }
  return out | (((outA255 + 127) / 255) << 24);
}

template <int Mode, bool UseAlpha, bool Mask>
__attribute__((always_inline)) inline void spanAlphaTarget(uint32_t* dst, const uint32_t* src, int n, const uint8_t* mask, const KitSpanOp& op) {
  for (int i = 0; i < n; ++i) {
    uint32_t s = src[i];
    uint32_t a = weightOf<Mode, UseAlpha, Mask>(s, op.param, mask, i);
    if (a == 0) continue;
    s = brighten(s, op);
    uint32_t d = dst[i];
    if constexpr (Mode == 0 || Mode == 1 || Mode == 10) {
      if constexpr (Mode == 10) s = ~s;
      dst[i] = over(s, d, (a * 255 + 128) >> 8);  // a back to 0..255
    } else {
      dst[i] = (combineChannels<Mode>(s, d, a) & 0xFFFFFFu) | (d & 0xFF000000u);
    }
  }
}

// A premultiplied source pixel (colour c times alpha / 255) over an opaque
// target pixel d: d (256 - a) + c p, over 256, with a = alpha p / 255
// rounded up, the weight of a straight pixel; no colour weighted by alpha,
// so no division where the sample was interpolated. At alpha 255 this is
// the straight kernels' sum to the bit, so opaque pixels draw the same
// either way. c <= alpha and a 255 >= alpha p keep the sum within 65280.
// The modes as for straight sources, with 255 - c premultiplied being
// alpha - c; multiply (4) has no such form.
template <int Mode, bool Bright>
inline uint32_t premultipliedOver(uint32_t s, uint32_t d, const KitSpanOp& op) {
  const uint32_t alpha = s >> 24, p = op.param;
  const uint32_t a = (alpha * p + 254) / 255;
  const uint32_t bright[3] = {op.blue, op.green, op.red};
  uint32_t out = 0xFF000000u;
  for (int ch = 0; ch < 3; ++ch) {
    const int shift = 8 * ch;
    const uint32_t dc = (d >> shift) & 255u;
    uint32_t c = (s >> shift) & 255u;
    if constexpr (Bright) c = (c * bright[ch]) >> 8;
    if constexpr (Mode == 10) c = alpha - c;
    if constexpr (Mode == 11) c = (dc * to256(c) + (alpha == 255 ? 0 : 128)) >> 8;
    uint32_t r;
    if constexpr (Mode == 2) r = std::min(dc + ((c * p) >> 8), 255u);
    else if constexpr (Mode == 3) r = dc - std::min(dc, (c * p) >> 8);
    else r = (dc * (256 - a) + c * p + (alpha == 255 ? 0 : partialAlphaBias(Mode))) >> 8;
    out |= r << shift;
  }
  return out;
}

template <int Mode, bool Bright, bool Vector>
void spanPremultiplied(uint32_t* dst, const uint32_t* src, int n, const uint8_t*, const KitSpanOp& op) {
  int start = 0;
#if defined(__SSE2__)
  if constexpr (Vector) {
#if defined(KIT_HAVE_AVX512_KERNELS)
    if (op.avx512) return avx512::premultipliedRow<Mode, Bright>(dst, src, n, op);
#endif
#if defined(KIT_HAVE_AVX2_KERNELS)
    if (kitAvx2On) return avx2::premultipliedRow<Mode, Bright>(dst, src, n, op);
#endif
    start = sse::premultipliedSpan<Mode, Bright>(dst, src, n, op);
  }
#endif
  for (int i = start; i < n; ++i)
    if (src[i] >> 24) dst[i] = premultipliedOver<Mode, Bright>(src[i], dst[i], op);
}

void spanNothing(uint32_t*, const uint32_t*, int, const uint8_t*, const KitSpanOp&) {}

// A rectangle through one span kernel, the kernel inlined: one indirect
// call per draw rather than one per row.
template <KitSpanFn Span>
void rectOf(uint32_t* dst, int dstPitch, const uint32_t* src, int srcPitch, int n, int rows, const KitSpanOp& op) {
  for (int r = 0; r < rows; ++r, dst += dstPitch, src += srcPitch) Span(dst, src, n, nullptr, op);
}

// An opaque-target rectangle: the AVX2 kernel over every row's columns in
// eights, then the narrower kernels over what is left of each row.
template <int Mode, bool UseAlpha, bool Bright, bool Mask, bool Vector>
void rectOpaque(uint32_t* dst, int dstPitch, const uint32_t* src, int srcPitch, int n, int rows,
                const KitSpanOp& op) {
  int done = 0;
#if defined(KIT_HAVE_AVX2_KERNELS)
  if constexpr (Vector && !Mask) {
    if (kitAvx2On && n >= 8) {
      done = n & ~7;
      if (done < 32)
        avx2::narrowRect<Mode, UseAlpha, Bright>(dst, dstPitch, src, srcPitch, done, rows, op);
      else
        avx2::rect<Mode, UseAlpha, Bright>(dst, dstPitch, src, srcPitch, done, rows, op);
      if (done == n) return;
    }
  }
#endif
  for (int r = 0; r < rows; ++r, dst += dstPitch, src += srcPitch)
    spanOpaque<Mode, UseAlpha, Bright, Mask, Vector, false>(dst + done, src + done, n - done, nullptr, op);
}

// What a pick returns for a kernel: the span kernel itself or its
// rectangle form.
struct AsSpan {
  using Fn = KitSpanFn;
  template <KitSpanFn Span>
  static Fn get() { return Span; }
  template <int Mode, bool UseAlpha, bool Bright, bool Mask, bool Vector>
  static Fn opaque() { return spanOpaque<Mode, UseAlpha, Bright, Mask, Vector>; }
};
struct AsRect {
  using Fn = KitRectFn;
  template <KitSpanFn Span>
  static Fn get() { return rectOf<Span>; }
  template <int Mode, bool UseAlpha, bool Bright, bool Mask, bool Vector>
  static Fn opaque() { return rectOpaque<Mode, UseAlpha, Bright, Mask, Vector>; }
};

// Widths of whole eights: the AVX2 kernels themselves, when they serve.
template <bool Narrow>
struct AsEights : AsRect {
  template <int Mode, bool UseAlpha, bool Bright, bool Mask, bool Vector>
  static Fn opaque() {
#if defined(KIT_HAVE_AVX2_KERNELS)
    if constexpr (Vector && !Mask) {
      if (kitAvx2On) return Narrow ? avx2::narrowRect<Mode, UseAlpha, Bright> : avx2::rect<Mode, UseAlpha, Bright>;
    }
#endif
    return rectOpaque<Mode, UseAlpha, Bright, Mask, Vector>;
  }
};

template <class As, int Mode, bool Vector>
typename As::Fn pickOpaque(bool useAlpha, bool bright, bool mask) {
  int k = (useAlpha ? 4 : 0) | (bright ? 2 : 0) | (mask ? 1 : 0);
  switch (k) {
    case 0: return As::template opaque<Mode, false, false, false, Vector>();
    case 1: return As::template opaque<Mode, false, false, true, Vector>();
    case 2: return As::template opaque<Mode, false, true, false, Vector>();
    case 3: return As::template opaque<Mode, false, true, true, Vector>();
    case 4: return As::template opaque<Mode, true, false, false, Vector>();
    case 5: return As::template opaque<Mode, true, false, true, Vector>();
    case 6: return As::template opaque<Mode, true, true, false, Vector>();
    default: return As::template opaque<Mode, true, true, true, Vector>();
  }
}

template <class As, int Mode>
typename As::Fn pickAlphaTarget(bool useAlpha, bool mask) {
  if (useAlpha)
    return mask ? As::template get<spanAlphaTarget<Mode, true, true>>()
                : As::template get<spanAlphaTarget<Mode, true, false>>();
  return mask ? As::template get<spanAlphaTarget<Mode, false, true>>()
              : As::template get<spanAlphaTarget<Mode, false, false>>();
}

template <class As, int Mode>
typename As::Fn pickMode(bool alphaTarget, bool useAlpha, bool bright, bool mask, bool vector) {
  if (alphaTarget) return pickAlphaTarget<As, Mode>(useAlpha, mask);
  return vector ? pickOpaque<As, Mode, true>(useAlpha, bright, mask)
                : pickOpaque<As, Mode, false>(useAlpha, bright, mask);
}

template <class As>
typename As::Fn pick(int mode, bool alphaTarget, bool useAlpha, bool bright, bool mask, bool vector) {
  switch (mode) {
    case 0: return pickMode<As, 0>(alphaTarget, useAlpha, bright, mask, vector);
    case 1: return pickMode<As, 1>(alphaTarget, useAlpha, bright, mask, vector);
    case 2: return pickMode<As, 2>(alphaTarget, useAlpha, bright, mask, vector);
    case 3: return pickMode<As, 3>(alphaTarget, useAlpha, bright, mask, vector);
    case 4: return pickMode<As, 4>(alphaTarget, useAlpha, bright, mask, vector);
    case 10: return pickMode<As, 10>(alphaTarget, useAlpha, bright, mask, vector);
    case 11: return pickMode<As, 11>(alphaTarget, useAlpha, bright, mask, vector);
    default: return As::template get<spanNothing>();
  }
}

template <class As, int Mode>
typename As::Fn pickPremultipliedMode(bool bright, bool vector) {
  if (bright)
    return vector ? As::template get<spanPremultiplied<Mode, true, true>>()
                  : As::template get<spanPremultiplied<Mode, true, false>>();
  return vector ? As::template get<spanPremultiplied<Mode, false, true>>()
                : As::template get<spanPremultiplied<Mode, false, false>>();
}

// Null for multiply (4), which needs the straight colour.
template <class As>
typename As::Fn pickPremultiplied(int mode, bool bright, bool vector) {
  switch (mode) {
    case 0: return pickPremultipliedMode<As, 0>(bright, vector);
    case 1: return pickPremultipliedMode<As, 1>(bright, vector);
    case 2: return pickPremultipliedMode<As, 2>(bright, vector);
    case 3: return pickPremultipliedMode<As, 3>(bright, vector);
    case 10: return pickPremultipliedMode<As, 10>(bright, vector);
    case 11: return pickPremultipliedMode<As, 11>(bright, vector);
    default: return nullptr;
  }
}

#if defined(KIT_HAVE_AVX512_KERNELS)
template <int Mode>
KitRectFn avx512RectOf(bool useAlpha, bool bright, bool narrow) {
  if (useAlpha) {
    if (bright) return narrow ? avx512::narrowRect<Mode, true, true> : avx512::rect<Mode, true, true>;
    return narrow ? avx512::narrowRect<Mode, true, false> : avx512::rect<Mode, true, false>;
  }
  if (bright) return narrow ? avx512::narrowRect<Mode, false, true> : avx512::rect<Mode, false, true>;
  return narrow ? avx512::narrowRect<Mode, false, false> : avx512::rect<Mode, false, false>;
}

// The AVX-512 rectangle kernel of a mode onto opaque targets outside the
// mask screen (it takes any width), or null; narrow: widths of 8, 16, 24.
KitRectFn avx512Rect(int mode, bool useAlpha, bool bright, bool narrow) {
  switch (mode) {
    case 0: return avx512RectOf<0>(useAlpha, bright, narrow);
    case 1: return avx512RectOf<1>(useAlpha, bright, narrow);
    case 2: return avx512RectOf<2>(useAlpha, bright, narrow);
    case 3: return avx512RectOf<3>(useAlpha, bright, narrow);
    case 4: return avx512RectOf<4>(useAlpha, bright, narrow);
    case 10: return avx512RectOf<10>(useAlpha, bright, narrow);
    case 11: return avx512RectOf<11>(useAlpha, bright, narrow);
    default: return nullptr;
  }
}
// The AVX-512 kernels for premultiplied sources of one mode: rectangles
// and batches of rows anywhere on the target.
struct Avx512Premultiplied {
  KitRectFn rect = nullptr;
  KitRowsFn batch = nullptr;
};

template <int Mode>
Avx512Premultiplied avx512PremultipliedOf(bool bright) {
  if (bright) return {avx512::premultipliedRect<Mode, true>, avx512::premultipliedBatch<Mode, true>};
  return {avx512::premultipliedRect<Mode, false>, avx512::premultipliedBatch<Mode, false>};
}

// None where the mode has none (multiply).
Avx512Premultiplied avx512PremultipliedKernels(int mode, bool bright) {
  switch (mode) {
    case 0: return avx512PremultipliedOf<0>(bright);
    case 1: return avx512PremultipliedOf<1>(bright);
    case 2: return avx512PremultipliedOf<2>(bright);
    case 3: return avx512PremultipliedOf<3>(bright);
    case 10: return avx512PremultipliedOf<10>(bright);
    case 11: return avx512PremultipliedOf<11>(bright);
    default: return {};
  }
}
#endif

bool& referenceDrawing() {
  static bool on = false;
  return on;
}

}  // namespace

bool kitAvx2On = avx2Supported;

namespace {

void fillLanes(KitSpanOp& op) {
  KitSpanLanes& l = op.lanes;
  std::fill(std::begin(l.param), std::end(l.param), static_cast<uint16_t>(op.param));
  std::fill(std::begin(l.paramHigh), std::end(l.paramHigh), static_cast<uint16_t>(op.param << 8));
  std::fill(std::begin(l.brightEven), std::end(l.brightEven), (op.red << 16) | op.blue);
  std::fill(std::begin(l.brightOdd), std::end(l.brightOdd), (256u << 16) | op.green);
  std::fill(std::begin(l.partialBias), std::end(l.partialBias), static_cast<uint16_t>(partialAlphaBias(op.mode)));
  std::fill(std::begin(l.evenBytes), std::end(l.evenBytes), 0x00FF00FFu);
  std::fill(std::begin(l.oddBytes), std::end(l.oddBytes), 0xFF00FF00u);
  std::fill(std::begin(l.opaque), std::end(l.opaque), 0xFF000000u);
  for (int i = 0; i < 32; ++i) l.alphaPairs[i] = static_cast<int8_t>(i & 1 ? -1 : (i & 12) + 3);
}

KitSpanOp prepare(const KitDrawState& st, bool useAlpha, bool alphaTarget, bool maskOn, bool vector,
                  bool premultiplied) {
  KitSpanOp op;
  op.mode = st.blendMode;
  // Mode 0 draws the source as it is; its parameter has no meaning.
  op.param = st.blendMode == 0 ? 256 : to256(uint32_t(st.blendParam));
  op.red = to256(uint32_t(st.red));
  op.green = to256(uint32_t(st.green));
  op.blue = to256(uint32_t(st.blue));
  op.useAlpha = useAlpha;
  op.maskOn = maskOn;
  op.premultiplied = premultiplied;
  op.nothing = op.param == 0;
  bool bright = op.red != 256 || op.green != 256 || op.blue != 256;
  // The AVX-512 kernels serve opaque targets only.
  op.avx512 = vector && !alphaTarget && kitAvx512Drawing();
  fillLanes(op);
  if (premultiplied) {
    // Only ever prepared without the mask screen and onto opaque targets.
    op.plain = op.masked = pickPremultiplied<AsSpan>(op.mode, bright, vector);
    op.rect = op.narrowEights = op.eights = pickPremultiplied<AsRect>(op.mode, bright, vector);
#if defined(KIT_HAVE_AVX512_KERNELS)
    if (op.avx512 && op.rect) {
      const Avx512Premultiplied kernels = avx512PremultipliedKernels(op.mode, bright);
      op.rect = op.narrowEights = op.eights = kernels.rect;
      op.rows = kernels.batch;
    }
#endif
    return op;
  }
  op.plain = pick<AsSpan>(op.mode, alphaTarget, useAlpha, bright, false, vector);
  op.masked = pick<AsSpan>(op.mode, alphaTarget, useAlpha, bright, true, vector);
  op.rect = pick<AsRect>(op.mode, alphaTarget, useAlpha, bright, false, vector);
  op.narrowEights = pick<AsEights<true>>(op.mode, alphaTarget, useAlpha, bright, false, vector);
  op.eights = pick<AsEights<false>>(op.mode, alphaTarget, useAlpha, bright, false, vector);
#if defined(KIT_HAVE_AVX512_KERNELS)
  if (op.avx512 && avx512Rect(op.mode, useAlpha, bright, false)) {
    op.rect = op.eights = avx512Rect(op.mode, useAlpha, bright, false);
    op.narrowEights = avx512Rect(op.mode, useAlpha, bright, true);
  }
#endif
  return op;
}

}  // namespace

thread_local constinit KitPickedSpans kitPickedSpans;

// Out of line: every draw passes the test in kitPreparedSpan, few come here.
__attribute__((noinline)) const KitSpanOp& kitPickSpanAgain(int kind, bool useAlpha, bool alphaTarget) {
  KitPickedSpans& picked = kitPickedSpans;
  if (picked.changes != kitDrawStateChanges) {
    picked.changes = kitDrawStateChanges;
    picked.ready = 0;
  }
  picked.ops[kind] = prepare(kitDrawState(), useAlpha, alphaTarget, kitMaskScreenActive(), !referenceDrawing(),
                             kind == kKitPremultipliedKind);
  picked.ready |= 1u << kind;
  return picked.ops[kind];
}

const KitSpanOp* kitPreparePremultipliedSpan(const KitView& target) {
  if (target.alpha || kitMaskScreenActive() || referenceDrawing()) return nullptr;
  const KitSpanOp& op = kitPreparedSpan(kKitPremultipliedKind, true, false);
  return op.plain ? &op : nullptr;
}

void kitBlendRectMasked(const KitSpanOp& op, const KitView& target, int x, int y, const uint32_t* src, int srcPitch,
                        int n, int rows) {
  for (int r = 0; r < rows; ++r) kitBlendRow(op, target, x, y + r, src + static_cast<int64_t>(r) * srcPitch, n);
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

void kitBlendRows(const KitSpanOp& op, const KitView& target, const KitRowSpan* rows, int count) {
  if (op.nothing) return;
  if (op.rows && !op.maskOn) return op.rows(target, rows, count, op);
  for (int i = 0; i < count; ++i) kitBlendRow(op, target, rows[i].x, rows[i].y, rows[i].src, rows[i].n);
}

namespace {

constexpr int kScratchSlots = 8;
struct ScratchRows {
  uint32_t* data[kScratchSlots];
  size_t size[kScratchSlots];
};
// Plain pointers, which no thread_local destructor takes away: the draws
// still recorded when the program ends are finished after the main
// thread's thread_local objects are gone, and may want a row then.
thread_local constinit ScratchRows scratchRows{};

// `size` must be the row's own: rows of some megabytes come from huge pages
// and go back there.
void freeScratchRow(uint32_t* row, size_t size) {
  if (row) KitCacheLineAllocator<uint32_t>{}.deallocate(row, size);
}

// Gives a thread's rows back when it ends; rows asked for after that (at
// the program's end) are made anew and left to the process.
struct ScratchRowsRelease {
  ~ScratchRowsRelease() {
    for (int i = 0; i < kScratchSlots; ++i) {
      freeScratchRow(scratchRows.data[i], scratchRows.size[i]);
      scratchRows.data[i] = nullptr;
      scratchRows.size[i] = 0;
    }
  }
};

}  // namespace

uint32_t* kitScratchRow(int slot, int n) {
  thread_local ScratchRowsRelease release;
  const int i = slot & (kScratchSlots - 1);
  if (scratchRows.size[i] < static_cast<size_t>(n)) {
    const size_t size = static_cast<size_t>(n) + 64;
    // On a cache line, as the pixel stores are: sixteen samples written
    // at once then fill one line.
    uint32_t* grown = KitCacheLineAllocator<uint32_t>{}.allocate(size);
    std::copy_n(scratchRows.data[i], scratchRows.size[i], grown);
    std::fill(grown + scratchRows.size[i], grown + size, 0u);
    freeScratchRow(scratchRows.data[i], scratchRows.size[i]);
    scratchRows.data[i] = grown;
    scratchRows.size[i] = size;
  }
  return scratchRows.data[i];
}

// Recorded draws run with the kernels and threads they were recorded under.
void kitSetReferenceDrawing(bool on) {
  kitFlushDraws();
  referenceDrawing() = on;
  kitNoteDrawStateChange();
  kitDrawSplitting = !on && kitDrawThreads() > 1 && kitDrawSharing();
}

bool kitSetAvx2Drawing(bool on) {
  kitFlushDraws();
  kitAvx2On = on && avx2Supported;
  kitNoteDrawStateChange();
  return kitAvx2On;
}

bool kitReferenceDrawing() { return referenceDrawing(); }

// ---- splitting draws by rows

namespace {

// A few persistent workers that run pieces of one draw at a time while the
// caller runs pieces too. A piece is claimed from one ticket word holding
// the run's number, its piece count and the next piece, so a worker woken
// late (the machine busy with other work) finds the run over and claims
// nothing; the caller waits only for pieces that were claimed, never for a
// worker that has not woken, and its locals stay valid until then.
class RowPool {
 public:
  // Without a thread for a worker (nor for those after it) the pool runs
  // with the ones it has; the caller draws every piece nobody claims.
  explicit RowPool(int workers) {
    threads_.resize(static_cast<size_t>(std::max(workers, 0)));
    size_t started = 0;
    while (started < threads_.size() && kitTryStartThread("row worker", threads_[started], [this] { work(); })) ++started;
    threads_.resize(started);
  }
  ~RowPool() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
  }
  int threads() const { return static_cast<int>(threads_.size()) + 1; }

  // pieces: at most kMaxPieces. Returns false when the split cost time:
  // the caller waited longer for the workers than they worked (they were
  // not given the processor, the machine being busy).
  bool run(int y0, int y1, int pieces, void (*rows)(const void*, int, int), const void* context) {
    uint32_t run;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      y0_ = y0;
      y1_ = y1;
      rows_ = rows;
      context_ = context;
      done_.store(0, std::memory_order_relaxed);
      workerNanos_.store(0, std::memory_order_relaxed);
      run = ++run_;
      ticket_.store(ticketOf(run, pieces, 0), std::memory_order_release);
    }
    wake_.notify_all();
    runPieces(run, false);
    const auto wallFrom = std::chrono::steady_clock::now();
    std::unique_lock<std::mutex> lock(mutex_);
    finished_.wait(lock, [&] { return done_.load(std::memory_order_acquire) == pieces; });
    const int64_t waited = std::chrono::duration_cast<std::chrono::nanoseconds>(
                               std::chrono::steady_clock::now() - wallFrom).count();
    return waited <= workerNanos_.load(std::memory_order_relaxed);
  }

  static constexpr int kMaxPieces = 0xFFFF;

 private:
  static uint64_t ticketOf(uint32_t run, int pieces, int next) {
    return (uint64_t{run} << 32) | (uint64_t(pieces) << 16) | uint64_t(next);
  }

  // The processor time of the calling thread, in nanoseconds.
  static int64_t threadNanos() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
  }

  // Claims and runs pieces of the given run until none are left; a worker
  // adds the processor time its pieces took.
  void runPieces(uint32_t run, bool worker) {
    for (;;) {
      uint64_t t = ticket_.load(std::memory_order_acquire);
      int piece, pieces;
      do {
        piece = static_cast<int>(t & 0xFFFF);
        pieces = static_cast<int>((t >> 16) & 0xFFFF);
        if (static_cast<uint32_t>(t >> 32) != run || piece >= pieces) return;
      } while (!ticket_.compare_exchange_weak(t, t + 1, std::memory_order_acq_rel, std::memory_order_acquire));
      // A claimed piece keeps its run going, so the run's fields stay put.
      const int64_t span = int64_t{y1_} - y0_;
      const int from = y0_ + static_cast<int>(span * piece / pieces);
      const int to = y0_ + static_cast<int>(span * (piece + 1) / pieces);
      const int64_t start = worker ? threadNanos() : 0;
      if (from < to) rows_(context_, from, to);
      if (worker) workerNanos_.fetch_add(threadNanos() - start, std::memory_order_relaxed);
      if (done_.fetch_add(1, std::memory_order_acq_rel) + 1 == pieces) {
        std::lock_guard<std::mutex> lock(mutex_);
        finished_.notify_one();
      }
    }
  }

  void work() {
    uint32_t seen = 0;
    for (;;) {
      uint32_t run;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [&] { return stop_ || run_ != seen; });
        if (stop_) return;
        seen = run = run_;
      }
      runPieces(run, true);
    }
  }

  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable wake_, finished_;
  bool stop_ = false;
  uint32_t run_ = 0;
  std::atomic<uint64_t> ticket_{0};
  std::atomic<int> done_{0};
  std::atomic<int64_t> workerNanos_{0};
  int y0_ = 0, y1_ = 0;
  void (*rows_)(const void*, int, int) = nullptr;
  const void* context_ = nullptr;
};

// Idle drawing threads sleep, so every core up to eight may draw: fewer left
// the frames of many turned pictures and the full-screen filters waiting.
int defaultThreads() {
  unsigned cores = std::thread::hardware_concurrency();
  return static_cast<int>(std::clamp(cores, 1u, 8u));
}

struct PoolSlot {
  std::mutex use;  // one split draw at a time; a second caller draws alone
  int wanted = defaultThreads();
  // Off after a frame of little work: the next frame is drawn on the
  // calling thread, as with one thread, but for a draw that alone holds
  // a frame's worth of work.
  bool sharing = true;
  std::unique_ptr<RowPool> pool;
  int alone = 0;   // splits to skip after one that cost time
};

// After a split that cost time the next ones run on the caller alone, then
// splitting is tried again.
constexpr int kAloneAfterLoss = 16;

PoolSlot& poolSlot() {
  static PoolSlot slot;
  return slot;
}

}  // namespace

void kitSetDrawThreads(int count) {
  kitFlushDraws();
  PoolSlot& slot = poolSlot();
  std::lock_guard<std::mutex> lock(slot.use);
  slot.wanted = count <= 0 ? defaultThreads() : std::min(count, 64);
  if (slot.pool && slot.pool->threads() != slot.wanted) slot.pool.reset();
  slot.sharing = true;
  kitDrawSplitting = !referenceDrawing() && slot.wanted > 1;
}

int kitDrawThreads() { return poolSlot().wanted; }

void kitSetDrawSharing(bool on) {
  PoolSlot& slot = poolSlot();
  if (slot.sharing == on) return;
  kitFlushDraws();
  slot.sharing = on;
  kitDrawSplitting = !referenceDrawing() && slot.wanted > 1 && on;
}

bool kitDrawSharing() { return poolSlot().sharing; }

bool kitDrawSplitting = defaultThreads() > 1;

void kitForRows(int y0, int y1, int64_t work, void (*rows)(const void* context, int from, int to),
                const void* context) {
  if (y0 >= y1) return;
  PoolSlot& slot = poolSlot();
  thread_local bool inside = false;  // a piece that draws again stays on its thread
  if (work < kKitParallelWork || y1 - y0 < 2 || inside || referenceDrawing() || slot.wanted <= 1 ||
      (!slot.sharing && work < kitSharedFrameWork())) {
    rows(context, y0, y1);
    return;
  }
  std::unique_lock<std::mutex> lock(slot.use, std::try_to_lock);
  if (!lock.owns_lock() || slot.alone > 0) {
    if (lock.owns_lock()) --slot.alone;
    rows(context, y0, y1);
    return;
  }
  if (!slot.pool) slot.pool = std::make_unique<RowPool>(slot.wanted - 1);
  // A few pieces per thread even out rows of unequal cost.
  const int pieces = std::min({y1 - y0, slot.pool->threads() * 4, RowPool::kMaxPieces});
  inside = true;
  if (!slot.pool->run(y0, y1, pieces, rows, context)) slot.alone = kAloneAfterLoss;
  inside = false;
}
