/*
 * Works out where a picture is drawn this frame from its start and target values and its remaining
 * frames. placePicture takes the working values, lets the whole-picture effects change them in
 * place, picks one of five placement cases, and builds a rectangle, a rotation-centre point, four
 * corners or a text origin. Positions carry a bias that is removed before the map step. A
 * map-following picture is then scrolled by the display origin and wrapped on looping maps, and
 * the point zoom and shift come after that. recordPlacement copies the drawn box, the corners, the
 * wrap offsets and the text origin back into the picture.
 */
#include "pictures/picture_placement.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "interpreter/ten_decimal_pi.h"
#include "pictures/picture_arithmetic.h"

namespace {

// Positions are placed 10000 pixels right of and below where they are, so
// that every truncation on the way rounds down for results above -10000;
// the bias comes off again before the map step.
constexpr int64_t kBias = 10000;

// Texts and rotation centres turn by angle x pi / 1800, four-corner
// pictures by angle / 1800 x pi; the two differ in the last bit at times.
double radiansTimesFirst(int64_t tenths) { return static_cast<double>(tenths) * kTenDecimalPi / 1800.0; }
double radiansDividedFirst(int64_t tenths) { return static_cast<double>(tenths) / 1800.0 * kTenDecimalPi; }

// The placement effects that move and scale the picture as a whole.
struct PlacementEffects {
  double shiftX = 0, shiftY = 0;
  int64_t pointZoomX = 0, pointZoomY = 0, pointZoom = 100;
  int64_t rotationDx = 0, rotationDy = 0;
};

// The integer positions of the record, moved by the rotation centre.
struct Positions {
  int64_t xT = 0, xS = 0, yT = 0, yS = 0;
  std::array<int64_t, 4> cornerTX{}, cornerSX{}, cornerTY{}, cornerSY{};
};

int64_t shakeOffset(int32_t amplitude, int32_t halfPeriod, int32_t counter) {
  // The shake effect sets a half period of at least 1; a smaller one can
  // only come from a damaged record and swings as if it were 1.
  const int64_t a = amplitude, p = std::max<int32_t>(halfPeriod, 1), c = counter;
  // This is a triangle wave over twice the half period. With amplitude 10 and half period 4,
  // counters 0, 2, 4, 6 and 8 give 0, 5, 10, 5 and 0.
  return c >= p ? a - a * (c - p) / p : c * a / p;
}

// (start - target) x R / T + target, in doubles.
double realBetween(double target, double start, const PictureWorkingValues& w) {
  // Zero remaining frames gives the target, and remaining equal to total gives the start.
  // workingValuesOf keeps total at least 1.
  return (start - target) * w.remaining / w.total + target;
}
// target - ((target - start) x R) / T, in integers.
int64_t pairBetween(int64_t target, int64_t start, const PictureWorkingValues& w) {
  // This is the integer counterpart of realBetween, for edges that must land on whole pixels.
  return target - scaledBy(target - start, w.remaining, w.total);
}

PlacementEffects applyPlacementEffects(const Picture& p, PictureWorkingValues& w) {
  PlacementEffects e;
  // The shift is the transition value in effect, and any running shake is added on top of it.
  int64_t shiftX = transitionInEffect(p.shiftTargetX, p.shiftStartX, p.shiftRemaining, p.shiftTotal);
  int64_t shiftY = transitionInEffect(p.shiftTargetY, p.shiftStartY, p.shiftRemaining, p.shiftTotal);
  if (p.shakeCount >= 1) {
    // The sign alternates with the shake count, so odd counts push right and down and even counts
    // push left and up.
    const int64_t sign = (p.shakeCount & 1) != 0 ? 1 : -1;
    shiftX += shakeOffset(p.shakeAmplitudeX, p.shakeHalfPeriod, p.shakeCounter) * sign;
    shiftY += shakeOffset(p.shakeAmplitudeY, p.shakeHalfPeriod, p.shakeCounter) * sign;
  }
  e.shiftX = static_cast<double>(shiftX);
  e.shiftY = static_cast<double>(shiftY);

  // When both values are 100, the point zoom keeps its defaults of centre 0 and zoom 100.
  if (p.pointZoomTarget != 100 || p.pointZoomStart != 100) {
    e.pointZoomX = p.pointZoomTargetX;
    e.pointZoomY = p.pointZoomTargetY;
    e.pointZoom = p.pointZoomTarget;
    // With no frames left, the targets read above stand as they are.
    if (p.pointZoomRemaining >= 1) {
      e.pointZoomX = transitionInEffect(p.pointZoomTargetX, p.pointZoomStartX, p.pointZoomRemaining, p.pointZoomTotal);
      e.pointZoomY = transitionInEffect(p.pointZoomTargetY, p.pointZoomStartY, p.pointZoomRemaining, p.pointZoomTotal);
      e.pointZoom = transitionInEffect(p.pointZoomTarget, p.pointZoomStart, p.pointZoomRemaining, p.pointZoomTotal);
    }
  }

  if (p.zoomScaleActive) {
    const double sx = static_cast<double>(
        transitionInEffect(p.zoomScaleTargetX, p.zoomScaleStartX, p.zoomScaleRemaining, p.zoomScaleTotal));
    const double sy = static_cast<double>(
        transitionInEffect(p.zoomScaleTargetY, p.zoomScaleStartY, p.zoomScaleRemaining, p.zoomScaleTotal));
    // Scaling both the start and target zooms scales the interpolated zoom as well. A scale of 50
    // turns a zoom of 200 into 100.
    w.targetZoomX = sx * w.targetZoomX / 100.0;
    w.startZoomX = sx * w.startZoomX / 100.0;
    w.targetZoomY = sy * w.targetZoomY / 100.0;
    w.startZoomY = sy * w.startZoomY / 100.0;
  }

  if (p.zoomPulseHalfPeriod != 0 && p.zoomPulseCounter >= 0) {
    const int64_t period = p.zoomPulseHalfPeriod;
    // t rises from 0 at counter 0 to the half period at counter equal to it, and falls back to 0
    // at twice it. With half period 10, pulse 20 and counter 5, t is 5 and the gain is 20 x 5 / 10
    // = 10, divided in integers before conversion.
    const int64_t t = period - std::llabs(p.zoomPulseCounter - period);
    const double gainX = static_cast<double>(p.zoomPulseX * t / period);
    const double gainY = static_cast<double>(p.zoomPulseY * t / period);
    w.targetZoomX += gainX;
    w.startZoomX += gainX;
    w.targetZoomY += gainY;
    w.startZoomY += gainY;
  }

  if (p.offsetEffectActive) {
    const int64_t offset =
        transitionInEffect(p.angleOffsetTarget, p.angleOffsetStart, p.angleOffsetRemaining, p.angleOffsetTotal);
    // The offset goes into both the start and target angles, so angleInEffect and the
    // placement-case choice both see it.
    w.targetAngle = wrapToInt32(w.targetAngle + offset);
    w.startAngle = wrapToInt32(w.startAngle + offset);
  }

  if (p.rotationCentreActive) {
    const double theta = radiansTimesFirst(angleInEffect(w));
    const double zx = zoomXInEffect(w), zy = zoomYInEffect(w);
    const double rx = static_cast<double>(transitionInEffect(p.rotationCentreTargetX, p.rotationCentreStartX,
                                                             p.rotationCentreRemaining, p.rotationCentreTotal));
    const double ry = static_cast<double>(transitionInEffect(p.rotationCentreTargetY, p.rotationCentreStartY,
                                                             p.rotationCentreRemaining, p.rotationCentreTotal));
    // The centre offset is turned by the angle in effect and scaled by the zooms as percentages.
    // With angle 900, rx 10, ry 0 and zoom 100, dx truncates to 0 and dy is 10.
    e.rotationDx = truncToInt64((std::cos(theta) * rx * zx - std::sin(theta) * ry * zy) / 100);
    e.rotationDy = truncToInt64((std::sin(theta) * rx * zx + std::cos(theta) * ry * zy) / 100);
  }
  return e;
}

Positions positionsOf(const Picture& p, const PlacementEffects& e) {
  Positions pos;
  // The start and target positions get the same rotation-centre offset, so the offset moves the
  // whole transition.
  pos.xT = truncToInt32(p.targetX) + e.rotationDx;
  pos.xS = truncToInt32(p.startX) + e.rotationDx;
  pos.yT = truncToInt32(p.targetY) + e.rotationDy;
  pos.yS = truncToInt32(p.startY) + e.rotationDy;
  for (size_t i = 0; i < 4; ++i) {
    pos.cornerTX[i] = truncToInt32(p.targetCornerX[i]) + e.rotationDx;
    pos.cornerSX[i] = truncToInt32(p.startCornerX[i]) + e.rotationDx;
    pos.cornerTY[i] = truncToInt32(p.targetCornerY[i]) + e.rotationDy;
    pos.cornerSY[i] = truncToInt32(p.startCornerY[i]) + e.rotationDy;
  }
  return pos;
}

struct Offset {
  double x = 0, y = 0;
};
// From the anchor point to the box's centre.
Offset centreOffset(int32_t anchor, double w, double h) {
  switch (anchor) {
    // Read with anchorOffsetX and anchorOffsetY, anchor 0 is the box's top-left, 1 its centre, 2
    // bottom-left, 3 top-right, 4 bottom-right, 5 top middle, and 6 or any other value bottom
    // middle.
    case 0: return {w / 2, h / 2};
    case 1: return {0, 0};
    case 2: return {w / 2, -h / 2};
    case 3: return {-w / 2, h / 2};
    case 4: return {-w / 2, -h / 2};
    case 5: return {0, h / 2};
    default: return {0, -h / 2};
  }
}
// The rotated draw's own offsets: the top-edge and bottom-edge anchors
// move to a corner, and games from version 230 on have the draw correct
// for it (see drawPicture).
Offset rotatedCentreOffset(int32_t anchor, double w, double h) {
  if (anchor == 5) return {w / 2, 0};
  if (anchor == 6) return {w / 2, -h};
  return centreOffset(anchor, w, h);
}

// The near edges of the start and target boxes, biased, between the two.
struct NearEdges {
  double x = 0, y = 0;
};
NearEdges nearEdges(const Positions& pos, const PictureWorkingValues& w, int32_t anchor, int32_t startAnchor,
                    double widthT, double heightT, double widthS, double heightS) {
  // The anchor offset is taken from the biased anchor point to reach the left or top edge. Anchor
  // 3 at x 200 with width 100 gives 10200 - 100 = 10100.
  const double leftT = static_cast<double>(pos.xT + kBias) - anchorOffsetX(anchor, widthT);
  const double topT = static_cast<double>(pos.yT + kBias) - anchorOffsetY(anchor, heightT);
  const double leftS = static_cast<double>(pos.xS + kBias) - anchorOffsetX(startAnchor, widthS);
  const double topS = static_cast<double>(pos.yS + kBias) - anchorOffsetY(startAnchor, heightS);
  return {realBetween(leftT, leftS, w), realBetween(topT, topS, w)};
}

// The image rectangle, biased. The far edges use the target cell size; the
// zoom X step and the y far edge are worked in single precision.
struct BiasedRectangle {
  double x1 = 0, y1 = 0;
  int64_t x2 = 0, y2 = 0;
};
BiasedRectangle imageRectangle(const Picture& p, const Positions& pos, const PictureWorkingValues& w, int32_t anchor,
                               int32_t startAnchor, bool truncateNearEdges) {
  // The target box uses the target cell size at the target zoom, and the start box uses the start
  // cell size at the start zoom.
  const NearEdges near = nearEdges(pos, w, anchor, startAnchor, p.cellWidth * w.targetZoomX / 100,
                                   p.cellHeight * w.targetZoomY / 100, p.startCellWidth * w.startZoomX / 100,
                                   p.startCellHeight * w.startZoomY / 100);
  BiasedRectangle r;
  // Rotated and text pictures pass false, so their reported edges keep the fraction.
  r.x1 = truncateNearEdges ? static_cast<double>(truncToInt64(near.x)) : near.x;
  r.y1 = truncateNearEdges ? static_cast<double>(truncToInt64(near.y)) : near.y;
  const float zoomStep = static_cast<float>(w.startZoomX - w.targetZoomX) * static_cast<float>(w.remaining) /
                         static_cast<float>(w.total);
  const double zoomX = w.targetZoomX + zoomStep;
  // The far edge is the near edge plus the cell width at the zoom in effect. A cell of 64 at zoom
  // 150 adds 96, so a near edge of 10100 gives 10196.
  r.x2 = truncToInt64(r.x1 + zoomX * p.cellWidth / 100);
  const float height = static_cast<float>(zoomYInEffect(w)) * static_cast<float>(p.cellHeight) / 100.0f;
  r.y2 = truncToInt64(static_cast<float>(r.y1) + height);
  return r;
}

struct Rectangle {
  int64_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

Rectangle windowRectangle(const Picture& p, const Positions& pos, const PictureWorkingValues& w, int32_t anchor,
                          int32_t startAnchor) {
  // A window's size comes from divisionsX and divisionsY, used directly as pixel sizes.
  const double width = p.divisionsX, height = p.divisionsY;
  const NearEdges near = nearEdges(pos, w, anchor, startAnchor, width * w.targetZoomX / 100,
                                   height * w.targetZoomY / 100, width * w.startZoomX / 100,
                                   height * w.startZoomY / 100);
  Rectangle r;
  r.x1 = truncToInt64(near.x);
  r.y1 = truncToInt64(near.y);
  const double zoomedWidth = width * zoomXInEffect(w) / 100;
  const double zoomedHeight = height * zoomYInEffect(w) / 100;
  const int64_t pairX = pairBetween(pos.xT + kBias, pos.xS + kBias, w);
  const int64_t pairY = pairBetween(pos.yT + kBias, pos.yS + kBias, w);
  // Anchors 0 and 2 round by adding 0.5, anchor 1 truncates, and 3 and 4 take the interpolated
  // anchor x as the right edge. The rest add the width to the already truncated x1. With near x
  // 10100.6 and width 50, anchor 0 gives 10151, anchor 1 gives 10150 and anchor 5 gives 10150.
  switch (anchor) {
    case 0:
    case 2: r.x2 = truncToInt64(near.x + zoomedWidth + 0.5); break;
    case 1: r.x2 = truncToInt64(near.x + zoomedWidth); break;
    case 3:
    case 4: r.x2 = pairX; break;
    default: r.x2 = truncToInt64(static_cast<double>(r.x1) + zoomedWidth); break;
  }
  // Anchor 0 rounds, anchors 1 and 3 truncate, and anchor 5 builds on the truncated y1. Anchors 2,
  // 4 and 6 take the interpolated anchor y as the bottom edge.
  switch (anchor) {
    case 0: r.y2 = truncToInt64(near.y + zoomedHeight + 0.5); break;
    case 1:
    case 3: r.y2 = truncToInt64(near.y + zoomedHeight); break;
    case 5: r.y2 = truncToInt64(static_cast<double>(r.y1) + zoomedHeight); break;
    default: r.y2 = pairY; break;
  }
  // A skin turned inside out by a negative zoom is still drawn upright;
  // shapes keep the mirror the zoom gives them.
  if (p.shapeKind < 0) {
    if (r.x1 > r.x2) std::swap(r.x1, r.x2);
    if (r.y1 > r.y2) std::swap(r.y1, r.y2);
  }
  return r;
}

Rectangle rotatedCentre(const Picture& p, const Positions& pos, const PictureWorkingValues& w, int32_t anchor,
                        int32_t startAnchor) {
  const Offset offsetT = rotatedCentreOffset(anchor, p.cellWidth * w.targetZoomX / 100,
                                             p.cellHeight * w.targetZoomY / 100);
  const Offset offsetS = rotatedCentreOffset(startAnchor, p.startCellWidth * w.startZoomX / 100,
                                             p.startCellHeight * w.startZoomY / 100);
  Rectangle r;
  // The centre is interpolated between the start and target box centres. The rectangle collapses
  // to this one point so that placeRectangle can scroll, wrap, zoom and shift it like any box.
  r.x1 = truncToInt64(realBetween(static_cast<double>(pos.xT + kBias) + offsetT.x,
                              static_cast<double>(pos.xS + kBias) + offsetS.x, w));
  r.y1 = truncToInt64(realBetween(static_cast<double>(pos.yT + kBias) + offsetT.y,
                              static_cast<double>(pos.yS + kBias) + offsetS.y, w));
  r.x2 = r.x1;
  r.y2 = r.y1;
  return r;
}

struct Corners {
  std::array<int64_t, 4> x{}, y{};
};

Corners freeCorners(const Positions& pos, const PictureWorkingValues& w) {
  Corners c;
  for (size_t i = 0; i < 4; ++i) {
    // Corner positions here are unbiased. Each corner moves from target toward start by the share
    // of frames remaining.
    c.x[i] = pos.cornerTX[i] + scaledBy(pos.cornerSX[i] - pos.cornerTX[i], w.remaining, w.total);
    c.y[i] = pos.cornerTY[i] + scaledBy(pos.cornerSY[i] - pos.cornerTY[i], w.remaining, w.total);
  }
  // The quadrilateral turns and scales about this integer average of its corners.
  const int64_t mx = (c.x[0] + c.x[1] + c.x[2] + c.x[3]) / 4;
  const int64_t my = (c.y[0] + c.y[1] + c.y[2] + c.y[3]) / 4;
  const double theta = radiansDividedFirst(angleInEffect(w));
  const double cosine = std::cos(theta), sine = std::sin(theta);
  const double zx = zoomXInEffect(w), zy = zoomYInEffect(w);
  // Each corner is turned about the centroid and truncated, then its distance from the centroid is
  // scaled by the zoom percentage. At angle 0 and zoom 200, a corner 10 right of the centroid ends
  // 20 right of it.
  for (size_t i = 0; i < 4; ++i) {
    const double dx = static_cast<double>(c.x[i] - mx), dy = static_cast<double>(c.y[i] - my);
    const int64_t turnedX = truncToInt64(static_cast<double>(mx) + cosine * dx - sine * dy);
    const int64_t turnedY = truncToInt64(static_cast<double>(my) + sine * dx + cosine * dy);
    c.x[i] = truncToInt64(static_cast<double>(turnedX - mx) * zx / 100 + static_cast<double>(mx));
    c.y[i] = truncToInt64(static_cast<double>(turnedY - my) * zy / 100 + static_cast<double>(my));
  }
  return c;
}

// The text origin, drawing pixels: the anchor's box centre less the turned
// half size, so the renderer, turning about the origin, turns the text
// about its own centre.
struct TextOrigin {
  double x = 0, y = 0;
};
TextOrigin textOrigin(const Picture& p, const Positions& pos, const PictureWorkingValues& w, int32_t anchor,
                      int32_t startAnchor, int32_t scale) {
  const double theta = radiansTimesFirst(angleInEffect(w));
  const double cosine = std::cos(theta), sine = std::sin(theta);
  auto origin = [&](int64_t x, int64_t y, int32_t a, double width, double height) {
    const Offset centre = centreOffset(a, width, height);
    const double u = width / 2, v = height / 2;
    return TextOrigin{static_cast<double>(x) + centre.x - (u * cosine - v * sine),
                      static_cast<double>(y) + centre.y - (u * sine + v * cosine)};
  };
  // Positions here are unbiased, unlike the rectangle cases. The interpolated origin is multiplied
  // by the screen scale to reach drawing pixels.
  const TextOrigin t =
      origin(pos.xT, pos.yT, anchor, p.cellWidth * w.targetZoomX / 100, p.cellHeight * w.targetZoomY / 100);
  const TextOrigin s = origin(pos.xS, pos.yS, startAnchor, p.startCellWidth * w.startZoomX / 100,
                              p.startCellHeight * w.startZoomY / 100);
  return {scale * realBetween(t.x, s.x, w), scale * realBetween(t.y, s.y, w)};
}

struct MapWrap {
  int64_t width = 0, height = 0;  // map size in pixels
  int64_t leftLimit = 0, topLimit = 0;
};
MapWrap mapWrapOf(const PictureScreenView& screen) {
  MapWrap m;
  m.width = int64_t{screen.map.mapWidth} * screen.tileSize;
  m.height = int64_t{screen.map.mapHeight} * screen.tileSize;
  // The limit is 0 unless the screen is larger than the map. It is then minus half the excess, so
  // a screen of 640 over a map of 480 gives -80.
  m.leftLimit = -std::max<int64_t>(0, (screen.screenWidth - m.width) / 2);
  m.topLimit = -std::max<int64_t>(0, (screen.screenHeight - m.height) / 2);
  return m;
}

// One round of wrapping along an axis: the near edge decides; the whole
// box moves by one map size.
void wrapBoxAxis(int64_t& near, int64_t& far, int32_t& wrapOffset, int64_t limit, int64_t screenSize, int64_t mapSize) {
  // Each direction moves the box at most one map size per call.
  if (near < limit) {
    near += mapSize;
    far += mapSize;
    wrapOffset = wrapToInt32(int64_t{wrapOffset} + mapSize);
  }
  if (near > screenSize) {
    near -= mapSize;
    far -= mapSize;
    wrapOffset = wrapToInt32(int64_t{wrapOffset} - mapSize);
  }
}

// The point zoom about (pzX, pzY), then the shift.
int64_t zoomAndShift(int64_t v, int64_t centre, int64_t zoom, double shift) {
  // The value is v + (v - centre) x (zoom - 100) / 100 plus the shift. With v 150, centre 100 and
  // zoom 200, that gives 200 before the shift.
  return truncToInt64(static_cast<double>(v + scaledBy(v - centre, zoom - 100, 100)) + shift);
}

void placeRectangle(PicturePlacement& out, Rectangle r, const Picture& p, const PlacementEffects& e,
                    const PictureScreenView& screen) {
  if (p.followsMap) {
    // Map-following pictures rebuild their wrap offsets from 0 each frame. Other pictures keep the
    // offsets placePicture copied from the record.
    out.wrapOffsetX = out.wrapOffsetY = 0;
    const int64_t ox = screen.map.displayOriginX / 4, oy = screen.map.displayOriginY / 4;
    r.x1 -= ox;
    r.x2 -= ox;
    r.y1 -= oy;
    r.y2 -= oy;
    const MapWrap m = mapWrapOf(screen);
    if (screen.map.loopsHorizontally) wrapBoxAxis(r.x1, r.x2, out.wrapOffsetX, m.leftLimit, screen.screenWidth, m.width);
    if (screen.map.loopsVertically) wrapBoxAxis(r.y1, r.y2, out.wrapOffsetY, m.topLimit, screen.screenHeight, m.height);
  }
  // For boxes, the point zoom and shift come after the map wrap. placeCorners applies them before
  // its wrap instead.
  out.x1 = clampToInt32(zoomAndShift(r.x1, e.pointZoomX, e.pointZoom, e.shiftX));
  out.x2 = clampToInt32(zoomAndShift(r.x2, e.pointZoomX, e.pointZoom, e.shiftX));
  out.y1 = clampToInt32(zoomAndShift(r.y1, e.pointZoomY, e.pointZoom, e.shiftY));
  out.y2 = clampToInt32(zoomAndShift(r.y2, e.pointZoomY, e.pointZoom, e.shiftY));
}

// Wraps all four corners by their centroid: below the limit (at or below,
// vertically) they move one map size on, past the screen one size back.
void wrapCorners(std::array<int64_t, 4>& v, int32_t& wrapOffset, int64_t limit, bool inclusive, int64_t screenSize,
                 int64_t mapSize) {
  auto centroid = [&v] { return (v[0] + v[1] + v[2] + v[3]) / 4; };
  auto move = [&](int64_t by) {
    for (int64_t& c : v) c += by;
    wrapOffset = wrapToInt32(int64_t{wrapOffset} + by);
  };
  if (inclusive ? centroid() <= limit : centroid() < limit) move(mapSize);
  if (centroid() > screenSize) move(-mapSize);
}

void placeCorners(PicturePlacement& out, Corners c, const Picture& p, const PlacementEffects& e,
                  const PictureScreenView& screen) {
  if (p.followsMap) {
    out.wrapOffsetX = out.wrapOffsetY = 0;
    for (size_t i = 0; i < 4; ++i) {
      c.x[i] -= screen.map.displayOriginX / 4;
      c.y[i] -= screen.map.displayOriginY / 4;
    }
  }
  for (size_t i = 0; i < 4; ++i) {
    // The zoom and shift come before the wrap here, so the centroid test sees the corners where
    // they will be drawn.
    c.x[i] = zoomAndShift(c.x[i], e.pointZoomX, e.pointZoom, e.shiftX);
    c.y[i] = zoomAndShift(c.y[i], e.pointZoomY, e.pointZoom, e.shiftY);
  }
  if (p.followsMap) {
    const MapWrap m = mapWrapOf(screen);
    if (screen.map.loopsHorizontally) wrapCorners(c.x, out.wrapOffsetX, m.leftLimit, false, screen.screenWidth, m.width);
    if (screen.map.loopsVertically) wrapCorners(c.y, out.wrapOffsetY, m.topLimit, true, screen.screenHeight, m.height);
  }
  for (size_t i = 0; i < 4; ++i) {
    out.cornerX[i] = clampToInt32(c.x[i]);
    out.cornerY[i] = clampToInt32(c.y[i]);
  }
  out.drawnCorners = {double(out.cornerX[0]), double(out.cornerX[2]), double(out.cornerX[1]), double(out.cornerX[3]),
                      double(out.cornerY[0]), double(out.cornerY[1]), double(out.cornerY[2]), double(out.cornerY[3])};
  // The drawn box of a four-corner picture is the bounding box of its placed corners.
  const auto [left, right] = std::minmax_element(out.cornerX.begin(), out.cornerX.end());
  const auto [top, bottom] = std::minmax_element(out.cornerY.begin(), out.cornerY.end());
  out.drawnLeft = *left;
  out.drawnRight = *right;
  out.drawnTop = *top;
  out.drawnBottom = *bottom;
}

// One round of wrapping a text origin, compared as floats; the origin moves
// in drawing pixels, the wrap offset in game pixels.
void wrapTextAxis(float& origin, int32_t& wrapOffset, int64_t limit, int64_t screenSize, int64_t mapSize,
                  int32_t scale) {
  const float step = static_cast<float>(mapSize * scale);
  if (origin < static_cast<float>(limit)) {
    origin += step;
    wrapOffset = wrapToInt32(int64_t{wrapOffset} + mapSize);
  }
  if (origin > static_cast<float>(screenSize)) {
    origin -= step;
    wrapOffset = wrapToInt32(int64_t{wrapOffset} - mapSize);
  }
}

void placeTextPicture(PicturePlacement& out, TextOrigin origin, const Picture& p, const PlacementEffects& e,
               const PictureScreenView& screen) {
  const int32_t s = screen.screenScale;
  float x = static_cast<float>(origin.x), y = static_cast<float>(origin.y);
  if (p.followsMap) {
    out.wrapOffsetX = out.wrapOffsetY = 0;
    // The display origin is scrolled in drawing pixels: origin x scale / 4.
    x -= static_cast<float>(int64_t{screen.map.displayOriginX} * s / 4);
    y -= static_cast<float>(int64_t{screen.map.displayOriginY} * s / 4);
    const MapWrap m = mapWrapOf(screen);
    if (screen.map.loopsHorizontally) wrapTextAxis(x, out.wrapOffsetX, m.leftLimit, screen.screenWidth, m.width, s);
    if (screen.map.loopsVertically) wrapTextAxis(y, out.wrapOffsetY, m.topLimit, screen.screenHeight, m.height, s);
  }
  const double zoom = static_cast<double>(e.pointZoom - 100);
  // The point zoom centre and the shift are scaled to drawing pixels. With scale 2, x 300, centre
  // x 100 and zoom 150, the origin becomes 300 + (300 - 200) x 50 / 100 = 350 before the shift.
  out.textX = static_cast<float>(x + (x - static_cast<double>(e.pointZoomX) * s) * zoom / 100 + s * e.shiftX);
  out.textY = static_cast<float>(y + (y - static_cast<double>(e.pointZoomY) * s) * zoom / 100 + s * e.shiftY);
}

void recordRectangle(PicturePlacement& out) {
  out.drawnLeft = out.x1;
  out.drawnRight = out.x2;
  out.drawnTop = out.y1;
  out.drawnBottom = out.y2;
}

// Rotated images and texts report the box they would cover unturned:
// near edges untruncated, the shift added, no point zoom, no map.
void recordUnturnedBox(PicturePlacement& out, const Picture& p, const Positions& pos, const PictureWorkingValues& w,
                       int32_t anchor, int32_t startAnchor, const PlacementEffects& e) {
  const BiasedRectangle r = imageRectangle(p, pos, w, anchor, startAnchor, false);
  // The reported box drops the bias and adds only the shift.
  out.drawnLeft = r.x1 - kBias + e.shiftX;
  out.drawnRight = static_cast<double>(r.x2 - kBias) + e.shiftX;
  out.drawnTop = r.y1 - kBias + e.shiftY;
  out.drawnBottom = static_cast<double>(r.y2 - kBias) + e.shiftY;
}

Rectangle unbiased(Rectangle r) { return {r.x1 - kBias, r.y1 - kBias, r.x2 - kBias, r.y2 - kBias}; }

}  // namespace

// The width is narrowed to float, so this offset is worked in single precision, while
// anchorOffsetY stays in double.
double anchorOffsetX(int32_t anchor, double width) {
  const float w = static_cast<float>(width);
  switch (anchor) {
    case 3:
    case 4: return w;
    case 1:
    case 5:
    case 6: return w / 2.0f;
    default: return 0;
  }
}
double anchorOffsetY(int32_t anchor, double height) {
  switch (anchor) {
    case 1: return height / 2;
    case 2:
    case 4:
    case 6: return height;
    default: return 0;
  }
}

PictureWorkingValues workingValuesOf(const Picture& p) {
  PictureWorkingValues w;
  // Negative remaining frames count as 0, which means the target. total is at least 1, so the
  // divisions by it never see 0.
  w.remaining = std::max(p.remainingFrames, 0);
  w.total = std::max(p.totalFrames, 1);
  w.targetAngle = p.targetAngle;
  w.startAngle = p.startAngle;
  w.targetOpacity = p.targetOpacity;
  w.startOpacity = p.startOpacity;
  w.targetZoomX = p.targetZoomX;
  w.startZoomX = p.startZoomX;
  w.targetZoomY = p.targetZoomY;
  w.startZoomY = p.startZoomY;
  return w;
}

int32_t angleInEffect(const PictureWorkingValues& w) {
  return valueInEffect(w.targetAngle, w.startAngle, w.remaining, w.total);
}
double zoomXInEffect(const PictureWorkingValues& w) {
  return valueInEffect(w.targetZoomX, w.startZoomX, w.remaining, w.total);
}
double zoomYInEffect(const PictureWorkingValues& w) {
  return valueInEffect(w.targetZoomY, w.startZoomY, w.remaining, w.total);
}

// Anchors outside 0 to 6 place as anchor 0.
int32_t placedAnchor(int32_t anchor) { return anchor >= 0 && anchor <= 6 ? anchor : 0; }

PlacementCase placementCaseOf(const Picture& p, const PictureWorkingValues& w) {
  // A text picture that is also a window is placed as a window.
  if (p.isText && !p.isWindow) return PlacementCase::text;
  if (p.isWindow) return PlacementCase::window;
  if (p.isFree) return PlacementCase::fourCorner;
  // An angle of 3600 is a full turn, so only start and target angles that are equal whole turns,
  // negative ones included, skip the rotated path.
  if (w.targetAngle == w.startAngle && w.targetAngle % 3600 == 0) return PlacementCase::unrotated;
  return PlacementCase::rotated;
}

PicturePlacement placePicture(const Picture& p, PictureWorkingValues& w, const PictureScreenView& screen) {
  PicturePlacement out;
  // These are carried over so that a picture not following the map keeps its wrap offsets
  // unchanged.
  out.wrapOffsetX = p.wrapOffsetX;
  out.wrapOffsetY = p.wrapOffsetY;
  // The effects change w in place, so the case choice and every case below see the adjusted zooms
  // and angles.
  const PlacementEffects e = applyPlacementEffects(p, w);
  out.pointZoom = clampToInt32(e.pointZoom);
  // The case is chosen after the effects, so an angle offset can move an otherwise unrotated
  // picture onto the rotated path.
  out.placementCase = placementCaseOf(p, w);
  const Positions pos = positionsOf(p, e);
  const int32_t anchor = placedAnchor(p.anchor);
  const int32_t startAnchor = placedAnchor(p.startAnchor);

  switch (out.placementCase) {
    case PlacementCase::unrotated: {
      const BiasedRectangle r = imageRectangle(p, pos, w, anchor, startAnchor, true);
      placeRectangle(out, unbiased({truncToInt64(r.x1), truncToInt64(r.y1), r.x2, r.y2}), p, e, screen);
      recordRectangle(out);
      break;
    }
    case PlacementCase::window:
      placeRectangle(out, unbiased(windowRectangle(p, pos, w, anchor, startAnchor)), p, e, screen);
      recordRectangle(out);
      break;
    case PlacementCase::rotated:
      placeRectangle(out, unbiased(rotatedCentre(p, pos, w, anchor, startAnchor)), p, e, screen);
      // A rotated picture places only its centre point, while its drawn box is the unturned box.
      recordUnturnedBox(out, p, pos, w, anchor, startAnchor, e);
      break;
    case PlacementCase::fourCorner:
      placeCorners(out, freeCorners(pos, w), p, e, screen);
      break;
    case PlacementCase::text:
      placeTextPicture(out, textOrigin(p, pos, w, anchor, startAnchor, screen.screenScale), p, e, screen);
      recordUnturnedBox(out, p, pos, w, anchor, startAnchor, e);
      break;
  }
  return out;
}

void recordPlacement(Picture& p, const PicturePlacement& placement) {
  p.drawnLeft = placement.drawnLeft;
  p.drawnRight = placement.drawnRight;
  p.drawnTop = placement.drawnTop;
  p.drawnBottom = placement.drawnBottom;
  // The drawn box and wrap offsets are always copied. The corners are copied only for four-corner
  // pictures and the text origin only for text pictures, so other cases leave those fields as they
  // were.
  if (placement.placementCase == PlacementCase::fourCorner) p.drawnCorners = placement.drawnCorners;
  p.wrapOffsetX = placement.wrapOffsetX;
  p.wrapOffsetY = placement.wrapOffsetY;
  if (placement.placementCase == PlacementCase::text) {
    p.textRenderer.originX = placement.textX;
    p.textRenderer.originY = placement.textY;
  }
}
