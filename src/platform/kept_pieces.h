#pragma once
// Pieces of graphs laid side by side over a rectangle (a window skin's nine
// cells, its edges and centre stretched), kept drawn between frames: the
// pieces' samples are put together once, before any blending, and each
// frame blends them in one unscaled draw. Each target pixel takes one
// sample of one piece either way, blended under the same draw state, so
// the pixels are those of drawing the pieces one by one; a window that
// stands still then costs one blend of its pixels, not the sampling of
// every row of every piece.

#include <cstdint>
#include <vector>

#include "platform/pixels.h"

// A piece as kitDrawGraphStretched(x1, y1, x2, y2, graph, 1) draws it.
struct KitKeptPiece {
  int32_t graph = -1;
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// What the kept samples were made from, and the samples. Recorded draws
// may read them until the next flush, so they are replaced or dropped
// only after one.
struct KitKeptPieces {
  struct Source {
    KitKeptPiece piece;
    const KitPixels* store = nullptr;
    uint32_t changes = 0;
    const uint32_t* base = nullptr;
    int pitch = 0, width = 0, height = 0;
    bool alpha = false;
  };
  std::vector<Source> sources;
  KitPixels samples;
  int left = 0, top = 0;
  bool alpha = false;
  // How often the samples were put together: tests follow it.
  int64_t made = 0;

  KitKeptPieces() = default;
  KitKeptPieces(const KitKeptPieces&) = delete;
  KitKeptPieces& operator=(const KitKeptPieces&) = delete;
  ~KitKeptPieces();
};

// Draws the pieces, in order, as drawing each with kitDrawGraphStretched
// (transparent) would, from the samples kept in `kept`, put together anew
// when a piece, its graph or the graph's pixels changed. False, drawing
// nothing, where kept samples could not give the same pixels: pieces that
// overlap, leave gaps in their bounding box or are mirrored, a piece
// reaching past the target or drawn from it, sources that differ in
// alpha, bilinear filtering, reference drawing. The caller then draws the
// pieces one by one.
bool kitDrawKeptPieces(KitKeptPieces& kept, const KitKeptPiece* pieces, int n);

// Draws pixels the caller keeps (not a graph) at (x, y) onto the current
// target, transparent, as kitDrawGraph draws a graph of them.
int kitDrawViewAt(const KitView& source, int x, int y);
