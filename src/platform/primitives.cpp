/*
 * Draws boxes, lines, ovals, triangles and coverage bitmaps on the current target. Every shape is
 * reduced to horizontal runs or single pixels, which go through the span operation that
 * kitPrepareSpan sets up for the draw state. Thick lines and filled triangles are handed to
 * kitFillPolygon. Each call returns -1 when there is no target view and 0 otherwise, including
 * when nothing is drawn.
 */
#include "platform/primitives.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/blend.h"
#include "platform/raster.h"

namespace {

// A horizontal run [x0, x1) of row y in the colour, clipped.
void run(const KitSpanOp& op, const KitView& t, int y, int64_t x0, int64_t x1, uint32_t colour) {
  if (y < 0 || y >= t.height) return;
  x0 = std::max<int64_t>(x0, 0);
  x1 = std::min<int64_t>(x1, t.width);
  if (x0 >= x1) return;
  // The run lies inside the target after clipping, so n fits an int.
  int n = static_cast<int>(x1 - x0);
  uint32_t* row = kitScratchRow(1, n);
  // The colour is forced to alpha 255, since shapes are drawn with kitPrepareSpan(false, ...) and
  // their colour has no alpha of its own.
  std::fill(row, row + n, colour | 0xFF000000u);
  kitBlendRow(op, t, static_cast<int>(x0), y, row, n);
}

}  // namespace

int kitDrawBox(int x1, int y1, int x2, int y2, uint32_t colour, int fill) {
  KitView t;
  if (!kitTargetView(t)) return -1;
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  // An empty rectangle, zero wide or zero high, draws nothing.
  if (x1 == x2 || y1 == y2) return 0;
  KitSpanOp op = kitPrepareSpan(false, t);
  if (op.nothing) return 0;
  if (fill) {
    int ya = std::max(y1, 0), yb = std::min(y2, t.height);
    for (int y = ya; y < yb; ++y) run(op, t, y, x1, x2, colour);
    return 0;
  }
  // For the box from (2, 1) to (5, 4), rows 1 and 3 get the run [2, 5), and row 2 gets only
  // columns 2 and 4.
  run(op, t, y1, x1, x2, colour);
  // A box one row high draws its top row only once.
  if (y2 - 1 > y1) run(op, t, y2 - 1, x1, x2, colour);
  int ya = std::max(y1 + 1, 0), yb = std::min(y2 - 1, t.height);
  for (int y = ya; y < yb; ++y) {
    run(op, t, y, x1, x1 + 1, colour);
    // A box one column wide draws that column once.
    if (x2 - 1 > x1) run(op, t, y, x2 - 1, x2, colour);
  }
  return 0;
}

int kitDrawLine(int x1, int y1, int x2, int y2, uint32_t colour, int thickness) {
  KitView t;
  if (!kitTargetView(t)) return -1;
  if (thickness <= 0 || (x1 == x2 && y1 == y2)) return 0;
  if (thickness > 1) {
    double dx = x2 - x1, dy = y2 - y1, len = std::sqrt(dx * dx + dy * dy);
    // (nx, ny) is the segment's unit normal scaled to half the thickness. From (0, 0) to (10, 0)
    // at thickness 4 it is (0, 2), giving a 4-pixel band about y = 0.5.
    double nx = -dy / len * thickness / 2, ny = dx / len * thickness / 2;
    // Pixel centres sit at +0.5, so the segment runs between centres.
    double ax = x1 + 0.5, ay = y1 + 0.5, bx = x2 + 0.5, by = y2 + 0.5;
    KitPoint pts[4] = {{ax + nx, ay + ny}, {bx + nx, by + ny}, {bx - nx, by - ny}, {ax - nx, ay - ny}};
    kitFillPolygon(t, pts, 4, colour);
    return 0;
  }
  KitSpanOp op = kitPrepareSpan(false, t);
  if (op.nothing) return 0;
  // Bresenham without the end point, so joined lines meet without overlap.
  int64_t dx = std::llabs(int64_t{x2} - x1), dy = -std::llabs(int64_t{y2} - y1);
  int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  int64_t err = dx + dy;
  int64_t x = x1, y = y1;
  uint32_t pixel = colour | 0xFF000000u;
  // Steps past the target on the way in or out are skipped cheaply; a line
  // is at most dx + |dy| steps long.
  while (x != x2 || y != y2) {
    // Pixels outside the target are stepped over but not blended.
    if (x >= 0 && y >= 0 && x < t.width && y < t.height)
      kitBlendRow(op, t, static_cast<int>(x), static_cast<int>(y), &pixel, 1);
    int64_t e2 = 2 * err;
    if (e2 >= dy) {
      if (x == x2) break;
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      if (y == y2) break;
      err += dx;
      y += sy;
    }
  }
  return 0;
}

