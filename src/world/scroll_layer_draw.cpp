// Drawing the panorama and the fog: the image tiled over the screen from
// its drawn offset, in four pieces, unscaled or stretched by the map zoom.

#include <algorithm>

#include "platform/draw_graph.h"
#include "platform/draw_state.h"
#include "platform/graph.h"
#include "platform/handles.h"
#include "state/screen_state.h"
#include "state/system_state.h"
#include "world/registry_graphics.h"
#include "world/scroll_layer.h"
#include "world/scroll_layer_settings.h"
#include "world/world_units.h"

namespace {

// One of the four rectangles the image splits into at the drawn offset: its source rectangle in
// the image and its target corners on screen.
struct Piece {
  int32_t srcX, srcY, width, height;
  int64_t x1, y1, x2, y2;  // where it lands when stretched
};

// Draws the image shifted right and down by (ox, oy) pixels, wrapped within w x h. E.g. w 640, ox
// 100: source columns 0..539 land at x 100..639, columns 540..639 at x 0..99.
void drawUnstretched(int32_t graph, int32_t w, int32_t h, int32_t ox, int32_t oy, int transparent) {
  auto rect = [&](int x, int y, int sx, int sy, int pw, int ph) {
    // An offset of 0 gives empty pieces, which are skipped.
    if (pw > 0 && ph > 0) kitDrawGraphRect(x, y, sx, sy, pw, ph, graph, transparent, 0, 0);
  };
  rect(ox, oy, 0, 0, w - ox, h - oy);
  rect(0, 0, w - ox, h - oy, ox, oy);
  rect(0, oy, w - ox, 0, ox, h - oy);
  rect(ox, 0, 0, h - oy, w - ox, oy);
}

// A drawn offset of four to seven eighths counts as a whole pixel when
// stretched.
int32_t roundedForZoom(int32_t offset) { return offset >= 4 && offset <= 7 ? 8 : offset; }

// Each image position p lands at p x scale + (p - centre) x (zoom - 100) x scale / 100. E.g. zoom
// 200, scale 1, centre 320, width 640 stretches the image to x -320..960.
void drawZoomed(ScrollLayer& layer, int32_t graph, const SceneView& view, int transparent) {
  // The rounded offsets stay in the layer until its next scroll step rewrites them.
  layer.offsetX = roundedForZoom(layer.offsetX);
  layer.offsetY = roundedForZoom(layer.offsetY);
  const int32_t w = layer.width, h = layer.height;
  // Clamping to 0..size keeps every piece's width and height at 0 or above.
  const int32_t ox = std::clamp(layer.offsetX / 8, 0, w), oy = std::clamp(layer.offsetY / 8, 0, h);
  const int64_t z = int64_t{view.zoomPercent} - 100, s = std::max(1, view.screenScale);
  const int64_t cx = view.zoomCenterX, cy = view.zoomCenterY;
  const int64_t x0 = (0 - cx) * z * s / 100, y0 = (0 - cy) * z * s / 100;
  const int64_t x1 = (ox - cx) * z * s / 100 + int64_t{layer.offsetX} * s / 8;
  const int64_t y1 = (oy - cy) * z * s / 100 + int64_t{layer.offsetY} * s / 8;
  const int64_t x2 = (w - cx) * z * s / 100 + w * s, y2 = (h - cy) * z * s / 100 + h * s;
  const Piece pieces[] = {{0, 0, w - ox, h - oy, x1, y1, x2, y2},
                          {w - ox, h - oy, ox, oy, x0, y0, x1, y1},
                          {w - ox, 0, ox, h - oy, x0, y1, x1, y2},
                          {0, h - oy, w - ox, oy, x1, y0, x2, y1}};
  for (const Piece& p : pieces) {
    // An offset under one pixel leaves a piece without pixels: nothing to draw.
    if (p.width <= 0 || p.height <= 0) continue;
    // Each piece is cut out as its own graph, drawn, then released at once.
    const int32_t piece = kitDeriveGraph(p.srcX, p.srcY, p.width, p.height, graph);
    if (piece == -1) continue;
    kitDrawGraphStretched(clampTo32(p.x1), clampTo32(p.y1), clampTo32(p.x2), clampTo32(p.y2), piece, transparent);
    kitReleaseHandle(piece);
  }
}

void drawTiled(ScrollLayer& layer, const SceneView& view, int transparent) {
  const int32_t graph = registryElement(layer.graphic, 0);
  if (graph == -1 || layer.width <= 0 || layer.height <= 0) return;
  // The 64-bit product cannot overflow. Scale alone also stretches: zoom 100 at scale 2 gives 200.
  if (int64_t{view.zoomPercent} * view.screenScale != 100) {
    drawZoomed(layer, graph, view, transparent);
    return;
  }
  // Offsets are kept in eighths of a pixel; the unstretched path draws whole pixels only.
  const int32_t ox = std::clamp(layer.offsetX / 8, 0, layer.width);
  const int32_t oy = std::clamp(layer.offsetY / 8, 0, layer.height);
  drawUnstretched(graph, layer.width, layer.height, ox, oy, transparent);
}

}  // namespace

void drawPanorama(ScrollLayer& layer, const SceneView& view) {
  const LayerSettings s = panoramaSettings();
  if (layer.setting != s.number) changePanorama(layer, view);
  if (s.fileChanged) loadPanoramaImage(layer, view);
  if (s.number == -1 || layer.graphic == -1) return;
  // Soft mode draws the panorama with alpha 254 instead of opaque.
  if (view.softMode == 1)
    kitSetBlendMode(1, 254);
  else
    kitSetBlendMode(0, 255);
  drawTiled(layer, view, 0);
}

void drawFog(ScrollLayer& layer, const SceneView& view) {
  const LayerSettings s = fogSettings();
  // Both changes are applied before the early return, so a layer switched off still takes its new
  // setting.
  if (layer.setting != s.number) changeFog(layer, view);
  if (s.fileChanged) loadFogImage(layer, view);
  if (s.number == -1 || layer.graphic == -1) return;
  // E.g. opacity 300 in soft mode is held to 254.
  const int o = std::clamp(systemState.fogOpacity, 0, 255 - view.softMode);
  const int32_t type = systemState.fogBlend;
  // Fog blend 0 or below maps to kit mode 1, 1 to 2, 2 to 3 and anything above to 4.
  kitSetBlendMode(type <= 0 ? 1 : type == 1 ? 2 : type == 2 ? 3 : 4, o);
  drawTiled(layer, view, 1);
}
