#pragma once
// Counts read from a save are checked against the bytes still unread before
// anything is sized by them, so a damaged count can neither allocate without
// bound nor overflow: the product is formed in 64 bits from two values that
// each fit in 32.

#include <cstdint>

#include "state/save_buffer.h"

// True when `count` items of at least `minBytes` each can follow; otherwise
// the buffer's overrun is set, which marks the file damaged.
inline bool saveCountFits(int64_t count, int64_t minBytes) {
  if (count < 0 || count * minBytes > int64_t{saveBuffer.size} - saveBuffer.position) {
    saveBuffer.overrun = 1;
    return false;
  }
  return true;
}
