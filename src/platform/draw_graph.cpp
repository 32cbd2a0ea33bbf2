#include "platform/draw_graph.h"

#include <algorithm>
#include <cmath>

#include "platform/blend.h"
#include "platform/draw_batch.h"
#include "platform/draw_state.h"
#include "platform/draw_views.h"
#include "platform/graph.h"
#include "platform/image_codec.h"
#include "platform/kept_pieces.h"
#include "platform/raster.h"

namespace {

KitSampling currentSampling() { return kitDrawState().filter == 0 ? KitSampling::Nearest : KitSampling::Bilinear; }

// The first pixel an unscaled copy reads, for target (x0, y0) with the
// source placed at (x, y), and the pitch it walks the source rows with.
inline __attribute__((always_inline)) const uint32_t* blitSource(const KitView& src, int x, int y, int x0, int y0,
                                                                 bool flipX, bool flipY, int& pitch) {
  pitch = flipY ? -src.pitch : src.pitch;
  return src.row(flipY ? src.height - 1 - (y0 - y) : y0 - y) + (flipX ? src.width - 1 - (x0 - x) : x0 - x);
}

// The draws of an unscaled copy that are neither drawn at once on this
// thread nor recorded onto the batch's target: the first recorded, those
// split across the threads, those under the mask screen. The views come
// by value, so the usual paths' never pass through memory.
__attribute__((noinline)) void blitOther(const uint32_t* srcBase, int srcPitch, int srcWidth, int srcHeight,
                                         KitPixels* srcStore, int x, int y, int x0, int y0, int x1, int y1,
                                         const KitSpanOp& op, bool flipX, bool flipY) {
  KitView target, src;
  src.base = const_cast<uint32_t*>(srcBase);
  src.pitch = srcPitch;
  src.width = srcWidth;
  src.height = srcHeight;
  src.store = srcStore;
  // The caller settled what of an owed clear this draw reaches.
  if (kitDrawState().target == kKitBackBuffer) {
    KitPixels& back = kitOwingBackBuffer();
    target = KitView{back.data.data(), back.width, back.width, back.height, 0, 0, false};
  } else if (!kitDrawTargetView(target)) {
    return;
  }
  KitBlitDraw d;
  d.x0 = x0;
  d.y0 = y0;
  d.n = x1 - x0;
  d.rows = y1 - y0;
  d.flipX = flipX;
  d.src = blitSource(src, x, y, x0, y0, flipX, flipY, d.srcPitch);
  if (kitDrawRecordable(target, src)) {
    kitRecordBlit(d.src, d.srcPitch, flipX, x0, y0, d.n, d.rows, op);
    return;
  }
  kitForRows(y0, y1, int64_t{d.n} * d.rows, [&](int from, int to) { kitBlitRows(d, op, target, from, to); });
}

// An unscaled copy of the source placed at (x, y) onto the target
// rectangle [x0, x1) x [y0, y1), clipped already, the fast path of most
// draws: inlined, its arguments never pass through memory.
inline __attribute__((always_inline)) int blitClipped(const KitView& target, const KitView& src, int x, int y,
                                                      int x0, int y0, int x1, int y1, bool useAlpha, bool flipX,
                                                      bool flipY) {
  const KitSpanOp& op = kitPrepareSpan(useAlpha && src.alpha, target);
  if (op.nothing) return 0;
  kitFrameDrawWork += int64_t{x1 - x0} * (y1 - y0);
  // A small upright copy on this thread: straight into the rectangle
  // kernel, the one indirect call of the draw.
  if (!(kitDrawsPending | kitDrawSplitting | flipX | flipY | op.maskOn) &&
      int64_t{x1 - x0} * (y1 - y0) < kKitParallelWork) [[likely]] {
    kitRectKernel(op, x1 - x0)(target.row(y0) + x0, target.pitch, src.row(y0 - y) + (x0 - x), src.pitch, x1 - x0,
                               y1 - y0, op);
    return 0;
  }
  // One more draw onto the target of those recorded: one call.
  if (kitRecordsOnto(target, src)) {
    int pitch;
    const uint32_t* from = blitSource(src, x, y, x0, y0, flipX, flipY, pitch);
    kitRecordBlit(from, pitch, flipX, x0, y0, x1 - x0, y1 - y0, op);
    return 0;
  }
  blitOther(src.base, src.pitch, src.width, src.height, src.store, x, y, x0, y0, x1, y1, op, flipX, flipY);
  return 0;
}

// An unscaled copy of the source to (x, y).
inline __attribute__((always_inline)) int blit(const KitView& target, const KitView& src, int x, int y, bool useAlpha,
                                               bool flipX, bool flipY) {
  int x0 = std::max(x, 0), y0 = std::max(y, 0);
  int x1 = static_cast<int>(std::min<int64_t>(int64_t{x} + src.width, target.width));
  int y1 = static_cast<int>(std::min<int64_t>(int64_t{y} + src.height, target.height));
  if (x0 >= x1 || y0 >= y1) return 0;
  return blitClipped(target, src, x, y, x0, y0, x1, y1, useAlpha, flipX, flipY);
}

void textured(const KitView& target, const KitView& src, const KitPoint* pts, int n, const KitAffine& m,
              bool useAlpha, bool tile) {
  KitTexturedDraw d;
  if (!kitPrepareTextured(target, src, pts, n, m, currentSampling(), useAlpha && src.alpha, tile, d)) return;
  kitFrameDrawWork += d.work;
  if (kitDrawRecordable(target, src)) {
    kitRecordTextured(d);
    return;
  }
  kitForRows(d.y0, d.y1, d.work, [&](int from, int to) { kitTexturedRows(d, from, to); });
}

// The source rectangle (u0, v0)-(u1, v1) drawn onto the target rectangle
// with corners (x1, y1)-(x2, y2); reversed corners mirror.
int stretch(const KitView& target, const KitView& src, double x1, double y1, double x2, double y2,
            bool useAlpha) {
  if (x1 == x2 || y1 == y2 || !std::isfinite(x1 + y1 + x2 + y2)) return 0;
  KitAffine m;
  m.ux = src.width / (x2 - x1);
  m.uy = 0;
  m.u0 = -x1 * m.ux;
  m.vx = 0;
  m.vy = src.height / (y2 - y1);
  m.v0 = -y1 * m.vy;
  KitPoint pts[4] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
  textured(target, src, pts, 4, m, useAlpha, false);
  return 0;
}

// The graph placed by q = at + R(angle) * diag(rateX, rateY) * (p - centre).
int rotated(int32_t graph, double atX, double atY, double centreX, double centreY, double rateX, double rateY,
            double angle, bool useAlpha, bool flipX, bool flipY) {
  KitView src, target;
  if (!kitDrawViews(graph, src, target)) return -1;
  if (rateX == 0 || rateY == 0 || !std::isfinite(atX + atY + rateX + rateY + angle + centreX + centreY)) return 0;
  double c = std::cos(angle), s = std::sin(angle);
  auto forward = [&](double px, double py) {
    double u = (px - centreX) * rateX, v = (py - centreY) * rateY;
    return KitPoint{atX + u * c - v * s, atY + u * s + v * c};
  };
  double w = src.width, h = src.height;
  KitPoint pts[4] = {forward(0, 0), forward(w, 0), forward(w, h), forward(0, h)};
  // Inverse: p = centre + diag(1/rx, 1/ry) * R(-angle) * (q - at), then flips.
  KitAffine m;
  m.ux = c / rateX;
  m.uy = s / rateX;
  m.u0 = centreX - (c * atX + s * atY) / rateX;
  m.vx = -s / rateY;
  m.vy = c / rateY;
  m.v0 = centreY - (-s * atX + c * atY) / rateY;
  if (flipX) {
    m.ux = -m.ux;
    m.uy = -m.uy;
    m.u0 = w - m.u0;
  }
  if (flipY) {
    m.vx = -m.vx;
    m.vy = -m.vy;
    m.v0 = h - m.v0;
  }
  textured(target, src, pts, 4, m, useAlpha, false);
  return 0;
}

// A draw onto a back buffer that owes its clear: an opaque one covers its
// rectangle, any other has the rectangle cleared first; either way the
// rest of the screen still owes.
__attribute__((noinline)) int drawOverOwedClear(int x, int y, int32_t graph, bool useAlpha) {
  KitView src, target;
  KitGraph* g = kitHandleAs<KitGraph>(graph, KitHandleType::Graph);
  if (!g || !kitSourceViewOfGraph(*g, src)) return -1;
  KitPixels& back = kitOwingBackBuffer();
  target = KitView{back.data.data(), back.width, back.width, back.height, 0, 0, false};
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = static_cast<int>(std::min<int64_t>(int64_t{x} + src.width, target.width));
  const int y1 = static_cast<int>(std::min<int64_t>(int64_t{y} + src.height, target.height));
  if (x0 >= x1 || y0 >= y1) return 0;
  const KitSpanOp& op = kitPrepareSpan(useAlpha && src.alpha, target);
  // Drawn as it is and opaque: every pixel of the rectangle is replaced.
  // An opaque chip of a sheet with alpha draws by the kernels that skip
  // the alpha tests: the same pixels (the map's ground layers, the most
  // pixels of a frame).
  if (op.mode == 0 && !op.maskOn && !op.nothing && (!op.useAlpha || kitGraphOpaqueNow(*g))) {
    kitCoverOwedRect(back, x0, y0, x1, y1);
    return blit(target, src, x, y, false, false, false);
  }
  kitSettleOwedRect(back, x0, y0, x1, y1);
  return blit(target, src, x, y, useAlpha, false, false);
}

}  // namespace

