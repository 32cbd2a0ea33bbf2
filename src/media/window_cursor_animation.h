#pragma once
// The cursor animation both windows share: frames stacked from top to
// bottom in the skin image, each shown for five updates. The skins are
// named by System Database type 10.

#include <algorithm>
#include <cstdint>

inline constexpr int kWindowImageType = 10;
inline constexpr int32_t kTicksPerCursorFrame = 5;

inline int32_t nextCursorTick(int32_t tick, int32_t frames) {
  return static_cast<int32_t>((int64_t{tick} + 1) % (int64_t{kTicksPerCursorFrame} * std::max(1, frames)));
}

// The frame a tick shows, always one of the image's frames.
inline int32_t cursorFrameOf(int32_t tick, int32_t frames) {
  return std::clamp(tick / kTicksPerCursorFrame, 0, std::max(1, frames) - 1);
}
