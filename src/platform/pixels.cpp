#include "platform/pixels.h"

#include "platform/draw_batch.h"
#include "platform/draw_state.h"
#include "platform/mask_screen.h"
#include "platform/window.h"

#include <algorithm>

bool kitImageSizeAllowed(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= kKitMaxImageSide && height <= kKitMaxImageSide &&
         width * height <= kKitMaxImagePixels;
}

KitGraph* kitGraphOf(int32_t graph) { return kitHandleAs<KitGraph>(graph, KitHandleType::Graph); }

KitGraph::~KitGraph() { kitFlushDraws(); }

namespace {

// Inlined: every draw takes two views.
inline __attribute__((always_inline)) bool viewOf(const KitGraph& g, KitView& out) {
  if (!g.pixels) return false;
  KitPixels& p = *g.pixels;
  // A derived view may reach past a source that was refilled smaller.
  int x0 = g.x < 0 ? 0 : g.x, y0 = g.y < 0 ? 0 : g.y;
  int x1 = g.x + g.width, y1 = g.y + g.height;
  if (x1 > p.width) x1 = p.width;
  if (y1 > p.height) y1 = p.height;
  if (x1 <= x0 || y1 <= y0) return false;
  out.base = p.data.data() + static_cast<int64_t>(y0) * p.width + x0;
  out.pitch = p.width;
  out.width = x1 - x0;
  out.height = y1 - y0;
  out.storeX = x0;
  out.storeY = y0;
  out.alpha = g.hasAlpha;
  out.store = &p;
  return true;
}

KitPixels backBufferStoreNow;
KitPixels& backBufferStore() { return backBufferStoreNow; }

void sizeStore(KitPixels& p, int w, int h) {
  p.width = w;
  p.height = h;
  p.data.assign(static_cast<size_t>(w) * h, 0xFF000000u);
}

// A new screen size gives a new, black back buffer.
__attribute__((noinline)) KitPixels& resizeBackBuffer(KitPixels& p) {
  int w = kitGetScreenWidth(), h = kitGetScreenHeight();
  if (!kitImageSizeAllowed(w, h)) {
    w = 640;
    h = 480;
  }
  if (p.data.empty() || p.width != w || p.height != h) {
    kitFlushDraws();
    sizeStore(p, w, h);
    kitResizeMaskScreen(w, h);
  }
  return p;
}

// Follows the screen mode. Every draw asks: the size unchanged is the
// answer nearly always (a store only ever takes an allowed size).
inline __attribute__((always_inline)) KitPixels& backBuffer() {
  KitPixels& p = backBufferStore();
  if (p.width == kitGetScreenWidth() && p.height == kitGetScreenHeight() && !p.data.empty()) [[likely]]
    return p;
  return resizeBackBuffer(p);
}

inline __attribute__((always_inline)) bool viewOf(int32_t graph, KitView& out) {
  if (graph == kKitBackBuffer) {
    KitPixels& p = backBuffer();
    out = KitView{p.data.data(), p.width, p.width, p.height, 0, 0, false};
    return true;
  }
  KitGraph* g = kitGraphOf(graph);
  return g && viewOf(*g, out);
}

// A view that may be written through: what was learnt of the store no
// longer holds.
bool writableView(int32_t graph, KitView& out) {
  if (graph == kKitBackBuffer) return viewOf(graph, out);
  KitGraph* g = kitGraphOf(graph);
  if (!g || !viewOf(*g, out)) return false;
  kitStoreChanged(*g->pixels);
  return true;
}

}  // namespace

void kitLearnOpaque(KitPixels& p) {
  uint32_t all = 0xFF000000u;
  const size_t size = p.data.size();
  // In blocks, so a translucent pixel ends the look early.
  for (size_t i = 0; i < size && all == 0xFF000000u; i += 4096) {
    const uint32_t* d = p.data.data() + i;
    const size_t n = std::min<size_t>(4096, size - i);
    for (size_t k = 0; k < n; ++k) all &= d[k];
    all &= 0xFF000000u;
  }
  p.opaque = all == 0xFF000000u ? 1 : 0;
}

bool kitStoreOpaque(KitPixels& p) {
  if (p.opaque < 0) [[unlikely]] {
    kitFlushDraws();  // recorded draws may still change the store
    kitLearnOpaque(p);
  }
  return p.opaque == 1;
}

bool kitGraphView(const KitGraph& g, KitView& out) {
  kitFlushDraws();
  if (!viewOf(g, out)) return false;
  kitStoreChanged(*g.pixels);
  return true;
}

bool kitGraphView(int32_t graph, KitView& out) {
  kitFlushDraws();
  return writableView(graph, out);
}

namespace {

inline __attribute__((always_inline)) bool drawSourceView(int32_t graph, KitView& out) {
  if (graph == kKitBackBuffer) return viewOf(graph, out);
  KitGraph* g = kitGraphOf(graph);
  if (!g || !viewOf(*g, out)) return false;
  // Alpha 255 throughout draws as a graph without alpha: the same pixels.
  if (out.alpha && kitStoreOpaque(*g->pixels)) out.alpha = false;
  return true;
}

inline __attribute__((always_inline)) bool drawTargetView(KitView& out) {
  // The back buffer, the usual target, needs no handle lookup.
  const int32_t target = kitDrawState().target;
  if (target == kKitBackBuffer) return viewOf(target, out);
  return writableView(kitGetDrawTarget(), out);
}

}  // namespace

// Both views in one call: every draw takes them.
bool kitDrawViews(int32_t graph, KitView& source, KitView& target) {
  return drawSourceView(graph, source) && drawTargetView(target);
}

KitPixels& kitBackBufferPixels() {
  kitFlushDraws();
  return backBuffer();
}

void kitResetDrawingForScreen() {
  KitPixels& p = kitBackBufferPixels();
  std::fill(p.data.begin(), p.data.end(), 0xFF000000u);
  kitSetDrawTarget(kKitBackBuffer);
}

bool kitTargetView(KitView& out) { return kitGraphView(kitGetDrawTarget(), out); }

uint32_t kitGetGraphPixel(int32_t graph, int x, int y) {
  KitView v;
  if (!kitGraphView(graph, v) || x < 0 || y < 0 || x >= v.width || y >= v.height) return 0;
  return v.row(y)[x];
}

int kitSetGraphPixel(int32_t graph, int x, int y, uint32_t argb) {
  KitView v;
  if (!kitGraphView(graph, v) || x < 0 || y < 0 || x >= v.width || y >= v.height) return -1;
  v.row(y)[x] = v.alpha ? argb : (argb | 0xFF000000u);
  return 0;
}
