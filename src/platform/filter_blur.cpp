#include "platform/filter_blur.h"

#include <algorithm>
#include <array>
#include <utility>
#include <cmath>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/blend.h"
#include "platform/pixel_vector.h"
#include "platform/quiet_intrinsics.h"

namespace {

constexpr int kWeightBits = 14;
constexpr int kMaxRadius = 16;
constexpr int kMaxTaps = 2 * kMaxRadius + 1;

inline uint32_t convolvePixel(const uint32_t* const* src, const int16_t* weight, int taps, int x) {
  int32_t acc[4] = {1 << (kWeightBits - 1), 1 << (kWeightBits - 1), 1 << (kWeightBits - 1), 1 << (kWeightBits - 1)};
  for (int j = 0; j < taps; ++j) {
    uint32_t p = src[j][x];
    for (int c = 0; c < 4; ++c) acc[c] += int32_t((p >> (8 * c)) & 255u) * weight[j];
  }
  uint32_t out = 0;
  for (int c = 0; c < 4; ++c) out |= uint32_t(acc[c] >> kWeightBits) << (8 * c);
  return out;
}

#if defined(__SSE2__)
// Four output pixels; taps go in pairs so one multiply-add takes two
// taps of one channel: bytes of the pair are interleaved, widened to 16
// bits and multiplied by (weight j, weight j + 1).
inline __m128i convolveQuad(const uint32_t* const* src, const int16_t* weight, int taps, int x) {
  const __m128i zero = _mm_setzero_si128();
  __m128i acc0 = _mm_set1_epi32(1 << (kWeightBits - 1)), acc1 = acc0, acc2 = acc0, acc3 = acc0;
  for (int j = 0; j < taps; j += 2) {
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src[j] + x));
    __m128i b = j + 1 < taps ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(src[j + 1] + x)) : zero;
    const int16_t w1 = j + 1 < taps ? weight[j + 1] : 0;
    const __m128i w = _mm_set1_epi32(static_cast<int>(uint32_t(uint16_t(weight[j])) | (uint32_t(uint16_t(w1)) << 16)));
    __m128i lo = _mm_unpacklo_epi8(a, b), hi = _mm_unpackhi_epi8(a, b);
    acc0 = _mm_add_epi32(acc0, _mm_madd_epi16(_mm_unpacklo_epi8(lo, zero), w));
    acc1 = _mm_add_epi32(acc1, _mm_madd_epi16(_mm_unpackhi_epi8(lo, zero), w));
    acc2 = _mm_add_epi32(acc2, _mm_madd_epi16(_mm_unpacklo_epi8(hi, zero), w));
    acc3 = _mm_add_epi32(acc3, _mm_madd_epi16(_mm_unpackhi_epi8(hi, zero), w));
  }
  __m128i p01 = _mm_packs_epi32(_mm_srai_epi32(acc0, kWeightBits), _mm_srai_epi32(acc1, kWeightBits));
  __m128i p23 = _mm_packs_epi32(_mm_srai_epi32(acc2, kWeightBits), _mm_srai_epi32(acc3, kWeightBits));
  return _mm_packus_epi16(p01, p23);
}
#endif

#if defined(__x86_64__)
// convolveQuad eight pixels at a time; unpacking and packing stay within
// 128-bit halves, so the pixel order comes back as it went in.
// Returns the pixels made, whole groups of eight from the first.
__attribute__((target("avx2"))) int convolveAvx2(const uint32_t* const* src, const int16_t* weight, int taps,
                                                  uint32_t* out, int n) {
  const __m256i zero = _mm256_setzero_si256();
  int x = 0;
  for (; x + 8 <= n; x += 8) {
    __m256i acc0 = _mm256_set1_epi32(1 << (kWeightBits - 1)), acc1 = acc0, acc2 = acc0, acc3 = acc0;
    for (int j = 0; j < taps; j += 2) {
      __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src[j] + x));
      __m256i b = j + 1 < taps ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src[j + 1] + x)) : zero;
      const int16_t w1 = j + 1 < taps ? weight[j + 1] : 0;
      const __m256i w =
          _mm256_set1_epi32(static_cast<int>(uint32_t(uint16_t(weight[j])) | (uint32_t(uint16_t(w1)) << 16)));
      __m256i lo = _mm256_unpacklo_epi8(a, b), hi = _mm256_unpackhi_epi8(a, b);
      acc0 = _mm256_add_epi32(acc0, _mm256_madd_epi16(_mm256_unpacklo_epi8(lo, zero), w));
      acc1 = _mm256_add_epi32(acc1, _mm256_madd_epi16(_mm256_unpackhi_epi8(lo, zero), w));
      acc2 = _mm256_add_epi32(acc2, _mm256_madd_epi16(_mm256_unpacklo_epi8(hi, zero), w));
      acc3 = _mm256_add_epi32(acc3, _mm256_madd_epi16(_mm256_unpackhi_epi8(hi, zero), w));
    }
    __m256i p01 = _mm256_packs_epi32(_mm256_srai_epi32(acc0, kWeightBits), _mm256_srai_epi32(acc1, kWeightBits));
    __m256i p23 = _mm256_packs_epi32(_mm256_srai_epi32(acc2, kWeightBits), _mm256_srai_epi32(acc3, kWeightBits));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_packus_epi16(p01, p23));
  }
  return x;
}

