#pragma once
// The views a graph draw takes, its source graph's and the current
// target's, inline: drawing a small chip costs little more than its pixels
// only when finding them costs no call and no trip through memory. These
// views do not finish the recorded draws (draw_batch.h); the draws taking
// them record themselves when they may.

#include "platform/draw_state.h"
#include "platform/owed_clear.h"
#include "platform/pixels.h"
#include "platform/window.h"

// The back buffer's store, followed to the screen size by
// kitResizeBackBuffer (out of line: it nearly never has work to do), which
// also pays a clear the store still owes (owed_clear.h) unless asked not to.
extern KitPixels kitBackBufferStore;
KitPixels& kitResizeBackBuffer(KitPixels& store, bool settle = true);

// The view of a graph clipped to its store; false for an empty one.
inline __attribute__((always_inline)) bool kitViewOfGraph(const KitGraph& g, KitView& out) {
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

// The back buffer as the screen size has it. Every draw onto it asks: the
// size unchanged is the answer nearly always (a store only ever takes an
// allowed size).
inline __attribute__((always_inline)) KitPixels& kitCurrentBackBuffer() {
  KitPixels& p = kitBackBufferStore;
  if (p.width == kitGetScreenWidth() && p.height == kitGetScreenHeight() && !p.data.empty() &&
      !kitBackBufferOwesClear) [[likely]]
    return p;
  return kitResizeBackBuffer(p);
}

// The same, leaving a clear it owes owed: only for draws that settle their
// own rectangle first (kitCoverOwedRect, kitSettleOwedRect).
inline __attribute__((always_inline)) KitPixels& kitOwingBackBuffer() {
  KitPixels& p = kitBackBufferStore;
  if (p.width == kitGetScreenWidth() && p.height == kitGetScreenHeight() && !p.data.empty()) [[likely]]
    return p;
  return kitResizeBackBuffer(p, false);
}

inline __attribute__((always_inline)) void kitViewOfBackBuffer(KitView& out) {
  KitPixels& p = kitCurrentBackBuffer();
  out = KitView{p.data.data(), p.width, p.width, p.height, 0, 0, false};
}

// The source view of a graph found already.
inline __attribute__((always_inline)) bool kitSourceViewOfGraph(const KitGraph& g, KitView& out) {
  if (!kitViewOfGraph(g, out)) return false;
  if (out.alpha) {
    const int opaque = out.store->opaque;
    if (opaque == 1 || (opaque < 0 && kitStoreOpaque(*out.store))) out.alpha = false;
  }
  return true;
}

// Whether every pixel of the graph's own rectangle is opaque; what was
// learnt of it is asked inline, the look itself is out of line.
inline __attribute__((always_inline)) bool kitGraphOpaqueNow(KitGraph& g) {
  if (g.pixels && g.opaqueStore == g.pixels.get() && g.opaqueChanges == g.pixels->changes) [[likely]]
    return g.opaqueRect;
  return kitGraphOpaque(g);
}

// The source of a draw: a graph (alpha 255 throughout draws as a graph
// without alpha, the same pixels sooner) or the back buffer.
inline __attribute__((always_inline)) bool kitDrawSourceView(int32_t graph, KitView& out) {
  if (graph == kKitBackBuffer) {
    kitViewOfBackBuffer(out);
    return true;
  }
  KitGraph* g = kitHandleAs<KitGraph>(graph, KitHandleType::Graph);
  return g && kitSourceViewOfGraph(*g, out);
}

// The view of a drawable graph about to be drawn into (what was learnt of
// its store no longer holds), with no base when there is none; out of
// line, the back buffer being the usual target, and returned rather than
// written through a reference, so the caller's view stays in registers.
KitView kitDrawTargetGraphView();

inline __attribute__((always_inline)) bool kitDrawTargetView(KitView& out) {
  if (kitDrawState().target == kKitBackBuffer) [[likely]] {
    kitViewOfBackBuffer(out);
    return true;
  }
  const KitView view = kitDrawTargetGraphView();
  out = view;
  return view.base != nullptr;
}

// Both views; false when either is bad or empty.
inline __attribute__((always_inline)) bool kitDrawViews(int32_t graph, KitView& source, KitView& target) {
  return kitDrawSourceView(graph, source) && kitDrawTargetView(target);
}
