#include "platform/movie_colour.h"

#include <algorithm>
#include <array>

namespace {

// Rec. 601 studio range in 16.16 fixed point, as per-value tables so a
// pixel costs four look-ups and three clamps.
struct ColourTables {
  std::array<int32_t, 256> luma{}, redFromCr{}, greenFromCb{}, greenFromCr{}, blueFromCb{};
  ColourTables() {
    for (int v = 0; v < 256; ++v) {
      luma[v] = static_cast<int32_t>(1.164383 * 65536 * (v - 16)) + 32768;
      redFromCr[v] = static_cast<int32_t>(1.596027 * 65536 * (v - 128));
      greenFromCb[v] = static_cast<int32_t>(-0.391762 * 65536 * (v - 128));
      greenFromCr[v] = static_cast<int32_t>(-0.812968 * 65536 * (v - 128));
      blueFromCb[v] = static_cast<int32_t>(2.017232 * 65536 * (v - 128));
    }
  }
};

const ColourTables& tables() {
  static const ColourTables t;
  return t;
}

inline uint32_t channel(int32_t fixed) { return static_cast<uint32_t>(std::clamp(fixed >> 16, 0, 255)); }

}  // namespace

void convertMoviePicture(const MoviePicture& p, uint32_t* out) {
  const ColourTables& t = tables();
  for (int row = 0; row < p.height; ++row) {
    const int fy = p.y + row;
    const uint8_t* y = p.luma.data + static_cast<int64_t>(fy) * p.luma.stride + p.x;
    const int64_t chromaRow = static_cast<int64_t>(fy >> p.chromaShiftY);
    const uint8_t* cb = p.blue.data + chromaRow * p.blue.stride;
    const uint8_t* cr = p.red.data + chromaRow * p.red.stride;
    uint32_t* o = out + static_cast<int64_t>(row) * p.width;
    for (int col = 0; col < p.width; ++col) {
      const int cx = (p.x + col) >> p.chromaShiftX;
      const int32_t l = t.luma[y[col]];
      const uint8_t b = cb[cx], r = cr[cx];
      o[col] = 0xFF000000u | channel(l + t.redFromCr[r]) << 16 |
               channel(l + t.greenFromCb[b] + t.greenFromCr[r]) << 8 | channel(l + t.blueFromCb[b]);
    }
  }
}
