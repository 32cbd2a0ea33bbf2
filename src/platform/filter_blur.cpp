#include "platform/filter_blur.h"

#include <algorithm>
#include <cmath>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/blend.h"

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
__attribute__((target("avx2"))) void convolveAvx2(const uint32_t* const* src, const int16_t* weight, int taps,
                                                   uint32_t* out, int n, int& x) {
  const __m256i zero = _mm256_setzero_si256();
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
}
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
  if (kitAvx2Drawing()) convolveAvx2(src, weight, taps, out, n, x);
#endif
#if defined(__SSE2__)
  for (; x + 4 <= n; x += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), convolveQuad(src, weight, taps, x));
#endif
  for (; x < n; ++x) out[x] = convolvePixel(src, weight, taps, x);
}

void kitGaussBlur(const KitView& v, int pixelWidth, int strength) {
  if (strength <= 0) return;
  int16_t weight[kMaxTaps];
  const int radius = gaussWeights(pixelWidth, strength, weight);
  const int taps = 2 * radius + 1;
  const int w = v.width, h = v.height;
  // The pass across lands here; kept between calls, since allocating and
  // clearing a screen's worth costs as much as a small blur.
  thread_local std::vector<uint32_t> buffer;
  if (buffer.size() < static_cast<size_t>(w) * h) buffer.resize(static_cast<size_t>(w) * h);
  uint32_t* const across = buffer.data();  // the caller's buffer, also on the workers
  const bool reference = kitReferenceDrawing();
  auto convolve = reference ? kitConvolveRowScalar : kitConvolveRow;
  const int64_t work = int64_t{w} * h * taps / 4;
  // Across: each row padded by its edge pixels, tap j starting j further on.
  kitForRows(0, h, work, [&](int from, int to) {
    uint32_t* line = kitScratchRow(0, w + 2 * radius);
    const uint32_t* src[kMaxTaps];
    for (int j = 0; j < taps; ++j) src[j] = line + j;
    for (int y = from; y < to; ++y) {
      const uint32_t* row = v.row(y);
      std::fill(line, line + radius, row[0]);
      std::copy(row, row + w, line + radius);
      std::fill(line + radius + w, line + w + 2 * radius, row[w - 1]);
      convolve(src, weight, taps, across + static_cast<size_t>(y) * w, w);
    }
  });
  // Down: tap j reads the row j - radius away, clamped to the graph.
  kitForRows(0, h, work, [&](int from, int to) {
    const uint32_t* src[kMaxTaps];
    for (int y = from; y < to; ++y) {
      for (int j = 0; j < taps; ++j) src[j] = across + static_cast<size_t>(std::clamp(y + j - radius, 0, h - 1)) * w;
      convolve(src, weight, taps, v.row(y), w);
    }
  });
}