int kitDrawGraph(int x, int y, int32_t graph, int transparent) {
  if (kitBackBufferOwesClear && kitDrawState().target == kKitBackBuffer && graph != kKitBackBuffer) [[unlikely]]
    return drawOverOwedClear(x, y, graph, transparent != 0);
  KitView src, target;
  if (!kitDrawViews(graph, src, target)) return -1;
  return blit(target, src, x, y, transparent != 0, false, false);
}

int kitDrawViewAt(const KitView& source, int x, int y) {
  KitView target;
  if (!kitDrawTargetView(target)) return -1;
  return blit(target, source, x, y, true, false, false);
}

int kitDrawGraphRect(int x, int y, int srcX, int srcY, int width, int height, int32_t graph, int transparent,
                     int flipX, int flipY) {
  KitView src, target;
  if (!kitDrawViews(graph, src, target)) return -1;
  // Unflipped (chips of a tile sheet, cells of a sprite sheet), the graph's
  // pixel (u, v) lands at (u + x - srcX, v + y - srcY): the source
  // rectangle, the graph and the target clip the draw in one step, and a
  // chip's draw costs fewer instructions (a ground layer of 16-pixel chips
  // took 1.05 to 1.06 times as long clipped twice).
  const int64_t px = int64_t{x} - srcX, py = int64_t{y} - srcY;
  if (!(flipX | flipY) && px == static_cast<int>(px) && py == static_cast<int>(py)) [[likely]] {
    const int64_t x0 = std::max({int64_t{x}, px, int64_t{0}}), y0 = std::max({int64_t{y}, py, int64_t{0}});
    const int64_t x1 = std::min({int64_t{x} + width, px + src.width, int64_t{target.width}});
    const int64_t y1 = std::min({int64_t{y} + height, py + src.height, int64_t{target.height}});
    if (x0 >= x1 || y0 >= y1) return 0;
    return blitClipped(target, src, static_cast<int>(px), static_cast<int>(py), static_cast<int>(x0),
                       static_cast<int>(y0), static_cast<int>(x1), static_cast<int>(y1), transparent != 0, false,
                       false);
  }
  // Clip the source rectangle to the graph, moving the destination along.
  int sx0 = std::max(srcX, 0), sy0 = std::max(srcY, 0);
  int sx1 = static_cast<int>(std::min<int64_t>(int64_t{srcX} + width, src.width));
  int sy1 = static_cast<int>(std::min<int64_t>(int64_t{srcY} + height, src.height));
  if (sx0 >= sx1 || sy0 >= sy1) return 0;
  KitView part = src;
  part.base = src.base + static_cast<int64_t>(sy0) * src.pitch + sx0;
  part.width = sx1 - sx0;
  part.height = sy1 - sy0;
  // With a flip the clipped-off side of the source lands on the other side.
  int dx = flipX ? x + (int64_t{srcX} + width - sx1) : x + (sx0 - srcX);
  int dy = flipY ? y + (int64_t{srcY} + height - sy1) : y + (sy0 - srcY);
  return blit(target, part, dx, dy, transparent != 0, flipX != 0, flipY != 0);
}

