#pragma once
// The scalar sampling of the row samplers: a pixel's neighbours, their
// interpolation and whole rows sampled one pixel at a time, the reference
// every vector form is held to. Positions are 16.16 fixed point.

#include <cstdint>

#include "platform/pixels.h"

namespace sampling {
// Internal to each file using them, as they were when one file held them
// all, so the compiler weighs inlining them alike.
namespace {

constexpr int64_t kOne = 65536;

// std::llround without the library call, for |x| below 2^62: halves away
// from zero. x - t is exact, and any x of 2^52 or more is whole already.
// No branch: which way a row's position rounds is a coin toss.
inline int64_t roundToInt(double x) {
  const int64_t t = static_cast<int64_t>(x);
  const double rest = x - static_cast<double>(t);
  return t + static_cast<int64_t>(rest >= 0.5) - static_cast<int64_t>(rest <= -0.5);
}

inline int clampIndex(int64_t i, int size) { return i < 0 ? 0 : (i >= size ? size - 1 : static_cast<int>(i)); }
inline int wrapIndex(int64_t i, int size) {
  int64_t m = i % size;
  return static_cast<int>(m < 0 ? m + size : m);
}

inline uint32_t lerp(uint32_t a, uint32_t b, uint32_t f) {  // a..b by f/256
  uint32_t nf = 256 - f;
  uint32_t rb = (((a & 0xFF00FFu) * nf + (b & 0xFF00FFu) * f) >> 8) & 0xFF00FFu;
  uint32_t ag = ((((a >> 8) & 0xFF00FFu) * nf + ((b >> 8) & 0xFF00FFu) * f)) & 0xFF00FF00u;
  return rb | ag;
}

// Four neighbours weighted by their alpha, so transparent pixels lend no
// colour to the edge of a sprite.
__attribute__((noinline)) inline uint32_t bilinearWithAlpha(uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11,
                                                     uint32_t fu, uint32_t fv) {
  uint32_t w[4] = {((256 - fu) * (256 - fv)) >> 8, (fu * (256 - fv)) >> 8, ((256 - fu) * fv) >> 8, (fu * fv) >> 8};
  uint32_t p[4] = {p00, p10, p01, p11};
  uint32_t sumA = 0, r = 0, g = 0, b = 0;
  for (int i = 0; i < 4; ++i) {
    uint32_t wa = w[i] * (p[i] >> 24);
    sumA += wa;
    r += ((p[i] >> 16) & 255u) * wa;
    g += ((p[i] >> 8) & 255u) * wa;
    b += (p[i] & 255u) * wa;
  }
  if (sumA == 0) return 0;
  uint32_t half = sumA / 2;
  uint32_t a = (sumA + 128) >> 8;
  if (a > 255) a = 255;
  return (a << 24) | (((r + half) / sumA) << 16) | (((g + half) / sumA) << 8) | ((b + half) / sumA);
}

// Opaque: the draw ignores the source's alpha (transparent flag 0), so every
// pixel lends its colour as the nearest and unscaled draws show it, alpha 0
// or not.
template <bool Opaque>
__attribute__((always_inline)) inline uint32_t bilinear(uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11,
                                                        uint32_t fu, uint32_t fv) {
  if (Opaque || (p00 & p10 & p01 & p11) >> 24 == 255u) return lerp(lerp(p00, p10, fu), lerp(p01, p11, fu), fv);
  return bilinearWithAlpha(p00, p10, p01, p11, fu, fv);
}

template <bool Tile>
void sampleNearest(const KitView& s, int64_t u, int64_t v, int64_t du, int64_t dv, int n, uint32_t* out) {
  for (int i = 0; i < n; ++i, u += du, v += dv) {
    int x = Tile ? wrapIndex(u >> 16, s.width) : clampIndex(u >> 16, s.width);
    int y = Tile ? wrapIndex(v >> 16, s.height) : clampIndex(v >> 16, s.height);
    out[i] = s.base[static_cast<int64_t>(y) * s.pitch + x];
  }
}

template <bool Tile, bool Opaque>
void sampleBilinear(const KitView& s, int64_t u, int64_t v, int64_t du, int64_t dv, int n, uint32_t* out) {
  u -= kOne / 2;
  v -= kOne / 2;
  for (int i = 0; i < n; ++i, u += du, v += dv) {
    int64_t iu = u >> 16, iv = v >> 16;
    uint32_t fu = static_cast<uint32_t>((u >> 8) & 255), fv = static_cast<uint32_t>((v >> 8) & 255);
    int x0, x1, y0, y1;
    if (Tile) {
      x0 = wrapIndex(iu, s.width);
      x1 = x0 + 1 == s.width ? 0 : x0 + 1;
      y0 = wrapIndex(iv, s.height);
      y1 = y0 + 1 == s.height ? 0 : y0 + 1;
    } else {
      x0 = clampIndex(iu, s.width);
      x1 = clampIndex(iu + 1, s.width);
      y0 = clampIndex(iv, s.height);
      y1 = clampIndex(iv + 1, s.height);
    }
    const uint32_t* r0 = s.base + static_cast<int64_t>(y0) * s.pitch;
    const uint32_t* r1 = s.base + static_cast<int64_t>(y1) * s.pitch;
    out[i] = bilinear<Opaque>(r0[x0], r0[x1], r1[x0], r1[x1], fu, fv);
  }
}

}  // namespace
}  // namespace sampling
