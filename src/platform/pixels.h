#pragma once
// The pixel store behind every graph, the back buffer and the views the
// compositor draws from and into. Pixels are 32-bit 0xAARRGGBB with straight
// (not premultiplied) alpha, rows packed without padding.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/handles.h"
#include "platform/pixel_vector.h"
#include "platform/row_pairs.h"

// Largest image side and area the kit accepts; anything larger is refused
// rather than allocated.
constexpr int kKitMaxImageSide = 16384;
constexpr int64_t kKitMaxImagePixels = int64_t{8192} * 8192;

bool kitImageSizeAllowed(int64_t width, int64_t height);

struct KitPixels {
  int width = 0;
  int height = 0;
  KitPixelVector data;
  // 1 when every pixel's alpha is 255, 0 when not, -1 when not known since
  // the last change. Views taken for writing forget it; draws from the
  // store learn it again, so fully opaque images with alpha draw as fast
  // as images without.
  int opaque = -1;
  // Counts the times the store was opened for writing (views taken for
  // writing, refills, movie frames), so copies made from it know when
  // they fell behind.
  uint32_t changes = 0;
  // The pixels with each colour channel multiplied by its alpha, for
  // bilinear sampling without division (premultiplied.h); made at the
  // first such draw, made again when changes moved on, gone with the store.
  struct Premultiplied {
    KitPixelVector data;
    uint32_t changes = 0;
    std::unique_ptr<KitRowPairs> rowPairs;
  };
  std::unique_ptr<Premultiplied> premultiplied;
  // The pixels' row pairs, for turned bilinear draws (row_pairs.h).
  std::unique_ptr<KitRowPairs> rowPairs;
  // The soft image (capture.h) whose pixels these are, lent to the graphs
  // of this store instead of copied; it takes a copy of its own before
  // either side is first written.
  KitObject* lender = nullptr;
};

// Gives the store's lender its own copy of the pixels and ends the loan.
void kitEndPixelLoan(KitPixels& pixels);

// The store is about to be written: what was learnt from it no longer holds.
inline void kitStoreChanged(KitPixels& pixels) {
  if (pixels.lender) [[unlikely]]
    kitEndPixelLoan(pixels);
  pixels.opaque = -1;
  ++pixels.changes;
}

// Whether every pixel of the store has alpha 255, learning it when unknown.
bool kitStoreOpaque(KitPixels& pixels);
// Learns it now, for a store no recorded draw can have touched.
void kitLearnOpaque(KitPixels& pixels);

// A graph: a rectangle of a shared pixel store. A derived graph shares its
// source's store, so refilling the source (reload, recreate) refills every
// view of it without touching their handles.
struct KitGraph : KitObject {
  std::shared_ptr<KitPixels> pixels;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool hasAlpha = true;  // false: alpha is ignored and stays 255 when drawn into
  bool drawable = false;
  bool derived = false;
  // The pixels a drawable graph of its own store holds, counted into
  // kitDrawableGraphPixels while it lives; 0 for any other graph.
  int64_t drawablePixels = 0;
  // Whether every pixel of the graph's own rectangle has alpha 255 (a chip
  // of a sheet whose other chips are not), learnt for the store and the
  // store's count of changes named here; see kitGraphOpaque.
  const KitPixels* opaqueStore = nullptr;
  uint32_t opaqueChanges = 0;
  bool opaqueRect = false;
  ~KitGraph() override;  // recorded draws may still read its pixels
};

// Whether every pixel of a graph's rectangle has alpha 255, looked at again
// only after its store changed.
bool kitGraphOpaque(KitGraph& graph);

// A clipped window into a pixel store, valid until the store is refilled.
struct KitView {
  uint32_t* base = nullptr;  // top-left pixel of the view
  int pitch = 0;             // pixels per row of the store
  int width = 0;
  int height = 0;
  int storeX = 0;            // position of the view inside its store
  int storeY = 0;
  bool alpha = true;
  KitPixels* store = nullptr;  // the graph store viewed, when it is one
  uint32_t* row(int y) const { return base + static_cast<int64_t>(y) * pitch; }
};

// Puts the corners of [x1, x2) x [y1, y2) in order and clips the
// rectangle to a view's size; false when nothing of it is left.
bool kitClipRect(const KitView& v, int& x1, int& y1, int& x2, int& y2);

constexpr int32_t kKitBackBuffer = -2;

// The graph behind a handle, or null.
KitGraph* kitGraphOf(int32_t graph);

// Counts a new drawable graph's pixels until the graph is released.
void kitCountDrawablePixels(KitGraph& graph, int64_t pixels);
// The view of a graph clipped to its store; false for a bad or empty graph.
bool kitGraphView(int32_t graph, KitView& out);
bool kitGraphView(const KitGraph& graph, KitView& out);
// The back buffer, sized as kitGetScreenWidth/Height say (640 x 480 when
// no valid size is set); a change of screen size gives a new, black one.
KitPixels& kitBackBufferPixels();
// The view of the current drawing target; false when it was released.
bool kitTargetView(KitView& out);
// These views finish the recorded draws first (see draw_batch.h); the
// draws that are recorded take theirs without (draw_views.h).

// Clears the back buffer to black and points drawing back at it.
void kitResetDrawingForScreen();

// Reading and writing pixels directly, for tests, the text layer and tools.
// Out-of-range reads give 0; the write returns -1 when refused.
uint32_t kitGetGraphPixel(int32_t graph, int x, int y);  // -2: back buffer
int kitSetGraphPixel(int32_t graph, int x, int y, uint32_t argb);
