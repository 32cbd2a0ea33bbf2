#include "pictures/picture_mouse_over.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "interpreter/ten_decimal_pi.h"
#include "pictures/picture_arithmetic.h"
#include "pictures/picture_draw.h"
#include "state/screen_state.h"

namespace {

// Games before this version test every picture by its box.
constexpr int32_t kOutlineTestVersion = 230;
// A full turn less a little, so rounding never loses a point inside.
constexpr double kFullTurn = 6.233185307;

// The angle at p between a and b, or -1 when a or b lies within a pixel of
// p (a whole-pixel length of 0).
double angleAt(PicturePoint p, PicturePoint a, PicturePoint b) {
  const double ax = a.x - p.x, ay = a.y - p.y, bx = b.x - p.x, by = b.y - p.y;
  const double lengths = std::trunc(std::hypot(ax, ay)) * std::trunc(std::hypot(bx, by));
  if (lengths == 0) return -1;
  return std::acos(std::clamp((ax * bx + ay * by) / lengths, -1.0, 1.0));
}

// The outline the picture was drawn with: corners 1, 2, 4, 3 in the
// numbering of the show command (top-left, top-right, bottom-right,
// bottom-left), from the drawn corners (x of 0, 2, 1, 3; y of 0, 1, 2, 3).
std::array<PicturePoint, 4> drawnOutline(const Picture& p) {
  const auto& c = p.drawnCorners;
  return {PicturePoint{c[0], c[4]}, PicturePoint{c[2], c[5]}, PicturePoint{c[3], c[7]}, PicturePoint{c[1], c[6]}};
}

bool overFourCorners(const Picture& p, PicturePoint mouse) {
  const std::array<PicturePoint, 4> v = drawnOutline(p);
  const std::array<std::array<int, 3>, 4> triangles{{{0, 2, 3}, {0, 1, 2}, {1, 2, 3}, {3, 0, 1}}};
  for (const auto& t : triangles) {
    const PicturePoint triangle[] = {v[static_cast<size_t>(t[0])], v[static_cast<size_t>(t[1])],
                                     v[static_cast<size_t>(t[2])]};
    if (pointInsideByAngles(mouse, triangle, 3)) return true;
  }
  return false;
}

bool overTurnedRectangle(const Picture& p, PicturePoint mouse, double theta) {
  const double cx = std::trunc((p.drawnLeft + p.drawnRight) * 0.5);
  const double cy = std::trunc((p.drawnTop + p.drawnBottom) * 0.5);
  const double c = std::cos(theta), s = std::sin(theta);
  const PicturePoint corners[] = {{p.drawnLeft, p.drawnTop}, {p.drawnRight, p.drawnTop},
                                  {p.drawnRight, p.drawnBottom}, {p.drawnLeft, p.drawnBottom}};
  PicturePoint turned[4];
  for (size_t i = 0; i < 4; ++i) {
    const double dx = corners[i].x - cx, dy = corners[i].y - cy;
    turned[i] = {cx + dx * c - dy * s, cy + dx * s + dy * c};
  }
  return pointInsideByAngles(mouse, turned, 4);
}

bool withinSpan(double value, double a, double b) { return value >= std::min(a, b) && value <= std::max(a, b); }

bool overBox(const Picture& p, PicturePoint mouse) {
  if (!p.isFree) return withinSpan(mouse.x, p.drawnLeft, p.drawnRight) && withinSpan(mouse.y, p.drawnTop, p.drawnBottom);
  const auto& c = p.drawnCorners;
  const auto [left, right] = std::minmax({std::trunc(c[0]), std::trunc(c[1]), std::trunc(c[2]), std::trunc(c[3])});
  const auto [top, bottom] = std::minmax({std::trunc(c[4]), std::trunc(c[5]), std::trunc(c[6]), std::trunc(c[7])});
  return withinSpan(mouse.x, left, right) && withinSpan(mouse.y, top, bottom);
}

// The turn the picture was drawn at: its angle offset effect plus its
// angle in effect, both whole tenths of a degree.
double drawnTurn(const Picture& p) {
  const int64_t offset =
      transitionInEffect(p.angleOffsetTarget, p.angleOffsetStart, p.angleOffsetRemaining, p.angleOffsetTotal);
  const int64_t angle = valueInEffect(p.targetAngle, p.startAngle, p.remainingFrames, p.totalFrames);
  return static_cast<double>(offset + angle) * kTenDecimalPi / 1800;
}

}  // namespace

bool pointInsideByAngles(PicturePoint point, const PicturePoint* vertices, int count) {
  double sum = 0;
  for (int i = 0; i < count; ++i) {
    const double angle = angleAt(point, vertices[i], vertices[(i + 1) % count]);
    if (angle < 0) return true;
    sum += angle;
  }
  return sum > kFullTurn;
}

bool isPointOverPicture(Picture& picture, int32_t x, int32_t y) {
  if (picture.erased) return false;
  drawPicture(picture, 0);
  const PicturePoint mouse{static_cast<double>(x), static_cast<double>(y)};
  const double theta = drawnTurn(picture);
  if (gameDataVersion() >= kOutlineTestVersion && !picture.isWindow && (picture.isFree || theta != 0)) {
    return picture.isFree ? overFourCorners(picture, mouse) : overTurnedRectangle(picture, mouse, theta);
  }
  return overBox(picture, mouse);
}
