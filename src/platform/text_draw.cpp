#include "platform/text_draw.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "platform/blend.h"
#include "platform/draw_state.h"
#include "platform/font_glyphs.h"
#include "platform/fonts.h"
#include "platform/pixels.h"
#include "platform/primitives.h"
#include "platform/raster.h"
#include "platform/text_chars.h"

namespace {

// Calls fn(glyph, penX, penY) for every drawable character; returns the
// width of the widest line.
template <class Fn>
int walkText(KitFont& font, std::string_view text, Fn&& fn) {
  // 64-bit pens: a long enough text must not overflow them.
  int64_t penX = 0, penY = 0, widest = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    const char32_t c = kitDecodeUtf8(text, pos);
    if (c == U'\n') {
      widest = std::max(widest, penX);
      penX = 0;
      penY += font.size();
      continue;
    }
    if (c == kBadChar || c < 0x20 || c == 0x7F) continue;
    const KitGlyph& g = font.glyph(c);
    fn(g, penX, penY);
    penX += g.advance;
  }
  return static_cast<int>(std::min<int64_t>(std::max(widest, penX), INT32_MAX));
}

// Source pixels of one glyph row: the text colour over the edge colour,
// weighted by the two coverages. Transparent pixels keep the colour so
// filtered sampling shows no dark fringe.
inline uint32_t composePixel(uint32_t g, uint32_t e, uint32_t text, uint32_t edge) {
  const uint32_t under = (e * (255 - g) + 127) / 255;
  const uint32_t a = g + under;
  if (a == 0) return text;
  if (under == 0) return (a << 24) | text;
  if (g == 0) return (a << 24) | edge;
  uint32_t out = a << 24;
  for (int shift = 0; shift <= 16; shift += 8) {
    const uint32_t c = (((text >> shift) & 255u) * g + ((edge >> shift) & 255u) * under + a / 2) / a;
    out |= c << shift;
  }
  return out;
}

void composeRow(const KitGlyph& g, int row, int from, int n, uint32_t text, uint32_t edge, uint32_t* out) {
  const uint8_t* cover = g.cover.data() + static_cast<size_t>(row) * g.width + from;
  if (g.edge.empty()) {
    for (int i = 0; i < n; ++i) out[i] = (uint32_t(cover[i]) << 24) | text;
    return;
  }
  const uint8_t* edgeRow = g.edge.data() + static_cast<size_t>(row) * g.width + from;
  for (int i = 0; i < n; ++i) out[i] = composePixel(cover[i], edgeRow[i], text, edge);
}

// The edged glyph composed in the text and edge colours. Composing divides
// per pixel, so the result stays with the glyph: text drawn again in the
// same colours (the usual case) blends it as it stands, as fast as plain
// text.
const uint32_t* composedGlyph(const KitGlyph& g, uint32_t text, uint32_t edge) {
  const uint64_t colours = (uint64_t{text} << 32) | edge;
  const size_t size = static_cast<size_t>(g.width) * g.height;
  if (g.composedColours != colours || g.composed.size() != size) {
    g.composed.resize(size);
    for (int r = 0; r < g.height; ++r)
      composeRow(g, r, 0, g.width, text, edge, g.composed.data() + static_cast<size_t>(r) * g.width);
    g.composedColours = colours;
  }
  return g.composed.data();
}

// The rows of a glyph's coloured pixels, padded to whole eights with
// transparent pixels, so the widest kernels take whole glyphs.
int colouredPitch(const KitGlyph& g) { return (g.width + 7) & ~7; }

// A plain glyph's coverage under the text colour, as source pixels, kept
// for the next draw in that colour: blended as one rectangle, no row made
// per draw.
const uint32_t* colouredGlyph(const KitGlyph& g, uint32_t rgb) {
  const int pitch = colouredPitch(g);
  const size_t size = static_cast<size_t>(pitch) * g.height;
  for (int k = 0; k < 2; ++k)
    if (g.colouredRgb[k] == rgb && g.coloured[k].size() == size) return g.coloured[k].data();
  const int k = g.colouredNext;
  g.colouredNext = static_cast<uint8_t>(k ^ 1);
  std::vector<uint32_t>& out = g.coloured[k];
  out.assign(size, rgb);
  for (int y = 0; y < g.height; ++y) {
    const uint8_t* cover = g.cover.data() + static_cast<size_t>(y) * g.width;
    uint32_t* row = out.data() + static_cast<size_t>(y) * pitch;
    for (int x = 0; x < g.width; ++x) row[x] = (uint32_t(cover[x]) << 24) | rgb;
  }
  g.colouredRgb[k] = rgb;
  return out.data();
}

