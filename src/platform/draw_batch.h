#pragma once
// Frames of many small draws spread over the drawing threads. While more
// than one thread draws, graph draws onto one target are recorded rather
// than drawn, each noted in the bands of target rows it reaches. Worker
// threads (band_workers.h) replay the bands while recording goes on: the
// recording thread hands its draws over in runs, and a band is replayed
// by one thread at a time, in order, each draw clipped to the band. The
// next flush draws the rest with the workers, split into pieces of rows of
// about equal recorded work that the threads claim one at a time: the
// pictures that end a frame are not spread evenly over the screen, and no
// thread should be left drawing a band of them alone. A pixel sees the
// same draws in the same order whatever the split, and the kernels treat
// rows independently, so the pixels never depend on the number of bands,
// pieces or threads, nor on when a band was replayed.
//
// Replaying threads write the target and read the sources while the
// recording thread goes on, so anything that reads or writes pixels other
// than a recorded draw first flushes: kitGraphView, kitTargetView and
// kitBackBufferPixels do so, as do refilling and releasing a graph,
// changing the screen size, the thread count or the kernels. Drawing, like
// the draw state itself, belongs to one thread at a time.

#include <cstdint>

#include "platform/blend.h"
#include "platform/mask_screen.h"
#include "platform/pixels.h"
#include "platform/raster.h"

// An unscaled copy of source rows onto a target rectangle; the operation
// it blends with is kept beside it (draws in a row mostly share one).
struct KitBlitDraw {
  const uint32_t* src = nullptr;  // the source pixel for target (x0, y0)
  int srcPitch = 0;               // pixels from one source row to the next (negative walks up)
  bool flipX = false;             // read the source right to left from src
  int x0 = 0, y0 = 0;             // the target rectangle's corner
  int n = 0, rows = 0;            // its width and height
};

// Draws the target rows [from, to) of a blit (clipped to its own rows).
void kitBlitRows(const KitBlitDraw& draw, const KitSpanOp& op, const KitView& target, int from, int to);

// Whether a draw from source onto target is recorded now. False when it
// must be drawn at once (one drawing thread, reference drawing, the mask
// screen in use, or a source that overlaps the target); the draws recorded
// so far are flushed first then, and whenever the target changes.
bool kitDrawRecordableNow(const KitView& target, const KitView& source);
extern bool kitDrawsPending;
inline bool kitDrawRecordable(const KitView& target, const KitView& source) {
  return (kitDrawsPending || kitDrawSplitting) && kitDrawRecordableNow(target, source);
}
// The target of the draws recorded now, the recording thread's copy: a
// draw onto it from another store, outside the mask screen, is recorded
// without asking kitDrawRecordableNow. A global, so that check reads it
// without a call or a pointer; the replaying threads read a copy of
// their own, on lines the recording thread does not write.
extern KitView kitRecordingTarget;
// Whether two views are the same pixels drawn the same way.
inline bool kitSameView(const KitView& a, const KitView& b) {
  return a.base == b.base && a.pitch == b.pitch && a.width == b.width && a.height == b.height &&
         a.alpha == b.alpha;
}
inline bool kitRecordsOnto(const KitView& target, const KitView& source) {
  return kitDrawsPending && kitSameView(target, kitRecordingTarget) && source.store != target.store &&
         !kitMaskScreenActive();
}
// Record a draw kitDrawRecordable accepted; op is the one kitPrepareSpan
// gave for it. A blit's source pixel for the target corner (x0, y0), its
// source pitch (negative walks up), mirroring and size come as they are.
void kitRecordBlit(const uint32_t* src, int srcPitch, bool flipX, int x0, int y0, int n, int rows,
                   const KitSpanOp& op);
void kitRecordTextured(const KitTexturedDraw& draw);

// Draws everything recorded, now.
void kitFlushDrawsNow();
inline void kitFlushDraws() {
  if (kitDrawsPending) kitFlushDrawsNow();
}

// Bands a flush splits the target into (0: the default, four per drawing
// thread). Tests vary it; the pixels must not change.
void kitSetDrawBands(int bands);
// The work (about pixels) of one piece of rows the flush hands out (0: the
// default, about an eighth of each thread's share; 1: pieces of one row).
// Tests vary it; the pixels must not change.
void kitSetFlushPieceWork(int64_t work);
// The recorded work (about pixels) from which a batch is shared with the
// workers; less is drawn by the recording thread alone at the flush (0:
// the default). Tests set 1 so every batch is shared; the pixels must not
// change.
void kitSetPoolWork(int64_t work);

// The frame's graph draws add their work (about pixels) here, drawn at
// once or recorded alike.
extern int64_t kitFrameDrawWork;
// The work a frame needs for the drawing threads to take part in the
// next one (the pool work above).
int64_t kitSharedFrameWork();
// Ends a frame (its presentation): the next frame shares its draws with
// the drawing threads only when this one had kitSharedFrameWork() of
// them. A frame of a few hundred chips costs more to record, hand out
// and replay than one thread takes to draw it at once.
void kitEndDrawFrame();
