/*
 * Computes how tile graphs land on the screen each frame and draws them that way.
 * currentTilePlacement takes a snapshot of the screen scale, the map zoom and centre, and the
 * smoothing choice, and placeTileGraph uses that snapshot for every tile. Plain placements draw
 * directly. Others map both corners of the logical rectangle through scale and zoom, then draw
 * stretched.
 */
#include "world/tile_placement.h"

#include "core/screen_geometry.h"
#include "platform/draw_graph.h"
#include "state/system_state.h"
#include "world/map_state.h"

namespace {

// Truncated toward zero; corners far off the screen stay far off without
// leaving the int range.
int wholePixels(double v) {
  // NaN fails this comparison, so it lands at the low bound like any value at or below -1e9.
  if (!(v > -1e9)) return -1'000'000'000;
  if (v > 1e9) return 1'000'000'000;
  return static_cast<int>(v);
}

}  // namespace

TilePlacement currentTilePlacement(bool alwaysFloat) {
  TilePlacement p;
  // A screen scale below 1 is treated as 1.
  const int32_t scale = screenScale < 1 ? 1 : screenScale;
  const int32_t zoom = mapState.zoomPercent;
  p.plain = scale == 1 && zoom == 100;
  p.floatCorners = alwaysFloat || systemState.systemValue122 == 1;
  p.scale = scale;
  p.zoomFactor = (static_cast<double>(zoom) - 100.0) / 100.0;
  p.centreX = static_cast<double>(mapState.zoomCenterX) * scale;
  p.centreY = static_cast<double>(mapState.zoomCenterY) * scale;
  return p;
}

void placeTileGraph(const TilePlacement& p, int32_t graph, int32_t x, int32_t y, int32_t width, int32_t height) {
  if (p.plain) {
    kitDrawGraph(x, y, graph, 1);
    return;
  }
  // The coordinate is scaled, then pushed away from the centre by zoomFactor times its distance.
  // At scale 2, zoom 150 and centre 320, v = 200 gives 400 + (400 - 320) * 0.5 = 440.
  auto alongX = [&p](double v) { return v * p.scale + (v * p.scale - p.centreX) * p.zoomFactor; };
  auto alongY = [&p](double v) { return v * p.scale + (v * p.scale - p.centreY) * p.zoomFactor; };
  const double x1 = alongX(x), y1 = alongY(y);
  // The far corner is computed in double, so x + width cannot overflow int.
  const double x2 = alongX(static_cast<double>(x) + width), y2 = alongY(static_cast<double>(y) + height);
  if (p.floatCorners) {
    kitDrawGraphStretched(x1, y1, x2, y2, graph, 1);
  } else {
    kitDrawGraphStretched(wholePixels(x1), wholePixels(y1), wholePixels(x2), wholePixels(y2), graph, 1);
  }
}
