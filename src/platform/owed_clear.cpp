#include "platform/owed_clear.h"

#include <algorithm>
#include <vector>

bool kitBackBufferOwesClear = false;

namespace {

// Per row, the settled run [left, right); left == right when none.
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
// run's growth is owed: the new columns themselves only when drawnOver
// (an opaque draw writes them anyway).
void settle(KitPixels& back, int x0, int y0, int x1, int y1, bool clearNew) {
  OwedRows& rows = owedRows();
  const int keepFrom = clearNew ? x1 : x0, keepTo = x1;
  for (int y = y0; y < y1; ++y) {
    uint32_t* row = back.data.data() + static_cast<int64_t>(y) * back.width;
    int& left = rows.left[static_cast<size_t>(y)];
    int& right = rows.right[static_cast<size_t>(y)];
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

}  // namespace

void kitOweBackBufferClear(KitPixels& back) {
  OwedRows& rows = owedRows();
  rows.left.assign(static_cast<size_t>(back.height), 0);
  rows.right.assign(static_cast<size_t>(back.height), 0);
  rows.width = back.width;
  kitBackBufferOwesClear = true;
}

void kitSettleBackBuffer(KitPixels& back) {
  if (!kitBackBufferOwesClear) return;
  kitBackBufferOwesClear = false;
  OwedRows& rows = owedRows();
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

void kitCoverOwedRect(KitPixels& back, int x0, int y0, int x1, int y1) { settle(back, x0, y0, x1, y1, false); }
void kitSettleOwedRect(KitPixels& back, int x0, int y0, int x1, int y1) { settle(back, x0, y0, x1, y1, true); }

void kitForgetOwedClear() { kitBackBufferOwesClear = false; }
