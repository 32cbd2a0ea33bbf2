/*
 * Draws a list of graph pieces that together tile one rectangle by sampling them once into a kept
 * pixel store and drawing that store at the rectangle's corner. kitDrawKeptPieces records each
 * piece's source (graph, rectangle, store, the store's count of changes, layout and alpha) in
 * kept.sources. A later call with an equal list reuses the samples instead of sampling again. A
 * list it cannot handle returns false without drawing. The destructor flushes recorded draws
 * first, since they may still read the samples.
 */
#include "platform/kept_pieces.h"

#include <algorithm>
#include <cmath>

#include "platform/blend.h"
#include "platform/draw_batch.h"
#include "platform/draw_state.h"
#include "platform/draw_views.h"
#include "platform/row_sampling.h"

namespace {

// A 16.16 position of 1.5 is 98304.
constexpr int64_t kSampleOne = 65536;  // the samplers' 16.16 positions

// The change count is compared too, so any write to a source store since the samples were taken
// makes the next call sample again.
bool sameSource(const KitKeptPieces::Source& a, const KitKeptPieces::Source& b) {
  return a.piece.graph == b.piece.graph && a.piece.x1 == b.piece.x1 && a.piece.y1 == b.piece.y1 &&
         a.piece.x2 == b.piece.x2 && a.piece.y2 == b.piece.y2 && a.store == b.store && a.changes == b.changes &&
         a.base == b.base && a.pitch == b.pitch && a.width == b.width && a.height == b.height && a.alpha == b.alpha;
}

// Rectangles are half-open: two pieces that only share an edge do not overlap.
bool overlaps(const KitKeptPiece& a, const KitKeptPiece& b) {
  return a.x1 < b.x2 && b.x1 < a.x2 && a.y1 < b.y2 && b.y1 < a.y2;
}

// The piece's samples into the kept pixels, as the stretched draw takes
// them: its rows start on whole pixels inside the target, so the first
// sample of a row and the step between samples are the draw's own, and
// nearest sampling reads no neighbour. (An unscaled piece is its source.)
void samplePiece(KitKeptPieces& kept, const KitKeptPiece& p, const KitView& source) {
  KitPixels& out = kept.samples;
  const int n = p.x2 - p.x1;
  uint32_t* first = out.data.data() + static_cast<int64_t>(p.y1 - kept.top) * out.width + (p.x1 - kept.left);
  if (n == source.width && p.y2 - p.y1 == source.height) {
    for (int y = 0; y < source.height; ++y)
      std::copy(source.row(y), source.row(y) + n, first + static_cast<int64_t>(y) * out.width);
    return;
  }
  // ux is source pixels per target pixel. u0 maps target x1 to source 0, so u is the centre of the
  // first target pixel. For a 100-wide source over 200 target pixels: ux 0.5, du 32768, u 16384.
  const double ux = source.width / double(p.x2 - p.x1), vy = source.height / double(p.y2 - p.y1);
  const double u0 = -p.x1 * ux, v0 = -p.y1 * vy;
  const int64_t du = std::llround(ux * kSampleOne);
  const int64_t u = std::llround((ux * (p.x1 + 0.5) + u0) * kSampleOne);
  std::vector<uint32_t> row(static_cast<size_t>(n) + sampling::kSampleRoom);
  for (int y = p.y1; y < p.y2; ++y) {
    const int64_t v = std::llround((vy * (y + 0.5) + v0) * kSampleOne);
    sampling::sampleNearestSpan(source, u, v, du, 0, n, row.data());
    std::copy(row.begin(), row.begin() + n, first + static_cast<int64_t>(y - p.y1) * out.width);
  }
}

}  // namespace

KitKeptPieces::~KitKeptPieces() {
  if (!samples.data.empty()) kitFlushDraws();
}

bool kitDrawKeptPieces(KitKeptPieces& kept, const KitKeptPiece* pieces, int n) {
  // Filtered and reference drawing are not handled here.
  if (n <= 0 || kitDrawState().filter != 0 || kitReferenceDrawing()) return false;
  KitView target;
  if (!kitDrawTargetView(target)) return false;
  std::vector<KitKeptPieces::Source>& now = kept.sources;
  bool same = static_cast<int>(now.size()) == n;
  if (!same) now.resize(static_cast<size_t>(n));
  int left = 0, top = 0, right = 0, bottom = 0;
  int64_t area = 0;
  bool any = false, alpha = false;
  for (int i = 0; i < n; ++i) {
    const KitKeptPiece& p = pieces[i];
    // Empty pieces are skipped but still recorded, so an unchanged list still compares equal.
    if (p.x2 < p.x1 || p.y2 < p.y1) return false;  // mirrored
    KitView source;
    KitKeptPieces::Source s;
    s.piece = p;
    if (p.x1 < p.x2 && p.y1 < p.y2) {
      // A piece read from the target's own store is refused.
      if (!kitDrawSourceView(p.graph, source) || source.store == target.store) return false;
      if (p.x1 < 0 || p.y1 < 0 || p.x2 > target.width || p.y2 > target.height) return false;
      // The samples are drawn as one view with one alpha flag, so all non-empty pieces must agree
      // on it.
      if (any && source.alpha != alpha) return false;
      for (int k = 0; k < i; ++k)
        if (overlaps(pieces[k], p)) return false;
      s.store = source.store;
      s.changes = source.store->changes;
      s.base = source.base;
      s.pitch = source.pitch;
      s.width = source.width;
      s.height = source.height;
      s.alpha = alpha = source.alpha;
      left = any ? std::min(left, p.x1) : p.x1;
      top = any ? std::min(top, p.y1) : p.y1;
      right = any ? std::max(right, p.x2) : p.x2;
      bottom = any ? std::max(bottom, p.y2) : p.y2;
      area += int64_t{p.x2 - p.x1} * (p.y2 - p.y1);
      any = true;
    }
    if (same && !sameSource(now[static_cast<size_t>(i)], s)) same = false;
    now[static_cast<size_t>(i)] = s;
  }
  if (!any) return true;
  // A gap would show the kept pixels' blank, where nothing was drawn.
  if (area != int64_t{right - left} * (bottom - top)) {
    // The emptied list cannot equal the next call's list, so that call samples again.
    now.clear();
    return false;
  }
  if (!same || kept.samples.data.empty()) {
    kitFlushDraws();  // recorded draws may read the old samples, or write the sources
    KitPixels& out = kept.samples;
    out.width = right - left;
    out.height = bottom - top;
    out.data.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height), 0u);
    kitStoreChanged(out);
    kept.left = left;
    kept.top = top;
    kept.alpha = alpha;
    for (int i = 0; i < n; ++i) {
      const KitKeptPiece& p = pieces[i];
      KitView source;
      if (p.x1 < p.x2 && p.y1 < p.y2 && kitDrawSourceView(p.graph, source)) samplePiece(kept, p, source);
    }
    // Counts how many times the samples were rebuilt.
    ++kept.made;
  }
  const KitPixels& out = kept.samples;
  // The row pitch is the sample width, and store points at the samples so the draw can tell this
  // view's store apart.
  KitView view{const_cast<uint32_t*>(out.data.data()), out.width, out.width, out.height, 0, 0, kept.alpha};
  view.store = const_cast<KitPixels*>(&out);
  kitDrawViewAt(view, kept.left, kept.top);
  return true;
}
