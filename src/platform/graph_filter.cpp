#include "platform/graph_filter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/pixels.h"

namespace {

inline int channel(uint32_t p, int shift) { return static_cast<int>((p >> shift) & 255u); }

void invert(KitView& v) {
  for (int y = 0; y < v.height; ++y) {
    uint32_t* r = v.row(y);
    for (int x = 0; x < v.width; ++x) r[x] ^= 0x00FFFFFFu;
  }
}

void level(KitView& v, int inMin, int inMax, int gamma, int outMin, int outMax) {
  inMin = std::clamp(inMin, 0, 255);
  inMax = std::clamp(inMax, 0, 255);
  outMin = std::clamp(outMin, 0, 255);
  outMax = std::clamp(outMax, 0, 255);
  double g = gamma > 0 ? gamma / 100.0 : 1.0;
  uint8_t table[256];
  for (int c = 0; c < 256; ++c) {
    double t = inMax > inMin ? std::clamp((c - inMin) / double(inMax - inMin), 0.0, 1.0) : (c >= inMax ? 1.0 : 0.0);
    t = std::pow(t, 1.0 / g);
    table[c] = static_cast<uint8_t>(std::lround(outMin + t * (outMax - outMin)));
  }
  for (int y = 0; y < v.height; ++y) {
    uint32_t* r = v.row(y);
    for (int x = 0; x < v.width; ++x) {
      uint32_t p = r[x];
      r[x] = (p & 0xFF000000u) | (uint32_t(table[channel(p, 16)]) << 16) | (uint32_t(table[channel(p, 8)]) << 8) |
             table[channel(p, 0)];
    }
  }
}

// Hue in degrees, saturation and value 0..1.
void toHsv(int r, int g, int b, double& h, double& s, double& v) {
  int mx = std::max({r, g, b}), mn = std::min({r, g, b});
  v = mx / 255.0;
  s = mx == 0 ? 0 : double(mx - mn) / mx;
  if (mx == mn) {
    h = 0;
    return;
  }
  double d = mx - mn;
  if (mx == r) h = 60.0 * ((g - b) / d);
  else if (mx == g) h = 60.0 * ((b - r) / d + 2);
  else h = 60.0 * ((r - g) / d + 4);
  if (h < 0) h += 360;
}

void fromHsv(double h, double s, double v, int& r, int& g, int& b) {
  h = std::fmod(h, 360.0);
  if (h < 0) h += 360;
  double c = v * s, x = c * (1 - std::fabs(std::fmod(h / 60.0, 2.0) - 1)), m = v - c;
  double rr = 0, gg = 0, bb = 0;
  switch (static_cast<int>(h / 60.0) % 6) {
    case 0: rr = c, gg = x; break;
    case 1: rr = x, gg = c; break;
    case 2: gg = c, bb = x; break;
    case 3: gg = x, bb = c; break;
    case 4: rr = x, bb = c; break;
    default: rr = c, bb = x; break;
  }
  r = static_cast<int>(std::lround((rr + m) * 255));
  g = static_cast<int>(std::lround((gg + m) * 255));
  b = static_cast<int>(std::lround((bb + m) * 255));
}

void hsb(KitView& v, int mode, int hue, int saturation, int brightness) {
  const double satScale = 1.0 + std::clamp(saturation, -255, 1020) / 255.0;
  const int bright = std::clamp(brightness, -255, 255);
  for (int y = 0; y < v.height; ++y) {
    uint32_t* row = v.row(y);
    for (int x = 0; x < v.width; ++x) {
      uint32_t p = row[x];
      double h, s, val;
      toHsv(channel(p, 16), channel(p, 8), channel(p, 0), h, s, val);
      h = mode == 1 ? hue : h + hue;
      s = std::clamp(s * satScale, 0.0, 1.0);
      int r, g, b;
      fromHsv(h, s, val, r, g, b);
      if (bright > 0) {
        r += (255 - r) * bright / 255, g += (255 - g) * bright / 255, b += (255 - b) * bright / 255;
      } else if (bright < 0) {
        r = r * (255 + bright) / 255, g = g * (255 + bright) / 255, b = b * (255 + bright) / 255;
      }
      row[x] = (p & 0xFF000000u) | (uint32_t(std::clamp(r, 0, 255)) << 16) |
               (uint32_t(std::clamp(g, 0, 255)) << 8) | uint32_t(std::clamp(b, 0, 255));
    }
  }
}

// Separable Gaussian with sigma = strength / 100 pixels, reaching at most
// half the pixel width to each side; edges repeat the border pixel. The
// weights sum to exactly 65536, so a flat image stays flat.
void gauss(KitView& v, int pixelWidth, int strength) {
  if (strength <= 0) return;
  const double sigma = strength / 100.0;
  const int radius = std::clamp(pixelWidth / 2, 1, 16);
  std::vector<uint32_t> weights(2 * radius + 1);
  double total = 0;
  std::vector<double> raw(2 * radius + 1);
  for (int i = -radius; i <= radius; ++i) total += raw[i + radius] = std::exp(-(i * i) / (2 * sigma * sigma));
  uint32_t sum = 0;
  for (int i = 0; i <= 2 * radius; ++i) sum += weights[i] = static_cast<uint32_t>(raw[i] / total * 65536);
  weights[radius] += 65536 - sum;

  auto pass = [&](int count, int length, auto at) {
    std::vector<uint32_t> line(length);
    for (int k = 0; k < count; ++k) {
      for (int i = 0; i < length; ++i) line[i] = *at(k, i);
      for (int i = 0; i < length; ++i) {
        uint32_t acc[4] = {32768, 32768, 32768, 32768};
        for (int j = -radius; j <= radius; ++j) {
          uint32_t p = line[std::clamp(i + j, 0, length - 1)];
          uint32_t w = weights[j + radius];
          acc[0] += (p & 255u) * w;
          acc[1] += ((p >> 8) & 255u) * w;
          acc[2] += ((p >> 16) & 255u) * w;
          acc[3] += (p >> 24) * w;
        }
        *at(k, i) = (acc[0] >> 16) | ((acc[1] >> 16) << 8) | ((acc[2] >> 16) << 16) | ((acc[3] >> 16) << 24);
      }
    }
  };
  pass(v.height, v.width, [&](int y, int x) { return v.row(y) + x; });
  pass(v.width, v.height, [&](int x, int y) { return v.row(y) + x; });
}

}  // namespace

int kitFilterGraph(int32_t graph, int type, int p1, int p2, int p3, int p4, int p5) {
  KitView v;
  if (!kitGraphView(graph, v)) return -1;
  switch (type) {
    case kKitFilterGauss: gauss(v, p1, p2); break;
    case kKitFilterHsb: hsb(v, p1, p2, p3, p4); break;
    case kKitFilterInvert: invert(v); break;
    case kKitFilterLevel: level(v, p1, p2, p3, p4, p5); break;
    default: return -1;
  }
  if (!v.alpha)
    for (int y = 0; y < v.height; ++y)
      for (int x = 0; x < v.width; ++x) v.row(y)[x] |= 0xFF000000u;
  return 0;
}
