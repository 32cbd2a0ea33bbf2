#include "platform/owed_clear.h"

#include <algorithm>
#include <vector>

bool kitBackBufferOwesClear = false;
KitOwedStrip kitOwedStrip;

namespace {

// Per row, the settled run [left, right); left == right when none. Chips
// come in strips of equal rows: the strip being laid (kitOwedStrip) is
// kept whole, its run joined to the rows' only when another strip begins
// or something else asks, so a chip costs the rows nothing.
struct OwedRows {
  std::vector<int> left, right;
  int width = 0;
};

OwedRows& owedRows() {
  static OwedRows rows;
  return rows;
}

constexpr uint32_t kBlack = 0xFF000000u;

void clearSpan(uint32_t* row, int from, int to) {
  if (from < to) std::fill(row + from, row + to, kBlack);
}

// Clears [from, to) of a row, leaving out [keepFrom, keepTo).
void clearOutside(uint32_t* row, int from, int to, int keepFrom, int keepTo) {
  clearSpan(row, from, std::min(to, keepFrom));
  clearSpan(row, std::max(from, keepTo), to);
}

// Joins [x0, x1) to the settled run of each row, clearing what of the
// run's growth is owed: the new columns themselves only when clearNew
// (an opaque draw writes them anyway).
void settleRows(KitPixels& back, int x0, int y0, int x1, int y1, bool clearNew) {
  OwedRows& rows = owedRows();
  const int keepFrom = clearNew ? x1 : x0, keepTo = x1;
  int* lefts = rows.left.data();
  int* rights = rows.right.data();
  for (int y = y0; y < y1; ++y) {
    int& left = lefts[y];
    int& right = rights[y];
    // The usual case, chips laid side by side or over what is settled:
    // the run grows with nothing between to clear.
    if (left < right && x0 <= right && x1 >= left && (!clearNew || (x0 >= left && x1 <= right))) {
      left = std::min(left, x0);
      right = std::max(right, x1);
      continue;
    }
    uint32_t* row = back.data.data() + static_cast<int64_t>(y) * back.width;
    if (left == right) {
      if (clearNew) clearSpan(row, x0, x1);
      left = x0;
      right = x1;
      continue;
    }
    if (x0 < left) clearOutside(row, x0, left, keepFrom, keepTo);
    if (x1 > right) clearOutside(row, right, x1, keepFrom, keepTo);
    left = std::min(left, x0);
    right = std::max(right, x1);
  }
}

// The strip's pixels are covered; what lies between them and a row's run
// is cleared as the two are joined.
void joinStrip(KitPixels& back) {
  KitOwedStrip& strip = kitOwedStrip;
  if (!strip.on) return;
  strip.on = false;
  settleRows(back, strip.left, strip.top, strip.right, strip.bottom, false);
}

// The same through the strip being laid.
void settle(KitPixels& back, int x0, int y0, int x1, int y1, bool clearNew) {
  KitOwedStrip& strip = kitOwedStrip;
  if (strip.on) {
    if (y0 == strip.top && y1 == strip.bottom && x0 <= strip.right && x1 >= strip.left &&
        (!clearNew || (x0 >= strip.left && x1 <= strip.right))) {
      strip.left = std::min(strip.left, x0);
      strip.right = std::max(strip.right, x1);
      return;
    }
    // Inside the strip: settled already.
    if (y0 >= strip.top && y1 <= strip.bottom && x0 >= strip.left && x1 <= strip.right) return;
    joinStrip(back);
  }
  if (!clearNew) {
    strip = KitOwedStrip{true, y0, y1, x0, x1};
    return;
  }
  settleRows(back, x0, y0, x1, y1, clearNew);
}

}  // namespace

void kitOweBackBufferClear(KitPixels& back) {
  OwedRows& rows = owedRows();
  kitOwedStrip.on = false;
  rows.left.assign(static_cast<size_t>(back.height), 0);
  rows.right.assign(static_cast<size_t>(back.height), 0);
  rows.width = back.width;
  kitBackBufferOwesClear = true;
}

void kitSettleBackBuffer(KitPixels& back) {
  if (!kitBackBufferOwesClear) return;
  OwedRows& rows = owedRows();
  if (rows.width == back.width && rows.left.size() == static_cast<size_t>(back.height)) joinStrip(back);
  kitOwedStrip.on = false;
  kitBackBufferOwesClear = false;
  // Owed from a back buffer of another size: the new one came black.
  if (rows.width != back.width || rows.left.size() != static_cast<size_t>(back.height)) return;
  for (int y = 0; y < back.height; ++y) {
    uint32_t* row = back.data.data() + static_cast<int64_t>(y) * back.width;
    const int left = rows.left[static_cast<size_t>(y)], right = rows.right[static_cast<size_t>(y)];
    if (left == right) {
      clearSpan(row, 0, back.width);
    } else {
      clearSpan(row, 0, left);
      clearSpan(row, right, back.width);
    }
  }
}

void kitCoverOwedRectAgain(KitPixels& back, int x0, int y0, int x1, int y1) { settle(back, x0, y0, x1, y1, false); }
void kitSettleOwedRect(KitPixels& back, int x0, int y0, int x1, int y1) { settle(back, x0, y0, x1, y1, true); }

void kitForgetOwedClear() { kitBackBufferOwesClear = false; }