int kitDrawGraphStretched(int x1, int y1, int x2, int y2, int32_t graph, int transparent) {
  KitView src, target;
  if (!kitDrawViews(graph, src, target)) return -1;
  if (int64_t{x2} - x1 == src.width && int64_t{y2} - y1 == src.height)
    return blit(target, src, x1, y1, transparent != 0, false, false);
  return stretch(target, src, x1, y1, x2, y2, transparent != 0);
}

int kitDrawGraphStretched(double x1, double y1, double x2, double y2, int32_t graph, int transparent) {
  KitView src, target;
  if (!kitDrawViews(graph, src, target)) return -1;
  if (x2 - x1 == src.width && y2 - y1 == src.height && x1 == std::floor(x1) && y1 == std::floor(y1) &&
      std::fabs(x1) < 1e9 && std::fabs(y1) < 1e9)
    return blit(target, src, static_cast<int>(x1), static_cast<int>(y1), transparent != 0, false, false);
  return stretch(target, src, x1, y1, x2, y2, transparent != 0);
}

int kitDrawGraphRotated(double x, double y, double rate, double angle, int32_t graph, int transparent, int flipX,
                        int flipY) {
  int w = 0, h = 0;
  if (kitGetGraphSize(graph, &w, &h) != 0) return -1;
  return rotated(graph, x, y, w / 2.0, h / 2.0, rate, rate, angle, transparent != 0, flipX != 0, flipY != 0);
}