int kitDrawOval(int cx, int cy, int rx, int ry, uint32_t colour, int fill, int thickness) {
  KitView t;
  if (!kitTargetView(t)) return -1;
  if (rx <= 0 || ry <= 0) return 0;
  KitSpanOp op = kitPrepareSpan(false, t);
  if (op.nothing) return 0;
  // Half width of an ellipse at a row centre dy from its centre.
  auto halfWidth = [](double r, double q, double dy) {
    double k = 1.0 - (dy * dy) / (q * q);
    return k <= 0 ? -1.0 : r * std::sqrt(k);
  };
  const double ccx = cx + 0.5, ccy = cy + 0.5;  // the centre pixel's centre
  // This covers rows cy - ry through cy + ry, clipped to the target. The sums are in 64 bits so
  // that radii near the int limit do not overflow.
  int ya = std::max<int64_t>(int64_t{cy} - ry, 0), yb = std::min<int64_t>(int64_t{cy} + ry + 1, t.height);
  const int inner = fill ? 0 : std::max(thickness, 1);
  for (int y = ya; y < yb; ++y) {
    double dy = y + 0.5 - ccy;
    // The outer radius is extended by half a pixel, so a radius of 3 spans 7 pixels across the
    // middle row.
    double ho = halfWidth(rx + 0.5, ry + 0.5, dy);
    if (ho < 0) continue;
    // A pixel x is in the run when its centre x + 0.5 lies in [ccx - ho, ccx + ho). For cx = 10
    // and rx = 3 on the centre row, this gives [7, 14).
    int64_t xl = static_cast<int64_t>(std::ceil(ccx - ho - 0.5)), xr = static_cast<int64_t>(std::ceil(ccx + ho - 0.5));
    // The inner radius is thickness less than the outer. When it is not positive, hi is -1 and the
    // whole row is drawn as one solid run.
    double hi = (rx - inner > 0 && ry - inner > 0) ? halfWidth(rx - inner + 0.5, ry - inner + 0.5, dy) : -1;
    if (fill || hi < 0) {
      run(op, t, y, xl, xr, colour);
    } else {
      int64_t il = static_cast<int64_t>(std::ceil(ccx - hi - 0.5)), ir = static_cast<int64_t>(std::ceil(ccx + hi - 0.5));
      // The ring row is the outer run minus the inner run, drawn as its left and right parts.
      run(op, t, y, xl, il, colour);
      run(op, t, y, ir, xr, colour);
    }
  }
  return 0;
}

int kitDrawTriangle(int x1, int y1, int x2, int y2, int x3, int y3, uint32_t colour, int fill) {
  KitView t;
  if (!kitTargetView(t)) return -1;
  if (!fill) {
    // Each line leaves out its end point, which is the next line's start, so each corner is drawn
    // once.
    kitDrawLine(x1, y1, x2, y2, colour);
    kitDrawLine(x2, y2, x3, y3, colour);
    kitDrawLine(x3, y3, x1, y1, colour);
    return 0;
  }
  // The filled form passes the vertices as given, without the half-pixel shift the thick line
  // applies.
  KitPoint pts[3] = {{double(x1), double(y1)}, {double(x2), double(y2)}, {double(x3), double(y3)}};
  kitFillPolygon(t, pts, 3, colour);
  return 0;
}

int kitDrawCoverage(int x, int y, const uint8_t* coverage, int width, int height, int pitch, uint32_t colour) {
  KitView t;
  if (!kitTargetView(t)) return -1;
  if (!coverage || width <= 0 || height <= 0) return 0;
  int x0 = std::max(x, 0), y0 = std::max(y, 0);
  int x1 = static_cast<int>(std::min<int64_t>(int64_t{x} + width, t.width));
  int y1 = static_cast<int>(std::min<int64_t>(int64_t{y} + height, t.height));
  if (x0 >= x1 || y0 >= y1) return 0;
  // Unlike the shapes, the coverage is drawn with alpha honoured, so partly covered pixels blend.
  KitSpanOp op = kitPrepareSpan(true, t);
  if (op.nothing) return 0;
  const int n = x1 - x0;
  // The colour's own top byte is dropped, and the coverage byte becomes each pixel's alpha.
  const uint32_t rgb = colour & 0xFFFFFFu;
  for (int ty = y0; ty < y1; ++ty) {
    // The offset into the bitmap is taken in 64 bits because row times pitch can exceed an int. It
    // skips the rows and columns that were clipped off above and to the left.
    const uint8_t* c = coverage + static_cast<int64_t>(ty - y) * pitch + (x0 - x);
    uint32_t* row = kitScratchRow(2, n);
    for (int i = 0; i < n; ++i) row[i] = rgb | (uint32_t(c[i]) << 24);
    kitBlendRow(op, t, x0, ty, row, n);
  }
  return 0;
}