int drawPlainText(KitFont* font, int x, int y, std::string_view text, uint32_t colour, uint32_t edgeColour) {
  if (!font) return -1;
  KitView view;
  if (!kitTargetView(view)) return -1;
  const KitSpanOp& op = kitPrepareSpan(true, view);
  if (op.nothing) return 0;
  const uint32_t rgb = colour & 0xFFFFFFu, edgeRgb = edgeColour & 0xFFFFFFu;
  walkText(*font, text, [&](const KitGlyph& g, int64_t penX, int64_t penY) {
    if (g.width == 0) return;
    const int64_t gx = int64_t{x} + penX + g.left, gy = int64_t{y} + penY + g.top;
    const int64_t x0 = std::max<int64_t>(gx, 0), x1 = std::min<int64_t>(gx + g.width, view.width);
    const int64_t y0 = std::max<int64_t>(gy, 0), y1 = std::min<int64_t>(gy + g.height, view.height);
    if (x0 >= x1 || y0 >= y1) return;
    if (g.edge.empty()) {
      // The reference draws the coverage row by row, as any coverage is.
      if (kitReferenceDrawing()) {
        kitDrawCoverage(static_cast<int>(gx), static_cast<int>(gy), g.cover.data(), g.width, g.height, g.width,
                        rgb);
        return;
      }
      // Transparent pixels change nothing in any mode: the padding widens
      // the rectangle to whole eights where the target and the rows have
      // room for it.
      const int pitch = colouredPitch(g);
      int n = static_cast<int>(x1 - x0);
      const int wide = (n + 7) & ~7;
      if (x0 + wide <= view.width && (x0 - gx) + wide <= pitch) n = wide;
      kitBlendRect(op, view, static_cast<int>(x0), static_cast<int>(y0),
                   colouredGlyph(g, rgb) + (y0 - gy) * pitch + (x0 - gx), pitch, n, static_cast<int>(y1 - y0));
      return;
    }
    // Edged glyphs are composed (text over edge) before one blend, so a
    // translucent blend never shows the edge through the text.
    const uint32_t* composed = composedGlyph(g, rgb, edgeRgb);
    kitBlendRect(op, view, static_cast<int>(x0), static_cast<int>(y0),
                 composed + (y0 - gy) * g.width + (x0 - gx), g.width, static_cast<int>(x1 - x0),
                 static_cast<int>(y1 - y0));
  });
  return 0;
}

// Scaled and rotated text: each glyph's composed box is drawn as a
// textured quad, so sampling follows the draw filter like a graph's.
int drawTransformed(KitFont* font, double x, double y, double rateX, double rateY, double centreX,
                    double centreY, double angle, std::string_view text, uint32_t colour, uint32_t edgeColour) {
  if (!font) return -1;
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(rateX) || !std::isfinite(rateY) ||
      !std::isfinite(angle))
    return -1;
  KitView view;
  if (!kitTargetView(view)) return -1;
  if (rateX == 0 || rateY == 0) return 0;
  const KitSampling sampling = kitDrawState().filter == 0 ? KitSampling::Nearest : KitSampling::Bilinear;
  const double cs = std::cos(angle), sn = std::sin(angle);
  auto place = [&](double u, double v) {
    const double dx = (u - centreX) * rateX, dy = (v - centreY) * rateY;
    return KitPoint{x + dx * cs - dy * sn, y + dx * sn + dy * cs};
  };
  const uint32_t rgb = colour & 0xFFFFFFu, edgeRgb = edgeColour & 0xFFFFFFu;
  std::vector<uint32_t> pixels;
  walkText(*font, text, [&](const KitGlyph& g, int64_t penX, int64_t penY) {
    if (g.width == 0) return;
    const uint32_t* box = nullptr;
    if (g.edge.empty()) {
      pixels.resize(static_cast<size_t>(g.width) * g.height);
      for (int r = 0; r < g.height; ++r)
        composeRow(g, r, 0, g.width, rgb, edgeRgb, pixels.data() + static_cast<size_t>(r) * g.width);
      box = pixels.data();
    } else {
      box = composedGlyph(g, rgb, edgeRgb);
    }
    // A source view is only read from.
    const KitView source{const_cast<uint32_t*>(box), g.width, g.width, g.height, 0, 0, true};
    const double u0 = double(penX + g.left), v0 = double(penY + g.top);
    const KitPoint quad[4] = {place(u0, v0), place(u0 + g.width, v0), place(u0 + g.width, v0 + g.height),
                              place(u0, v0 + g.height)};
    const KitPoint corners[3] = {{0, 0}, {double(g.width), 0}, {0, double(g.height)}};
    const KitPoint targets[3] = {quad[0], quad[1], quad[3]};
    KitAffine map;
    if (!kitAffineFromTriangles(targets, corners, map)) return;
    kitDrawTextured(view, source, quad, 4, map, sampling, true, false);
  });
  return 0;
}

std::string_view prefix(std::string_view text, int byteLength) {
  if (byteLength < 0 || static_cast<size_t>(byteLength) > text.size()) return text;
  return text.substr(0, static_cast<size_t>(byteLength));
}

}  // namespace

int kitDrawText(int x, int y, std::string_view text, uint32_t colour, uint32_t edgeColour) {
  return drawPlainText(kitDefaultFont(), x, y, text, colour, edgeColour);
}

int kitDrawTextWithFont(int x, int y, std::string_view text, uint32_t colour, int32_t font, uint32_t edgeColour,
                        int) {
  return drawPlainText(kitFontOf(font), x, y, text, colour, edgeColour);
}

int kitDrawTextScaled(double x, double y, double rateX, double rateY, std::string_view text, uint32_t colour,
                      int32_t font, uint32_t edgeColour, int) {
  return drawTransformed(kitFontOf(font), x, y, rateX, rateY, 0, 0, 0, text, colour, edgeColour);
}

int kitDrawTextRotated(int x, int y, double rateX, double rateY, int centreX, int centreY, double angle,
                       uint32_t colour, int32_t font, uint32_t edgeColour, int, std::string_view text) {
  return drawTransformed(kitFontOf(font), x, y, rateX, rateY, centreX, centreY, angle, text, colour, edgeColour);
}

int kitGetTextWidth(std::string_view text, int byteLength, int) {
  KitFont* font = kitDefaultFont();
  return font ? walkText(*font, prefix(text, byteLength), [](const KitGlyph&, int64_t, int64_t) {}) : 0;
}

int kitGetTextWidth(std::string_view text, int byteLength, int32_t font, int) {
  KitFont* f = kitFontOf(font);
  return f ? walkText(*f, prefix(text, byteLength), [](const KitGlyph&, int64_t, int64_t) {}) : 0;
}
