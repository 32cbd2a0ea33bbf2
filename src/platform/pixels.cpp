/*
 * Holds the back buffer store and the pixel bookkeeping shared by graphs: size limits, an atomic
 * total of drawable pixels, cached opacity, and views for reading and writing. Each path that
 * hands out pixels calls kitFlushDraws first, so recorded draws land before anyone looks. Writable
 * views of a graph report a change to its store, since opacity learnt earlier may no longer hold.
 * The back buffer is replaced only when the screen size changes.
 */
#include "platform/pixels.h"

#include "platform/draw_batch.h"
#include "platform/draw_views.h"
#include "platform/draw_state.h"
#include "platform/mask_screen.h"
#include "platform/screen_stores.h"
#include "platform/window.h"

#include <algorithm>
#include <atomic>

bool kitImageSizeAllowed(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= kKitMaxImageSide && height <= kKitMaxImageSide &&
         width * height <= kKitMaxImagePixels;
}

KitGraph* kitGraphOf(int32_t graph) { return kitHandleAs<KitGraph>(graph, KitHandleType::Graph); }

namespace {
std::atomic<int64_t>& drawablePixelTotal() {
  static std::atomic<int64_t> total{0};
  return total;
}
}  // namespace

// The count is kept on the graph so its destructor takes back exactly what was added to the shared
// total.
void kitCountDrawablePixels(KitGraph& graph, int64_t pixels) {
  graph.drawablePixels = pixels;
  drawablePixelTotal() += pixels;
}

int64_t kitDrawableGraphPixels() { return drawablePixelTotal().load(); }

KitGraph::~KitGraph() {
  drawablePixelTotal() -= drawablePixels;
  kitFlushDraws();
}

KitPixels kitBackBufferStore;

namespace {

void sizeStore(KitPixels& p, int w, int h) {
  p.width = w;
  p.height = h;
  // A recycled screen store is used only when it holds exactly w * h pixels (307200 for 640 x
  // 480); otherwise the store is refilled with opaque black.
  const size_t count = static_cast<size_t>(w) * h;
  KitPixelVector made = kitTakeScreenStore(w, h);
  if (made.size() == count)
    p.data = std::move(made);
  else
    p.data.assign(count, 0xFF000000u);
}

// A view that may be written through: what was learnt of the store no
// longer holds.
bool writableView(int32_t graph, KitView& out) {
  if (graph == kKitBackBuffer) {
    kitViewOfBackBuffer(out);
    return true;
  }
  KitGraph* g = kitGraphOf(graph);
  if (!g || !kitViewOfGraph(*g, out)) return false;
  kitStoreChanged(*g->pixels);
  return true;
}

}  // namespace

// A new screen size gives a new, black back buffer.
__attribute__((noinline)) KitPixels& kitResizeBackBuffer(KitPixels& p, bool settle) {
  int w = kitGetScreenWidth(), h = kitGetScreenHeight();
  // A screen size outside the limits, zero included, falls back to 640 x 480.
  if (!kitImageSizeAllowed(w, h)) {
    w = 640;
    h = 480;
  }
  if (p.data.empty() || p.width != w || p.height != h) {
    // Recorded draws are flushed before the store is replaced; the new store owes no clear, and
    // the mask screen follows the new size.
    kitFlushDraws();
    sizeStore(p, w, h);
    kitForgetOwedClear();
    kitResizeMaskScreen(w, h);
  }
  if (settle) kitSettleBackBuffer(p);
  return p;
}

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

bool kitGraphOpaque(KitGraph& g) {
  if (!g.pixels) return false;
  KitPixels& p = *g.pixels;
  // The cached answer is keyed by the store's address and its change count.
  if (g.opaqueStore == &p && g.opaqueChanges == p.changes) [[likely]]
    return g.opaqueRect;
  bool all = kitStoreOpaque(p);  // recorded draws are finished by it when it looks
  KitView v;
  // A failed view returns false and caches nothing; when the whole store is not opaque, only the
  // view's rectangle is scanned.
  if (!kitViewOfGraph(g, v)) return false;
  if (!all) {
    kitFlushDraws();
    uint32_t a = 0xFF000000u;
    for (int y = 0; y < v.height; ++y)
      for (const uint32_t* px = v.row(y); px != v.row(y) + v.width; ++px) a &= *px;
    all = a >= 0xFF000000u;
  }
  g.opaqueStore = &p;
  g.opaqueChanges = p.changes;
  g.opaqueRect = all;
  return all;
}

bool kitClipRect(const KitView& v, int& x1, int& y1, int& x2, int& y2) {
  // Corners are ordered, then clipped to the view: x1 = -5 and x2 = 10 on a view 8 wide give 0 to
  // 8. False when nothing is left.
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, v.width);
  y2 = std::min(y2, v.height);
  return x1 < x2 && y1 < y2;
}

bool kitGraphView(const KitGraph& g, KitView& out) {
  kitFlushDraws();
  if (!kitViewOfGraph(g, out)) return false;
  kitStoreChanged(*g.pixels);
  return true;
}

bool kitGraphView(int32_t graph, KitView& out) {
  kitFlushDraws();
  return writableView(graph, out);
}

KitView kitDrawTargetGraphView() {
  KitView view;
  if (!writableView(kitGetDrawTarget(), view)) view.base = nullptr;
  return view;
}

KitPixels& kitBackBufferPixels() {
  kitFlushDraws();
  return kitCurrentBackBuffer();
}

void kitResetDrawingForScreen() {
  KitPixels& p = kitBackBufferPixels();
  std::fill(p.data.begin(), p.data.end(), 0xFF000000u);
  kitSetDrawTarget(kKitBackBuffer);
}

bool kitTargetView(KitView& out) { return kitGraphView(kitGetDrawTarget(), out); }

uint32_t kitGetGraphPixel(int32_t graph, int x, int y) {
  KitView v;
  // Reads go through the writable view too, so they flush draws and report a change; a point
  // outside the view gives 0.
  if (!kitGraphView(graph, v) || x < 0 || y < 0 || x >= v.width || y >= v.height) return 0;
  return v.row(y)[x];
}

int kitSetGraphPixel(int32_t graph, int x, int y, uint32_t argb) {
  KitView v;
  if (!kitGraphView(graph, v) || x < 0 || y < 0 || x >= v.width || y >= v.height) return -1;
  // A view without alpha gets the pixel forced opaque.
  v.row(y)[x] = v.alpha ? argb : (argb | 0xFF000000u);
  return 0;
}
