/*
 * Applies one of four in-place filters to the rectangle a graph's view covers. The blur works on
 * the view as a whole; the other three are row functions run by eachRow, which splits rows across
 * threads and restores full alpha for graphs without it. The level filter first turns its five
 * parameters into a 256-entry table that every row shares.
 */
#include "platform/graph_filter.h"

#include <algorithm>
#include <cmath>

#include "platform/blend.h"
#include "platform/filter_blur.h"
#include "platform/filter_colour.h"
#include "platform/pixels.h"

namespace {

void invertRow(uint32_t* row, int n) {
  // XOR with 0x00FFFFFF turns each colour byte c into 255 - c and leaves alpha as it is.
  for (int x = 0; x < n; ++x) row[x] ^= 0x00FFFFFFu;
}

void levelTable(int inMin, int inMax, int gamma, int outMin, int outMax, uint8_t table[256]) {
  inMin = std::clamp(inMin, 0, 255);
  inMax = std::clamp(inMax, 0, 255);
  outMin = std::clamp(outMin, 0, 255);
  outMax = std::clamp(outMax, 0, 255);
  double g = gamma > 0 ? gamma / 100.0 : 1.0;
  for (int c = 0; c < 256; ++c) {
    // Input is stretched to 0..1 over inMin..inMax, or is a step at inMax when inMax is not above
    // inMin. Gamma 200 gives t^0.5, so with full ranges c 64 maps to 128; gamma 0 or below counts
    // as 1.0.
    double t = inMax > inMin ? std::clamp((c - inMin) / double(inMax - inMin), 0.0, 1.0) : (c >= inMax ? 1.0 : 0.0);
    t = std::pow(t, 1.0 / g);
    table[c] = static_cast<uint8_t>(std::lround(outMin + t * (outMax - outMin)));
  }
}

// Runs a row filter over the view split across the drawing threads; a
// graph without alpha keeps alpha 255 whatever the filter did.
template <class Filter>
void eachRow(const KitView& v, int costPerPixel, const Filter& filter) {
  kitForRows(0, v.height, int64_t{v.width} * v.height * costPerPixel, [&](int from, int to) {
    for (int y = from; y < to; ++y) {
      uint32_t* row = v.row(y);
      filter(row, v.width);
      if (!v.alpha)
        for (int x = 0; x < v.width; ++x) row[x] |= 0xFF000000u;
    }
  });
}

}  // namespace

int kitFilterGraph(int32_t graph, int type, int p1, int p2, int p3, int p4, int p5) {
  KitView v;
  if (!kitGraphView(graph, v)) return -1;
  switch (type) {
    case kKitFilterGauss:
      // Weights sum to exactly one, so alpha 255 stays 255.
      kitGaussBlur(v, p1, p2);
      break;
    case kKitFilterHsb: {
      const KitHsbFilter f = kitMakeHsbFilter(p1, p2, p3, p4);
      // Read once, outside the rows, so every row takes the same HSB path.
      const bool reference = kitReferenceDrawing();
      eachRow(v, 8, [&](uint32_t* row, int n) { reference ? kitHsbRowScalar(row, n, f) : kitHsbRow(row, n, f); });
      break;
    }
    case kKitFilterInvert: eachRow(v, 1, invertRow); break;
    case kKitFilterLevel: {
      uint8_t table[256];
      levelTable(p1, p2, p3, p4, p5, table);
      eachRow(v, 2, [&](uint32_t* row, int n) { kitChannelTableRow(row, n, table); });
      break;
    }
    default: return -1;
  }
  return 0;
}
