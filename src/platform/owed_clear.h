#pragma once
// A clear of the whole back buffer owed rather than done. Most frames
// clear the screen and then cover every pixel of it with opaque chips, so
// the clear would only write pixels about to be written again. While it is
// owed, each row keeps the one run of columns already settled: cleared, or
// covered by an opaque unscaled draw since the clear. An opaque draw adds
// its rectangle to the runs (clearing any gap it leaves between), any other
// draw that kitDrawGraph takes clears what is still owed in its rectangle
// first, and everything else that reaches the back buffer pays the rest
// of the clear first (kitCurrentBackBuffer). Each pixel is cleared at most
// once, so the owed clear never costs more than the clear itself.
//
// The settled runs are cleared on the drawing thread while recorded draws
// may be replaying: the two never touch the same pixels, since only draws
// that cover a run were let through while the clear was owed.

#include "platform/pixels.h"

// Whether the back buffer owes a clear; read on every draw onto it.
extern bool kitBackBufferOwesClear;

// Owes a clear of the whole back buffer: what was settled since the last
// one is owed again.
void kitOweBackBufferClear(KitPixels& back);
// Clears whatever is still owed; the back buffer then owes nothing.
void kitSettleBackBuffer(KitPixels& back);
// The strip of equal rows being covered now (chips laid side by side): its
// rows' runs are joined with it only when another strip begins or
// something else asks. Kept here so the next chip of the strip costs no
// call.
struct KitOwedStrip {
  bool on = false;
  int top = 0, bottom = 0, left = 0, right = 0;
};
extern KitOwedStrip kitOwedStrip;

// The rectangle [x0, x1) x [y0, y1), inside the back buffer, is about to be
// covered by opaque pixels: only gaps it leaves in a row's run are cleared.
void kitCoverOwedRectAgain(KitPixels& back, int x0, int y0, int x1, int y1);
inline void kitCoverOwedRect(KitPixels& back, int x0, int y0, int x1, int y1) {
  KitOwedStrip& s = kitOwedStrip;
  if (s.on && y0 == s.top && y1 == s.bottom && x0 <= s.right && x1 >= s.left) [[likely]] {
    s.left = x0 < s.left ? x0 : s.left;
    s.right = x1 > s.right ? x1 : s.right;
    return;
  }
  kitCoverOwedRectAgain(back, x0, y0, x1, y1);
}
// The rectangle is about to be drawn over (or read): what it still owes is
// cleared now.
void kitSettleOwedRect(KitPixels& back, int x0, int y0, int x1, int y1);
// A new back buffer is black: it owes nothing.
void kitForgetOwedClear();
