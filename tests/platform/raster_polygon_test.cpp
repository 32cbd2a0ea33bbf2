// Row spans of convex polygons: the edges made once per draw must give the
// very same crossings as the polygon asked edge by edge, since a pixel
// more or less on a shared edge would draw it twice or not at all.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/raster.h"

namespace {

struct PolygonCase {
  std::string name;
  std::vector<KitPoint> pts;
};

std::vector<PolygonCase> polygonCases() {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<PolygonCase> cases = {
      {"upright square", {{10, 10}, {30, 10}, {30, 30}, {10, 30}}},
      {"level edges through pixel centres", {{0.5, 0.5}, {8.5, 0.5}, {8.5, 4.5}, {0.5, 4.5}}},
      {"turned quad", {{20, 2}, {38.25, 20.5}, {20, 39}, {1.75, 20.5}}},
      {"thin sliver", {{0, 0}, {100, 0.25}, {0, 0.5}}},
      {"clockwise triangle", {{5, 40}, {40, 5}, {5, 5}}},
      {"corner with NaN", {{0, 0}, {10, 0}, {nan, 10}, {0, 10}}},
      {"all on one line", {{0, 0}, {5, 5}, {10, 10}}},
  };
  std::mt19937 rng(31);
  std::uniform_real_distribution<double> at(-20.0, 60.0);
  for (int i = 0; i < 20; ++i) {
    PolygonCase c{"random quad " + std::to_string(i), {}};
    for (int k = 0; k < 4; ++k) c.pts.push_back({at(rng), at(rng)});
    cases.push_back(c);
  }
  return cases;
}

TEST(PolygonEdgesTest, GiveTheSameSpansAsEdgeByEdge) {
  for (const PolygonCase& c : polygonCases()) {
    KitPolygonEdges edges;
    kitPolygonEdgesOf(c.pts.data(), static_cast<int>(c.pts.size()), edges);
    ASSERT_TRUE(edges.usable) << c.name;
    for (double yc = -25.5; yc < 65; yc += 0.25) {
      double xl = 0, xr = 0, el = 0, er = 0;
      const bool want = kitPolygonSpan(c.pts.data(), static_cast<int>(c.pts.size()), yc, xl, xr);
      const bool got = kitPolygonSpan(edges, yc, el, er);
      ASSERT_EQ(want, got) << c.name << " at " << yc;
      if (want) {
        EXPECT_EQ(xl, el) << c.name << " at " << yc;
        EXPECT_EQ(xr, er) << c.name << " at " << yc;
      }
    }
  }
}

// Rows are asked two at a time: each of the pair must have a span exactly
// where the one-row form finds one, with the very same crossings (rows on
// corners, level edges, slivers and NaN corners included).
TEST(PolygonEdgesTest, PairsOfRowsGiveTheSameSpansAsOneByOne) {
  for (const PolygonCase& c : polygonCases()) {
    KitPolygonEdges edges;
    kitPolygonEdgesOf(c.pts.data(), static_cast<int>(c.pts.size()), edges);
    for (double yc = -25.5; yc < 65; yc += 0.25) {
      double pl[2], pr[2];
      kitPolygonSpanPair(edges, yc, pl, pr);
      for (int k = 0; k < 2; ++k) {
        double xl = 0, xr = 0;
        const bool want = kitPolygonSpan(edges, yc + k, xl, xr);
        ASSERT_EQ(want, pl[k] < pr[k]) << c.name << " at " << yc + k;
        if (want) {
          EXPECT_EQ(xl, pl[k]) << c.name << " at " << yc + k;
          EXPECT_EQ(xr, pr[k]) << c.name << " at " << yc + k;
        }
      }
    }
  }
}

// A scan gives every row of its range, the last of an odd count too, each
// with the span the one-row form gives.
TEST(PolygonEdgesTest, ScanCoversOddAndEvenRanges) {
  const KitPoint quad[] = {{0.25, 0}, {50.5, 0}, {60.75, 40}, {10.5, 40}};  // every row 0-39 spanned
  for (int from : {0, 3})
    for (int to : {4, 7, 40}) {
      std::vector<int> rows;
      kitScanPolygon(quad, 4, 64, from, to, [&](int y, int x0, int x1) {
        double xl, xr;
        ASSERT_TRUE(kitPolygonSpan(quad, 4, y + 0.5, xl, xr));
        EXPECT_EQ(x0, static_cast<int>(std::ceil(xl - 0.5)));
        EXPECT_EQ(x1, static_cast<int>(std::ceil(xr - 0.5)));
        rows.push_back(y);
      });
      std::vector<int> want;
      for (int y = from; y < to; ++y) {
        double xl, xr;
        if (kitPolygonSpan(quad, 4, y + 0.5, xl, xr) && std::ceil(xl - 0.5) < std::ceil(xr - 0.5)) want.push_back(y);
      }
      ASSERT_EQ(want.size(), static_cast<size_t>(to - from));
      EXPECT_EQ(rows, want) << from << " to " << to;
    }
}

// Upright rectangles are scanned without their edges: each row must still
// get exactly the span the edges give it, whatever corner the list starts
// at and whichever way it turns, on pixel centres, partly off the target,
// mirrored, empty or with corners too far off to trust.
TEST(PolygonEdgesTest, UprightRectanglesScanAsTheirEdgesGive) {
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<PolygonCase> boxes = {
      {"whole pixels", {{10, 10}, {30, 10}, {30, 30}, {10, 30}}},
      {"starting at a standing edge", {{10, 10}, {10, 30}, {30, 30}, {30, 10}}},
      {"mirrored both ways", {{30, 30}, {10, 30}, {10, 10}, {30, 10}}},
      {"on pixel centres", {{0.5, 0.5}, {8.5, 0.5}, {8.5, 4.5}, {0.5, 4.5}}},
      {"fractions", {{3.25, 2.75}, {40.49, 2.75}, {40.49, 17.51}, {3.25, 17.51}}},
      {"off the left and top", {{-12.5, -7}, {20.25, -7}, {20.25, 9.5}, {-12.5, 9.5}}},
      {"past the right and bottom", {{50, 60}, {90, 60}, {90, 80}, {50, 80}}},
      {"one column", {{7, 3}, {8, 3}, {8, 9}, {7, 9}}},
      {"no width", {{7, 3}, {7, 3}, {7, 9}, {7, 9}}},
      {"no height", {{2, 5}, {9, 5}, {9, 5}, {2, 5}}},
      {"less than a pixel", {{4.6, 4.6}, {5.4, 4.6}, {5.4, 5.4}, {4.6, 5.4}}},
      {"far to the left", {{-1e300, 2}, {20, 2}, {20, 6}, {-1e300, 6}}},
      {"infinite side", {{-inf, 2}, {20, 2}, {20, 6}, {-inf, 6}}},
      {"not quite upright", {{10, 10}, {30, 10.0001}, {30, 30}, {10, 30}}},
  };
  for (const PolygonCase& c : boxes)
    for (int from : {0, 5})
      for (int to : {6, 64}) {
        std::vector<std::array<int, 3>> got, want;
        kitScanPolygon(c.pts.data(), 4, 64, from, to, [&](int y, int x0, int x1) { got.push_back({y, x0, x1}); });
        for (int y = from; y < to; ++y) {
          double xl, xr;
          if (!kitPolygonSpan(c.pts.data(), 4, y + 0.5, xl, xr)) continue;
          const double xs = std::max(0.0, std::ceil(xl - 0.5)), xe = std::min(64.0, std::ceil(xr - 0.5));
          if (xs < xe) want.push_back({y, static_cast<int>(xs), static_cast<int>(xe)});
        }
        EXPECT_EQ(got, want) << c.name << ", rows " << from << " to " << to;
      }
}

// Polygons of more corners than the edge store holds are scanned edge by
// edge, and still fill every row they cover.
TEST(PolygonEdgesTest, ManyCornersFallBackToEdgeByEdge) {
  std::vector<KitPoint> circle;
  for (int k = 0; k < KitPolygonEdges::kMax + 4; ++k) {
    const double t = 2 * 3.14159265358979 * k / (KitPolygonEdges::kMax + 4);
    circle.push_back({20 + 15 * std::cos(t), 20 + 15 * std::sin(t)});
  }
  KitPolygonEdges edges;
  kitPolygonEdgesOf(circle.data(), static_cast<int>(circle.size()), edges);
  EXPECT_FALSE(edges.usable);
  int rows = 0;
  kitScanPolygon(circle.data(), static_cast<int>(circle.size()), 64, 64, [&](int y, int x0, int x1) {
    double xl, xr;
    ASSERT_TRUE(kitPolygonSpan(circle.data(), static_cast<int>(circle.size()), y + 0.5, xl, xr));
    EXPECT_EQ(x0, static_cast<int>(std::ceil(xl - 0.5)));
    EXPECT_EQ(x1, static_cast<int>(std::ceil(xr - 0.5)));
    ++rows;
  });
  EXPECT_EQ(rows, 30);
}

}  // namespace
