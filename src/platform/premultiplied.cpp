/*
 * Premultiplies 32-bit pixels (alpha in the top byte) and keeps a premultiplied copy next to each
 * graph store for bilinear draws. kitPremultiplyPixels runs the widest vector form the build and
 * the drawing switch allow, and each narrower form takes what the wider one left: whole eights,
 * then whole fours, then single pixels. kitPremultipliedView rebuilds the store's copy when the
 * copy is absent, its change count is stale or its size differs. It finishes recorded draws before
 * touching the copy, then returns a view of the same rectangle in the copy.
 */
#include "platform/premultiplied.h"

#include <new>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "platform/blend.h"
#include "platform/draw_batch.h"

namespace {

// c a / 255 rounded to nearest: t = c a + 128, (t + (t >> 8)) >> 8 is
// exact for bytes. Every form below does this sum per channel.
inline uint32_t premultiply(uint32_t p) {
  // For example, a channel of 200 at alpha 100 gives t = 20128 and (20128 + 78) >> 8 = 78, which
  // is 200 * 100 / 255 = 78.4 rounded.
  const uint32_t a = p >> 24;
  // Alpha is copied as it is, and only the three colour bytes are scaled.
  uint32_t out = p & 0xFF000000u;
  for (int shift = 0; shift <= 16; shift += 8) {
    const uint32_t t = ((p >> shift) & 255u) * a + 128;
    out |= ((t + (t >> 8)) >> 8) << shift;
  }
  return out;
}

#if defined(__x86_64__) || defined(__i386__)
// Eight pixels at a time: blue and red in the low bytes of each word's
// halves, green and alpha in the high bytes, each multiplied in place.
__attribute__((target("avx2"))) size_t premultiplyAvx2(const uint32_t* src, uint32_t* dst, size_t n) {
  const __m256i evenBytes = _mm256_set1_epi32(0x00FF00FF), round = _mm256_set1_epi16(128);
  const __m256i green = _mm256_set1_epi32(0x0000FF00), alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  const __m256i alphaPairs = _mm256_setr_epi8(3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1, 3, -1, 3,
                                              -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1);
  auto scaled = [&](__m256i c, __m256i a) __attribute__((target("avx2"))) {
    // c and a are at most 255 each, so c a + 128 is at most 65153 and t + (t >> 8) stays under
    // 65536. The unsigned 16-bit lanes never carry into their neighbours.
    const __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(c, a), round);
    return _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), 8);
  };
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    const __m256i a = _mm256_shuffle_epi8(p, alphaPairs);
    const __m256i even = scaled(_mm256_and_si256(p, evenBytes), a);
    // Green and alpha are shifted down to be scaled and shifted back. The mask keeps only green,
    // because the alpha lane's scaled value is wrong and alpha is put back from p below.
    const __m256i odd = _mm256_and_si256(_mm256_slli_epi16(scaled(_mm256_srli_epi16(p, 8), a), 8), green);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i),
                        _mm256_or_si256(_mm256_or_si256(even, odd), _mm256_and_si256(p, alpha)));
  }
  // The count of pixels done, a multiple of eight. The caller carries on from here.
  return i;
}
#endif

#if defined(__SSE2__)
size_t premultiplySse2(const uint32_t* src, uint32_t* dst, size_t n) {
  const __m128i evenBytes = _mm_set1_epi32(0x00FF00FF), round = _mm_set1_epi16(128);
  const __m128i green = _mm_set1_epi32(0x0000FF00), alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  auto scaled = [&](__m128i c, __m128i a) {
    const __m128i t = _mm_add_epi16(_mm_mullo_epi16(c, a), round);
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
  };
  size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    __m128i a = _mm_srli_epi32(p, 24);
    // Alpha now sits in the low 16 bits of both halves of each word, so every channel lane is
    // multiplied by its own pixel's alpha.
    a = _mm_or_si128(a, _mm_slli_epi32(a, 16));
    const __m128i even = scaled(_mm_and_si128(p, evenBytes), a);
    const __m128i odd = _mm_and_si128(_mm_slli_epi16(scaled(_mm_srli_epi16(p, 8), a), 8), green);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                     _mm_or_si128(_mm_or_si128(even, odd), _mm_and_si128(p, alpha)));
  }
  return i;
}
#endif

}  // namespace

void kitPremultiplyPixels(const uint32_t* src, uint32_t* dst, size_t n) {
  size_t i = 0;
#if defined(__x86_64__) || defined(__i386__)
  // With n = 13 and AVX2 on, this does 8 pixels, the SSE2 form does 4 and the scalar loop does the
  // last one.
  if (kitAvx2Drawing()) i = premultiplyAvx2(src, dst, n);
#endif
#if defined(__SSE2__)
  i += premultiplySse2(src + i, dst + i, n - i);
#endif
  for (; i < n; ++i) dst[i] = premultiply(src[i]);
}

bool kitPremultipliedView(const KitView& source, KitView& out) {
  KitPixels* store = source.store;
  if (!store || store->data.empty()) return false;
  auto& copy = store->premultiplied;
  // The copy is rebuilt if it is missing, if the store changed since the copy was made, or if the
  // store's size no longer matches.
  if (!copy || copy->changes != store->changes || copy->data.size() != store->data.size()) {
    // Recorded draws may still write the store or read the old copy.
    kitFlushDraws();
    // A copy the memory cannot hold leaves the draw to the straight forms.
    try {
      if (!copy) copy = std::make_unique<KitPixels::Premultiplied>();
      copy->data.resize(store->data.size());
    } catch (const std::bad_alloc&) {
      copy.reset();
      // With no copy kept, the next call tries the allocation again.
      return false;
    }
    kitPremultiplyPixels(store->data.data(), copy->data.data(), store->data.size());
    // This is recorded only once the pixels are filled. A store opened for writing later moves its
    // count on and forces another rebuild.
    copy->changes = store->changes;
  }
  out = source;
  // The copy has the same size as the store, so the view's offset into the store maps to the same
  // pixel in the copy. Width, height and pitch are kept from source.
  out.base = copy->data.data() + (source.base - store->data.data());
  return true;
}