// convolveAvx2 sixteen pixels at a time, each tap pair's multiply and add
// in one instruction; the row's end goes under a lane mask, so no pixel
// takes a scalar step and no load reaches past a row. The tap count is a
// template argument, so the taps unroll: walked in a loop, the taps cost
// more instructions (pointer and weight loads, the odd last tap's test,
// the compiler's copies of the sums) than the sums themselves, and the
// blur is bound by how many instructions the processor takes in, not by
// its multiplies: unrolled, it runs in about two thirds of the time.
KIT_QUIET_INTRINSICS_BEGIN
#define KIT_AVX512_VNNI __attribute__((target("avx512f,avx512bw,avx512vnni")))

// The sums of sixteen pixels' channels, a quarter of the bytes each.
struct SixteenSums {
  __m512i acc0, acc1, acc2, acc3;
};

// Taps a and b (b zero past an odd last tap) at weights w, their pair.
KIT_AVX512_VNNI __attribute__((always_inline)) inline void addTapPair(SixteenSums& s, __m512i a, __m512i b,
                                                                     __m512i w) {
  const __m512i zero = _mm512_setzero_si512();
  const __m512i lo = _mm512_unpacklo_epi8(a, b), hi = _mm512_unpackhi_epi8(a, b);
  s.acc0 = _mm512_dpwssd_epi32(s.acc0, _mm512_unpacklo_epi8(lo, zero), w);
  s.acc1 = _mm512_dpwssd_epi32(s.acc1, _mm512_unpackhi_epi8(lo, zero), w);
  s.acc2 = _mm512_dpwssd_epi32(s.acc2, _mm512_unpacklo_epi8(hi, zero), w);
  s.acc3 = _mm512_dpwssd_epi32(s.acc3, _mm512_unpackhi_epi8(hi, zero), w);
}

template <bool Masked>
KIT_AVX512_VNNI __attribute__((always_inline)) inline __m512i loadSixteen(const uint32_t* at, __mmask16 lanes) {
  return Masked ? _mm512_maskz_loadu_epi32(lanes, at) : _mm512_loadu_si512(at);
}

template <int Taps, bool Masked, int... P>
KIT_AVX512_VNNI __attribute__((always_inline)) inline __m512i convolveSixteen(const uint32_t* const* src,
                                                                             const __m512i* weightPairs, int x,
                                                                             __mmask16 lanes,
                                                                             std::integer_sequence<int, P...>) {
  SixteenSums s;
  s.acc0 = _mm512_set1_epi32(1 << (kWeightBits - 1));
  s.acc1 = s.acc2 = s.acc3 = s.acc0;
  (addTapPair(s, loadSixteen<Masked>(src[2 * P] + x, lanes), loadSixteen<Masked>(src[2 * P + 1] + x, lanes),
              weightPairs[P]),
   ...);
  if constexpr (Taps % 2 == 1)
    addTapPair(s, loadSixteen<Masked>(src[Taps - 1] + x, lanes), _mm512_setzero_si512(), weightPairs[Taps / 2]);
  const __m512i p01 =
      _mm512_packs_epi32(_mm512_srai_epi32(s.acc0, kWeightBits), _mm512_srai_epi32(s.acc1, kWeightBits));
  const __m512i p23 =
      _mm512_packs_epi32(_mm512_srai_epi32(s.acc2, kWeightBits), _mm512_srai_epi32(s.acc3, kWeightBits));
  return _mm512_packus_epi16(p01, p23);
}

