#include "pictures/picture_window_draw.h"

#include <algorithm>
#include <cstdlib>

#include "interpreter/ten_decimal_pi.h"
#include "pictures/picture_arithmetic.h"
#include "platform/draw_graph.h"
#include "platform/draw_state.h"
#include "platform/primitives.h"

namespace {

// No drawing target is wider or taller than this, so strips beyond it
// cannot show.
constexpr int64_t kLargestTarget = 16384;

enum ShapeKind : int32_t { box = 0, line = 1, oval = 2, triangle = 3, gradientAcross = 4, gradientDown = 5 };

// Game pixels to drawing pixels, held within 32 bits.
int32_t drawn(int64_t v, int32_t scale) { return clampToInt32(v * scale); }

void stretchCell(int32_t cell, int64_t x1, int64_t y1, int64_t x2, int64_t y2, int32_t s) {
  kitDrawGraphStretched(static_cast<double>(x1 * s), static_cast<double>(y1 * s), static_cast<double>(x2 * s),
                        static_cast<double>(y2 * s), cell, 1);
}

void tileCell(int32_t cell, int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t originX, int64_t originY,
              int32_t s, double angle) {
  kitDrawGraphTiled(drawn(x1, s), drawn(y1, s), drawn(x2, s), drawn(y2, s), static_cast<double>(originX),
                    static_cast<double>(originY), s, angle, cell, 1);
}

// (extent - cell) % (2 x cell) / 2: where the tile grid starts so that the
// pattern sits centred. A cell of no size has no grid to centre.
int64_t tileOrigin(int64_t extent, int64_t cell) { return cell > 0 ? (extent - cell) % (2 * cell) / 2 : 0; }

void drawSkin(const Picture& p, const PicturePlacement& r, int32_t angle, int32_t s) {
  // A skin is cut into 3 x 3 cells; an image that gave fewer has no skin.
  if (p.cellHandles.size() < 9) return;
  const std::vector<int32_t>& cell = p.cellHandles;
  const int64_t cw = p.cellWidth, ch = p.cellHeight;
  const int64_t x1 = r.x1, y1 = r.y1, x2 = r.x2, y2 = r.y2;

  stretchCell(cell[0], x1, y1, x1 + cw, y1 + ch, s);
  stretchCell(cell[2], x2 - cw, y1, x2, y1 + ch, s);
  stretchCell(cell[6], x1, y2 - ch, x1 + cw, y2, s);
  stretchCell(cell[8], x2 - cw, y2 - ch, x2, y2, s);

  if (!p.tileWindowEdges) {
    stretchCell(cell[3], x1, y1 + ch, x1 + cw, y2 - ch, s);
    stretchCell(cell[5], x2 - cw, y1 + ch, x2, y2 - ch, s);
    stretchCell(cell[1], x1 + cw, y1, x2 - cw, y1 + ch, s);
    stretchCell(cell[4], x1 + cw, y1 + ch, x2 - cw, y2 - ch, s);
    stretchCell(cell[7], x1 + cw, y2 - ch, x2 - cw, y2, s);
    return;
  }
  const int64_t ox = tileOrigin(x2 - x1, cw), oy = tileOrigin(y2 - y1, ch);
  const double centreAngle = angle / 1800.0 * kTenDecimalPi;
  tileCell(cell[3], x1, y1 + ch, x1 + cw, y2 - ch, 0, oy, s, 0);
  tileCell(cell[5], x2 - cw, y1 + ch, x2, y2 - ch, 0, oy, s, 0);
  tileCell(cell[1], x1 + cw, y1, x2 - cw, y1 + ch, ox, 0, s, 0);
  tileCell(cell[4], x1 + cw, y1 + ch, x2 - cw, y2 - ch, ox, oy, s, centreAngle);
  tileCell(cell[7], x1 + cw, y2 - ch, x2 - cw, y2, ox, 0, s, 0);
}

void drawTriangleShape(int32_t variant, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t white, int fill) {
  const int32_t midX = static_cast<int32_t>((int64_t{x1} + x2) / 2);
  const int32_t midY = static_cast<int32_t>((int64_t{y1} + y2) / 2);
  switch (variant) {
    case 1: kitDrawTriangle(x1, y1, x2, y1, midX, y2, white, fill); break;
    case 2: kitDrawTriangle(x2, y1, x2, y2, x1, midY, white, fill); break;
    case 3: kitDrawTriangle(x1, y1, x1, y2, x2, midY, white, fill); break;
    case 4: kitDrawTriangle(x1, y2, x2, y2, midX, y1, white, fill); break;
    default: break;
  }
}

// Strips of one game pixel from the near edge, each in the colour of its
// step from start to end, then one box in the end colour to the far edge.
void drawGradient(bool across, int32_t code, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t s) {
  const GradientColours colours = gradientColoursOf(code);
  const int64_t from = across ? x1 : y1;
  const int64_t to = across ? x2 : y2;
  const int64_t n = std::llabs(to - from) / s;
  // Only strips that can reach a drawing target are drawn: the rest would
  // be clipped away, and a huge box would otherwise cost a loop per pixel.
  const int64_t first = std::clamp<int64_t>(-from / s - 1, 0, n);
  const int64_t last = std::clamp<int64_t>((kLargestTarget - from) / s + 1, 0, n);
  for (int64_t i = first; i < last; ++i) {
    int32_t c[3];
    for (size_t k = 0; k < 3; ++k)
      c[k] = static_cast<int32_t>(colours.start[k] - (colours.start[k] - colours.end[k]) * i / n);
    const uint32_t colour = kitMakeColor(c[0], c[1], c[2]);
    const int32_t near = clampToInt32(from + i * s), far = clampToInt32(from + (i + 1) * s);
    if (across)
      kitDrawBox(near, y1, far, y2, colour, 1);
    else
      kitDrawBox(x1, near, x2, far, colour, 1);
  }
  const uint32_t endColour = kitMakeColor(colours.end[0], colours.end[1], colours.end[2]);
  const int32_t rest = clampToInt32(from + n * s);
  if (across)
    kitDrawBox(rest, y1, x2, y2, endColour, 1);
  else
    kitDrawBox(x1, rest, x2, y2, endColour, 1);
}

void drawShape(const Picture& p, const PicturePlacement& r, int32_t s) {
  const int32_t x1 = drawn(r.x1, s), y1 = drawn(r.y1, s), x2 = drawn(r.x2, s), y2 = drawn(r.y2, s);
  const uint32_t white = kitMakeColor(255, 255, 255);
  switch (p.shapeKind) {
    case box: kitDrawBox(x1, y1, x2, y2, white, p.shapeFilled); break;
    case line: kitDrawLine(x1, y1, x2, y2, white, p.shapeFilled); break;
    case oval:
      kitDrawOval(static_cast<int32_t>((int64_t{x1} + x2) / 2), static_cast<int32_t>((int64_t{y1} + y2) / 2),
                  static_cast<int32_t>(std::llabs(int64_t{x2} - x1) / 2),
                  static_cast<int32_t>(std::llabs(int64_t{y2} - y1) / 2), white, p.shapeFilled, 1);
      break;
    case triangle: drawTriangleShape(p.shapeVariant, x1, y1, x2, y2, white, p.shapeFilled); break;
    case gradientAcross: drawGradient(true, p.shapeVariant, x1, y1, x2, y2, s); break;
    case gradientDown: drawGradient(false, p.shapeVariant, x1, y1, x2, y2, s); break;
    default: break;
  }
}

}  // namespace

GradientColours gradientColoursOf(int32_t code) {
  const int64_t v = code;
  const int64_t digits[6] = {v % 1000000 / 100000, v % 100000 / 10000, v % 10000 / 1000,
                             v % 1000 / 100,       v % 100 / 10,       v % 10};
  GradientColours colours;
  for (size_t k = 0; k < 3; ++k) {
    colours.start[k] = static_cast<int32_t>(std::clamp<int64_t>(digits[k] * 29, 0, 255));
    colours.end[k] = static_cast<int32_t>(std::clamp<int64_t>(digits[k + 3] * 29, 0, 255));
  }
  return colours;
}

void drawWindowPicture(const Picture& picture, const PicturePlacement& placement, int32_t angle, int32_t scale) {
  // The screen scale is 1 or 2; anything below 1 would leave gradients
  // without a strip width.
  const int32_t s = std::max(scale, 1);
  if (picture.shapeKind < 0)
    drawSkin(picture, placement, angle, s);
  else
    drawShape(picture, placement, s);
}
