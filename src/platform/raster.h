#pragma once
// Scan conversion shared by the graph draws and the primitives: convex
// polygons are filled row by row, a pixel belonging to a polygon when its
// centre lies inside (left edges in, right edges out), so polygons sharing
// an edge never draw a pixel twice.

#include <cstdint>

#include "platform/blend.h"
#include "platform/pixels.h"

struct KitPoint {
  double x = 0;
  double y = 0;
};

// Continuous map from a target point to a source point, in pixels.
struct KitAffine {
  double ux = 1, uy = 0, u0 = 0;
  double vx = 0, vy = 1, v0 = 0;
};

// The source point of an affine map from three target corners to three
// source corners; false when the target triangle is degenerate.
bool kitAffineFromTriangles(const KitPoint dst[3], const KitPoint src[3], KitAffine& out);

// Calls row(y, x0, x1) for each target row the convex polygon covers,
// clipped to the target [0, width) x [0, height).
template <class Row>
void kitScanPolygon(const KitPoint* pts, int n, int width, int height, Row&& row);

// The row span of a convex polygon at height yc; false when it misses.
bool kitPolygonSpan(const KitPoint* pts, int n, double yc, double& xl, double& xr);

enum class KitSampling { Nearest, Bilinear };

// Fills a convex polygon of the target with the source sampled through
// the map. tile repeats the source instead of clamping at its edges.
void kitDrawTextured(const KitView& target, const KitView& source, const KitPoint* pts, int n,
                     const KitAffine& map, KitSampling sampling, bool useAlpha, bool tile);

// Fills a convex polygon with one colour under the draw state.
void kitFillPolygon(const KitView& target, const KitPoint* pts, int n, uint32_t colour);

// ---- implementation of the template

#include <cmath>

template <class Row>
void kitScanPolygon(const KitPoint* pts, int n, int width, int height, Row&& row) {
  if (n < 3) return;
  double minY = pts[0].y, maxY = pts[0].y;
  for (int i = 1; i < n; ++i) {
    minY = std::fmin(minY, pts[i].y);
    maxY = std::fmax(maxY, pts[i].y);
  }
  if (!(minY < maxY)) return;  // also refuses NaN
  double yStart = std::ceil(minY - 0.5), yEnd = std::ceil(maxY - 0.5);
  int y0 = yStart < 0 ? 0 : (yStart > height ? height : static_cast<int>(yStart));
  int y1 = yEnd < 0 ? 0 : (yEnd > height ? height : static_cast<int>(yEnd));
  for (int y = y0; y < y1; ++y) {
    double xl, xr;
    if (!kitPolygonSpan(pts, n, y + 0.5, xl, xr)) continue;
    double xs = std::ceil(xl - 0.5), xe = std::ceil(xr - 0.5);
    if (xs < 0) xs = 0;
    if (xe > width) xe = width;
    if (xs >= xe) continue;
    row(y, static_cast<int>(xs), static_cast<int>(xe));
  }
}