int kitDrawGraphRotated(int x, int y, int centreX, int centreY, double rateX, double rateY, double angle,
                        int32_t graph, int transparent, int flipX, int flipY) {
  return rotated(graph, x, y, centreX, centreY, rateX, rateY, angle, transparent != 0, flipX != 0, flipY != 0);
}

int kitDrawGraphQuad(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                     int32_t graph, int transparent) {
  KitView src, target;
  if (!kitDrawViews(graph, src, target)) return -1;
  if (!std::isfinite(x1 + y1 + x2 + y2 + x3 + y3 + x4 + y4)) return 0;
  // An upright rectangle is a stretch; drawn as one, it matches the
  // stretched draw to the last bit.
  if (x1 == x4 && x2 == x3 && y1 == y2 && y3 == y4) return stretch(target, src, x1, y1, x3, y3, transparent != 0);
  double w = src.width, h = src.height;
  KitPoint tl{x1, y1}, tr{x2, y2}, br{x3, y3}, bl{x4, y4};
  KitPoint d1[3] = {tl, tr, br}, s1[3] = {{0, 0}, {w, 0}, {w, h}};
  KitPoint d2[3] = {tl, br, bl}, s2[3] = {{0, 0}, {w, h}, {0, h}};
  KitAffine m;
  if (kitAffineFromTriangles(d1, s1, m)) textured(target, src, d1, 3, m, transparent != 0, false);
  if (kitAffineFromTriangles(d2, s2, m)) textured(target, src, d2, 3, m, transparent != 0, false);
  return 0;
}