// A whole row; weightPairs holds weights j and j + 1 in each 32 bits.
template <int Taps>
KIT_AVX512_VNNI void convolveRowAvx512(const uint32_t* const* src, const uint32_t* weightPairs, uint32_t* out,
                                       int n) {
  __m512i w[(Taps + 1) / 2];
  for (int p = 0; p < (Taps + 1) / 2; ++p) w[p] = _mm512_set1_epi32(static_cast<int>(weightPairs[p]));
  constexpr auto pairs = std::make_integer_sequence<int, Taps / 2>{};
  int x = 0;
  for (; x + 16 <= n; x += 16) _mm512_storeu_si512(out + x, convolveSixteen<Taps, false>(src, w, x, 0, pairs));
  if (x < n) {
    const __mmask16 left = static_cast<__mmask16>((1u << (n - x)) - 1);
    _mm512_mask_storeu_epi32(out + x, left, convolveSixteen<Taps, true>(src, w, x, left, pairs));
  }
}

using ConvolveRowForm = void (*)(const uint32_t* const*, const uint32_t*, uint32_t*, int);
template <int... T>
constexpr std::array<ConvolveRowForm, sizeof...(T)> convolveRowForms(std::integer_sequence<int, T...>) {
  return {&convolveRowAvx512<T + 1>...};
}
// The rows of 1 to kMaxTaps taps.
constexpr std::array<ConvolveRowForm, kMaxTaps> kConvolveRowsAvx512 =
    convolveRowForms(std::make_integer_sequence<int, kMaxTaps>{});

void convolveAvx512(const uint32_t* const* src, const int16_t* weight, int taps, uint32_t* out, int n) {
  uint32_t pairs[(kMaxTaps + 1) / 2];
  for (int j = 0; j < taps; j += 2)
    pairs[j / 2] = uint32_t(uint16_t(weight[j])) | (j + 1 < taps ? uint32_t(uint16_t(weight[j + 1])) << 16 : 0u);
  kConvolveRowsAvx512[taps - 1](src, pairs, out, n);
}
#undef KIT_AVX512_VNNI
KIT_QUIET_INTRINSICS_END

bool detectVnni() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512vnni") != 0;
}
const bool vnniSupported = detectVnni();
#endif

// Integer weights of the kernel, the rounding remainder on the centre.
int gaussWeights(int pixelWidth, int strength, int16_t* weight) {
  const double sigma = strength / 100.0;
  const int radius = std::clamp(pixelWidth / 2, 1, kMaxRadius);
  double raw[kMaxTaps], total = 0;
  for (int i = -radius; i <= radius; ++i) total += raw[i + radius] = std::exp(-(i * i) / (2 * sigma * sigma));
  int sum = 0;
  for (int i = 0; i <= 2 * radius; ++i) sum += weight[i] = static_cast<int16_t>(raw[i] / total * (1 << kWeightBits));
  weight[radius] = static_cast<int16_t>(weight[radius] + (1 << kWeightBits) - sum);
  return radius;
}

}  // namespace

void kitConvolveRowScalar(const uint32_t* const* src, const int16_t* weight, int taps, uint32_t* out, int n) {
  for (int x = 0; x < n; ++x) out[x] = convolvePixel(src, weight, taps, x);
}

void kitConvolveRow(const uint32_t* const* src, const int16_t* weight, int taps, uint32_t* out, int n) {
  int x = 0;
#if defined(__x86_64__)
  if (vnniSupported && kitAvx512Drawing() && taps >= 1 && taps <= kMaxTaps)
    return convolveAvx512(src, weight, taps, out, n);
  if (kitAvx2Drawing())
    x = convolveAvx2(src, weight, taps, out, n);
#endif
#if defined(__SSE2__)
  for (; x + 4 <= n; x += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), convolveQuad(src, weight, taps, x));
#endif
  for (; x < n; ++x) out[x] = convolvePixel(src, weight, taps, x);
}

