// The exact bilinear draw of a source with alpha over an opaque target
// pixel, worked in double precision: the four neighbours weighted by
// their alpha (indices clamped into the graph), the colour blended in the
// given mode at alpha times the parameter. What the bilinear rule of
// src/platform/README.md measures the drawn levels against.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

struct ExactBlend {
  int mode = 1;
  int param = 255;
  int bright[3] = {255, 255, 255};  // blue, green, red: the channels' order in a pixel
};

// The sample at source position (u, v), already shifted by half a pixel
// (neighbour (iu, iv) at u = iu), over target pixel t. Tiled draws take
// the neighbours round the graph's edges instead of holding them at the
// edge.
inline std::array<double, 3> exactBilinearOver(const std::vector<uint32_t>& px, int w, int h, double u, double v,
                                               uint32_t t, const ExactBlend& blend, bool tiled = false) {
  const int iu = static_cast<int>(std::floor(u)), iv = static_cast<int>(std::floor(v));
  const double fu = u - iu, fv = v - iv;
  auto index = [tiled](int i, int size) { return tiled ? ((i % size) + size) % size : std::clamp(i, 0, size - 1); };
  auto at = [&](int i, int j) { return px[static_cast<size_t>(index(j, h)) * w + index(i, w)]; };
  const uint32_t q[4] = {at(iu, iv), at(iu + 1, iv), at(iu, iv + 1), at(iu + 1, iv + 1)};
  const double weights[4] = {(1 - fu) * (1 - fv), fu * (1 - fv), (1 - fu) * fv, fu * fv};
  double alpha = 0, sum[3] = {0, 0, 0};
  for (int k = 0; k < 4; ++k) {
    const double wa = (q[k] >> 24) * weights[k];
    alpha += wa;
    for (int ch = 0; ch < 3; ++ch) sum[ch] += wa * ((q[k] >> (8 * ch)) & 255u);
  }
  const double weight = alpha / 255.0 * (blend.mode == 0 ? 1.0 : blend.param / 255.0);
  std::array<double, 3> out{};
  for (int ch = 0; ch < 3; ++ch) {
    const double s = alpha > 0 ? sum[ch] / alpha * blend.bright[ch] / 255.0 : 0, d = (t >> (8 * ch)) & 255u;
    switch (blend.mode) {
      case 2: out[ch] = std::min(255.0, d + s * weight); break;
      case 3: out[ch] = std::max(0.0, d - s * weight); break;
      case 10: out[ch] = d + ((255 - s) - d) * weight; break;
      case 11: out[ch] = d + (d * s / 255 - d) * weight; break;
      default: out[ch] = d + (s - d) * weight;
    }
  }
  return out;
}

// How far the drawn pixel lies from the exact one, in whole levels (the
// worst channel, rounded to nearest).
inline int levelsFrom(uint32_t got, const std::array<double, 3>& want) {
  int worst = 0;
  for (int ch = 0; ch < 3; ++ch)
    worst = std::max(worst, static_cast<int>(std::lround(std::fabs(((got >> (8 * ch)) & 255u) - want[ch]))));
  return worst;
}