int kitDrawGraphTiled(int x1, int y1, int x2, int y2, double originX, double originY, double rate, double angle,
                      int32_t graph, int transparent) {
  KitView src, target;
  if (!kitDrawViews(graph, src, target)) return -1;
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  if (x1 == x2 || y1 == y2 || !(rate > 0) || !std::isfinite(originX + originY + rate + angle)) return 0;
  double c = std::cos(angle), s = std::sin(angle);
  // p = R(-angle) * (q - corner) / rate - origin
  KitAffine m;
  m.ux = c / rate;
  m.uy = s / rate;
  m.u0 = -(c * x1 + s * y1) / rate - originX;
  m.vx = -s / rate;
  m.vy = c / rate;
  m.v0 = -(-s * x1 + c * y1) / rate - originY;
  KitPoint pts[4] = {{double(x1), double(y1)}, {double(x2), double(y1)}, {double(x2), double(y2)}, {double(x1), double(y2)}};
  textured(target, src, pts, 4, m, transparent != 0, true);
  return 0;
}

int32_t kitLoadRuleGraph(const std::string& path) {
  std::vector<uint8_t> file;
  KitImage image;
  if (!kitReadGraphicsFile(path, file) || !kitDecodeImage(file.data(), file.size(), image)) return -1;
  for (uint32_t& p : image.pixels) {
    uint32_t luma = (((p >> 16) & 255u) * 77 + ((p >> 8) & 255u) * 150 + (p & 255u) * 29 + 128) >> 8;
    p = 0xFF000000u | (luma * 0x010101u);
  }
  return kitCreateGraphFromPixels(image.pixels.data(), image.width, image.height, false);
}

int kitDrawGraphWithRule(int x, int y, int32_t graph, int32_t rule, int border, int borderRange, int transparent) {
  KitView src, target, ruleView;
  kitFlushDraws();  // drawn at once, after what was recorded
  if (!kitDrawViews(graph, src, target) || !kitGraphView(rule, ruleView)) return -1;
  const int range = std::clamp(borderRange, 1, 255);
  const int b = std::clamp(border, 0, 255);
  // Opacity of a rule level r, precomputed: clamp((255r + 255R - b(255 + R)) / R, 0, 255).
  uint32_t opacity[256];
  for (int r = 0; r < 256; ++r)
    opacity[r] = static_cast<uint32_t>(std::clamp((255 * r + 255 * range - b * (255 + range)) / range, 0, 255));
  int x0 = std::max(x, 0), y0 = std::max(y, 0);
  int x1 = static_cast<int>(std::min<int64_t>(int64_t{x} + src.width, target.width));
  int y1 = static_cast<int>(std::min<int64_t>(int64_t{y} + src.height, target.height));
  if (x0 >= x1 || y0 >= y1) return 0;
  KitSpanOp op = kitPrepareSpan(true, target);
  if (op.nothing) return 0;
  const int n = x1 - x0;
  // A rule of another size is stretched over the graph.
  uint32_t* ruleColumn = kitScratchRow(3, n);
  for (int i = 0; i < n; ++i)
    ruleColumn[i] = static_cast<uint32_t>(int64_t{x0 + i - x} * ruleView.width / src.width);
  for (int ty = y0; ty < y1; ++ty) {
    int sy = ty - y;
    const uint32_t* s = src.row(sy) + (x0 - x);
    const uint32_t* r = ruleView.row(static_cast<int>(int64_t{sy} * ruleView.height / src.height));
    uint32_t* row = kitScratchRow(2, n);
    for (int i = 0; i < n; ++i) {
      uint32_t a = transparent ? (s[i] >> 24) : 255u;
      uint32_t o = opacity[r[ruleColumn[i]] & 255u];
      row[i] = (s[i] & 0xFFFFFFu) | (((a * o + 127) / 255) << 24);
    }
    kitBlendRow(op, target, x0, ty, row, n);
  }
  return 0;
}
