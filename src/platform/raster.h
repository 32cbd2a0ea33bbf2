#pragma once
// Scan conversion shared by the graph draws and the primitives: convex
// polygons are filled row by row, a pixel belonging to a polygon when its
// centre lies inside (left edges in, right edges out), so polygons sharing
// an edge never draw a pixel twice.

#include <cstdint>

#include "platform/blend.h"
#include "platform/pixels.h"
#include "platform/row_pairs.h"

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
// The same for the rows [yFrom, yTo) only, so a draw can be split by rows.
template <class Row>
void kitScanPolygon(const KitPoint* pts, int n, int width, int yFrom, int yTo, Row&& row);

// The target rows [y0, y1) a convex polygon covers, clipped to [0, height),
// and its horizontal extent; false when it covers none.
bool kitPolygonRows(const KitPoint* pts, int n, int height, int& y0, int& y1, double& xMin, double& xMax);

// The row span of a convex polygon at height yc; false when it misses.
bool kitPolygonSpan(const KitPoint* pts, int n, double yc, double& xl, double& xr);

// A convex polygon's slanted edges, each put in canonical order once, so a
// scan asks each row only the edges' crossings (polygons of more corners
// than it holds fall back on kitPolygonSpan).
struct KitPolygonEdges {
  static constexpr int kMax = 8;
  KitPoint a[kMax], b[kMax];
  int count = 0;
  bool usable = false;
};
void kitPolygonEdgesOf(const KitPoint* pts, int n, KitPolygonEdges& out);
// kitPolygonSpan over edges already made, to the very same crossings.
bool kitPolygonSpan(const KitPolygonEdges& edges, double yc, double& xl, double& xr);
// The same for the two rows at yc and yc + 1 at once: xl[k] < xr[k] where
// row k has a span (each pair as kitPolygonSpan gives it, when it does).
void kitPolygonSpanPair(const KitPolygonEdges& edges, double yc, double xl[2], double xr[2]);

// A polygon of four finite corners making an upright rectangle, its sides
// in order; false for any other.
struct KitUprightRect {
  double left = 0, right = 0, top = 0, bottom = 0;
};
bool kitUprightRectOf(const KitPoint* pts, int n, KitUprightRect& out);

enum class KitSampling { Nearest, Bilinear };

// Fills a convex polygon of the target with the source sampled through
// the map. tile repeats the source instead of clamping at its edges.
void kitDrawTextured(const KitView& target, const KitView& source, const KitPoint* pts, int n,
                     const KitAffine& map, KitSampling sampling, bool useAlpha, bool tile);

// A textured draw made ready: everything its rows need, so the rows can be
// drawn now or later, all at once or band by band.
struct KitTexturedDraw {
  KitView target;
  KitView source;
  KitPoint pts[4];
  int n = 0;
  KitAffine map;
  KitSampling sampling = KitSampling::Nearest;
  bool useAlpha = false;
  bool tile = false;
  KitSpanOp op;
  int y0 = 0, y1 = 0;  // the target rows the polygon covers
  int64_t work = 0;    // about the pixels it touches, sampling counted twice
  // The source's row-paired copy (row_pairs.h), for turned bilinear rows:
  // none when its base is null.
  KitRowPairsView rowPairs;
};

// Prepares a textured draw under the current draw state; false when it
// can change no pixel.
bool kitPrepareTextured(const KitView& target, const KitView& source, const KitPoint* pts, int n,
                        const KitAffine& map, KitSampling sampling, bool useAlpha, bool tile, KitTexturedDraw& out);
// Draws the rows [from, to) of a prepared textured draw (clipped to its own).
void kitTexturedRows(const KitTexturedDraw& draw, int from, int to);

// The AVX-512 forms of turned and upright bilinear rows: chosen at
// start-up when the processor has AVX-512 (F and BW), used only while AVX2
// drawing is on. Tests switch them off to hold the AVX2 forms to the
// reference as well. Returns whether they are on; recorded draws are
// finished first.
bool kitSetAvx512Drawing(bool on);

// Fills a convex polygon with one colour under the draw state.
void kitFillPolygon(const KitView& target, const KitPoint* pts, int n, uint32_t colour);

// ---- implementation of the template

#include <cmath>

template <class Row>
void kitScanPolygon(const KitPoint* pts, int n, int width, int yFrom, int yTo, Row&& row) {
  auto span = [&](int y, double xl, double xr) {
    double xs = std::ceil(xl - 0.5), xe = std::ceil(xr - 0.5);
    if (xs < 0) xs = 0;
    if (xe > width) xe = width;
    if (xs < xe) row(y, static_cast<int>(xs), static_cast<int>(xe));
  };
  // An upright rectangle (every stretched draw, a window skin's pieces):
  // its level edges cross no row and its standing ones cross each row at
  // their own x exactly, so every row it covers has the one span, found
  // once rather than edge by edge.
  KitUprightRect box;
  if (kitUprightRectOf(pts, n, box)) {
    for (int y = yFrom; y < yTo; ++y) {
      const double yc = y + 0.5;
      if (box.top <= yc && yc < box.bottom) span(y, box.left, box.right);
    }
    return;
  }
  KitPolygonEdges edges;
  kitPolygonEdgesOf(pts, n, edges);
  if (!edges.usable) {
    for (int y = yFrom; y < yTo; ++y) {
      double xl, xr;
      if (kitPolygonSpan(pts, n, y + 0.5, xl, xr)) span(y, xl, xr);
    }
    return;
  }
  for (int y = yFrom; y < yTo; y += 2) {
    double xl[2], xr[2];
    kitPolygonSpanPair(edges, y + 0.5, xl, xr);
    if (xl[0] < xr[0]) span(y, xl[0], xr[0]);
    if (y + 1 < yTo && xl[1] < xr[1]) span(y + 1, xl[1], xr[1]);
  }
}

template <class Row>
void kitScanPolygon(const KitPoint* pts, int n, int width, int height, Row&& row) {
  int y0, y1;
  double xMin, xMax;
  if (kitPolygonRows(pts, n, height, y0, y1, xMin, xMax)) kitScanPolygon(pts, n, width, y0, y1, row);
}