namespace {

// One row across into out. Tap j of output x reads the row padded by its
// edge pixels at x + j: inside, straight from the row; the radius at each
// end from a short padded copy.
void acrossRow(const uint32_t* row, int w, const int16_t* weight, int radius, uint32_t* out) {
  const int taps = 2 * radius + 1;
  const uint32_t* src[kMaxTaps];
  if (w > 4 * radius) {
    for (int j = 0; j < taps; ++j) src[j] = row + j;
    kitConvolveRow(src, weight, taps, out + radius, w - 2 * radius);
    uint32_t* line = kitScratchRow(0, 4 * radius);
    for (int j = 0; j < taps; ++j) src[j] = line + j;
    std::fill(line, line + radius, row[0]);
    std::copy(row, row + 2 * radius, line + radius);
    kitConvolveRow(src, weight, taps, out, radius);
    std::copy(row + w - 2 * radius, row + w, line);
    std::fill(line + 2 * radius, line + 3 * radius, row[w - 1]);
    kitConvolveRow(src, weight, taps, out + w - radius, radius);
    return;
  }
  uint32_t* line = kitScratchRow(0, w + 2 * radius);
  for (int j = 0; j < taps; ++j) src[j] = line + j;
  std::fill(line, line + radius, row[0]);
  std::copy(row, row + w, line + radius);
  std::fill(line + radius + w, line + w + 2 * radius, row[w - 1]);
  kitConvolveRow(src, weight, taps, out, w);
}

// Both passes over the rows [from, to) at once: the rows across go into
// a ring of taps rows, each made just before the first row down needs it,
// so the source rows are all read before the band writes over them. Rows
// outside the band come from saved (the band beside it may have written
// them already).
void blurBand(const KitView& v, const int16_t* weight, int radius, int from, int to,
              const uint32_t* const* saved) {
  const int taps = 2 * radius + 1, w = v.width, h = v.height;
  thread_local KitPixelVector ringRows;
  if (ringRows.size() < static_cast<size_t>(w) * taps) ringRows.resize(static_cast<size_t>(w) * taps);
  uint32_t* const ring = ringRows.data();
  auto slot = [&](int y) { return ring + static_cast<size_t>(y % taps) * w; };
  int next = std::max(0, from - radius);
  const uint32_t* src[kMaxTaps];
  for (int y = from; y < to; ++y) {
    for (const int need = std::min(h - 1, y + radius); next <= need; ++next)
      acrossRow(next >= from && next < to ? v.row(next) : saved[next], w, weight, radius, slot(next));
    for (int j = 0; j < taps; ++j) src[j] = slot(std::clamp(y + j - radius, 0, h - 1));
    kitConvolveRow(src, weight, taps, v.row(y), w);
  }
}

// The plain two passes through a whole-graph buffer, on one thread.
void blurReference(const KitView& v, const int16_t* weight, int radius) {
  const int taps = 2 * radius + 1, w = v.width, h = v.height;
  std::vector<uint32_t> across(static_cast<size_t>(w) * h);
  std::vector<uint32_t> line(static_cast<size_t>(w) + 2 * radius);
  const uint32_t* src[kMaxTaps];
  for (int j = 0; j < taps; ++j) src[j] = line.data() + j;
  for (int y = 0; y < h; ++y) {
    const uint32_t* row = v.row(y);
    std::fill(line.begin(), line.begin() + radius, row[0]);
    std::copy(row, row + w, line.begin() + radius);
    std::fill(line.begin() + radius + w, line.end(), row[w - 1]);
    kitConvolveRowScalar(src, weight, taps, across.data() + static_cast<size_t>(y) * w, w);
  }
  for (int y = 0; y < h; ++y) {
    for (int j = 0; j < taps; ++j) src[j] = across.data() + static_cast<size_t>(std::clamp(y + j - radius, 0, h - 1)) * w;
    kitConvolveRowScalar(src, weight, taps, v.row(y), w);
  }
}

}  // namespace

void kitGaussBlur(const KitView& v, int pixelWidth, int strength) {
  if (strength <= 0 || v.width <= 0 || v.height <= 0) return;
  int16_t weight[kMaxTaps];
  const int radius = gaussWeights(pixelWidth, strength, weight);
  const int taps = 2 * radius + 1;
  const int w = v.width, h = v.height;
  if (kitReferenceDrawing()) return blurReference(v, weight, radius);
  // One band per drawing thread, each at least a few kernels tall, so the
  // rows across that two bands both make stay a small share.
  const int64_t work = int64_t{w} * h * taps / 2;
  const int bands = work < kKitParallelWork ? 1 : std::clamp(h / (4 * taps), 1, kitDrawThreads());
  if (bands == 1) return blurBand(v, weight, radius, 0, h, nullptr);
  // The source rows within a kernel of a band's edge, copied before any
  // band writes: the bands on both sides read them.
  thread_local KitPixelVector savedRows;
  thread_local std::vector<const uint32_t*> saved;
  auto edge = [&](int band) { return static_cast<int>(int64_t{h} * band / bands); };
  savedRows.resize(static_cast<size_t>(bands - 1) * 2 * radius * w);
  saved.assign(h, nullptr);
  uint32_t* copy = savedRows.data();
  for (int b = 1; b < bands; ++b)
    for (int y = std::max(0, edge(b) - radius); y < std::min(h, edge(b) + radius); ++y) {
      if (saved[y]) continue;
      std::copy(v.row(y), v.row(y) + w, copy);
      saved[y] = copy;
      copy += w;
    }
  const uint32_t* const* rows = saved.data();
  kitForRows(0, bands, work, [&](int first, int last) {
    for (int b = first; b < last; ++b) blurBand(v, weight, radius, edge(b), edge(b + 1), rows);
  });
}
