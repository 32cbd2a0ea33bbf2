/*
 * Turns a decoded Theora picture's three planes into packed opaque pixels. convertMoviePicture
 * computes each output row's chroma terms, reusing them while consecutive rows map to the same
 * chroma row, and then packRow adds the luma term per pixel and clamps each channel.
 */
#include "platform/movie_colour.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/compiler_hints.h"

namespace {

// Rec. 601 studio range in 16.16 fixed point. The chroma terms come from
// tables once per chroma sample; the per-pixel loop is plain arithmetic
// over packed rows, which the compiler turns into vector code.
constexpr int32_t kLuma = 76309;  // 1.164383
struct ChromaTables {
  std::array<int32_t, 256> red{}, green{}, blue{};
  ChromaTables() {
    for (int v = 0; v < 256; ++v) {
      // Centred on 128, so neutral chroma (v = 128) adds nothing to red or blue.
      red[v] = static_cast<int32_t>(1.596027 * 65536 * (v - 128));
      blue[v] = static_cast<int32_t>(2.017232 * 65536 * (v - 128));
    }
  }
};

const ChromaTables& tables() {
  // Built once, on first use, and shared by every later call.
  static const ChromaTables t;
  return t;
}

constexpr int32_t kGreenFromCb = -25675;  // 0.391762
constexpr int32_t kGreenFromCr = -53279;  // 0.812968

// Drops the 16 fraction bits and clamps: Y' = 235 with neutral chroma gives (219 * 76309 + 32768)
// >> 16 = 255.
inline uint32_t channel(int32_t fixed) { return static_cast<uint32_t>(std::clamp(fixed >> 16, 0, 255)); }

// The chroma terms of one row, one entry per output pixel.
struct RowTerms {
  std::vector<int32_t> red, green, blue;
  void resize(int width) {
    red.resize(static_cast<size_t>(width));
    green.resize(static_cast<size_t>(width));
    blue.resize(static_cast<size_t>(width));
  }
};

KIT_VECTORIZE void packRow(const uint8_t* y, const RowTerms& terms, int width, uint32_t* out) {
  const int32_t* r = terms.red.data();
  const int32_t* g = terms.green.data();
  const int32_t* b = terms.blue.data();
  for (int i = 0; i < width; ++i) {
    // Adding 32768, half of one in 16.16, makes the later shift round to nearest.
    const int32_t l = (static_cast<int32_t>(y[i]) - 16) * kLuma + 32768;
    out[i] = 0xFF000000u | channel(l + r[i]) << 16 | channel(l + g[i]) << 8 | channel(l + b[i]);
  }
}

}  // namespace

void convertMoviePicture(const MoviePicture& p, uint32_t* out) {
  const ChromaTables& t = tables();
  // Kept per thread across calls, so the row buffers grow only when a wider picture arrives.
  thread_local RowTerms terms;
  terms.resize(p.width);
  int64_t termsRow = -1;
  for (int row = 0; row < p.height; ++row) {
    const int fy = p.y + row;
    // With chromaShiftY = 1, rows 2k and 2k + 1 share chroma row k, so the terms are recomputed
    // once per two rows.
    const int64_t chromaRow = static_cast<int64_t>(fy >> p.chromaShiftY);
    if (chromaRow != termsRow) {
      termsRow = chromaRow;
      const uint8_t* cb = p.blue.data + chromaRow * p.blue.stride;
      const uint8_t* cr = p.red.data + chromaRow * p.red.stride;
      for (int col = 0; col < p.width; ++col) {
        const int cx = (p.x + col) >> p.chromaShiftX;
        const uint8_t b = cb[cx], r = cr[cx];
        terms.red[static_cast<size_t>(col)] = t.red[r];
        terms.green[static_cast<size_t>(col)] = (b - 128) * kGreenFromCb + (r - 128) * kGreenFromCr;
        terms.blue[static_cast<size_t>(col)] = t.blue[b];
      }
    }
    // 64-bit products, since a plane's stride may be negative.
    packRow(p.luma.data + static_cast<int64_t>(fy) * p.luma.stride + p.x, terms, p.width,
            out + static_cast<int64_t>(row) * p.width);
  }
}
