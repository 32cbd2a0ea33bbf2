// Nearest sampling of untiled rows: the clamping only at the row's ends.

#include <algorithm>
#include <cstdlib>

#include "platform/bilinear_scalar.h"
#include "platform/blend.h"
#include "platform/row_sampling.h"

namespace sampling {

namespace {

inline int64_t floorDiv(int64_t a, int64_t b) {  // b > 0
  int64_t q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

}  // namespace

void stepsWithin(int64_t p, int64_t dp, int64_t lo, int64_t hi, int n, int& first, int& last) {
  const int64_t low = lo * kOne, high = (hi + 1) * kOne;  // low <= p + i dp < high
  int64_t a, b;
  if (dp == 0) {
    a = 0;
    b = (p >= low && p < high) ? n : 0;
  } else if (dp > 0) {
    a = -floorDiv(p - low, dp);          // ceil((low - p) / dp)
    b = -floorDiv(p - high, dp);         // ceil((high - p) / dp)
  } else {
    a = floorDiv(p - high, -dp) + 1;
    b = floorDiv(p - low, -dp) + 1;
  }
  first = static_cast<int>(std::clamp<int64_t>(a, 0, n));
  last = static_cast<int>(std::clamp<int64_t>(b, first, n));
}

void sampleNearestSpan(const KitView& s, int64_t u, int64_t v, int64_t du, int64_t dv, int n, uint32_t* out) {
  int a = 0, b = 0;
  if (!kitReferenceDrawing() && std::llabs(du) < kMaxStep && std::llabs(dv) < kMaxStep)
    stepsInside(s, u, v, du, dv, 1, n, a, b);
  if (a >= b) return sampleNearest<false>(s, u, v, du, dv, n, out);
  sampleNearest<false>(s, u, v, du, dv, a, out);
  // Inside the graph no index needs clamping, and all fit in 32 bits
  // (unsigned, so the step past the run may wrap harmlessly).
  uint32_t x = static_cast<uint32_t>(u + a * du), y = static_cast<uint32_t>(v + a * dv);
  const uint32_t dx = static_cast<uint32_t>(du), dy = static_cast<uint32_t>(dv);
  if (dy == 0 && du > 0 && du <= kOne / 4) {
    // Enlarged four times or more (a window skin's edges and centre): each
    // source pixel fills the run of samples that lands on it.
    const uint32_t* row = s.base + static_cast<int64_t>(y >> 16) * s.pitch;
    for (int i = a; i < b;) {
      const uint32_t column = x >> 16;
      const uint32_t run = ((column + 1) * static_cast<uint32_t>(kOne) - x + dx - 1) / dx;
      const int end = static_cast<int>(std::min<int64_t>(int64_t{i} + run, b));
      std::fill(out + i, out + end, row[column]);
      x += static_cast<uint32_t>(end - i) * dx;
      i = end;
    }
  } else if (dy == 0) {
    const uint32_t* row = s.base + static_cast<int64_t>(y >> 16) * s.pitch;
    for (int i = a; i < b; ++i, x += dx) out[i] = row[x >> 16];
  } else {
    for (int i = a; i < b; ++i, x += dx, y += dy) out[i] = s.base[static_cast<int64_t>(y >> 16) * s.pitch + (x >> 16)];
  }
  sampleNearest<false>(s, u + b * du, v + b * dv, du, dv, n - b, out + b);
}

}  // namespace sampling
