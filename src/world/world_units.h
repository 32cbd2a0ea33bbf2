#pragma once
// Units and safe arithmetic of the map world. Positions are half tiles
// (a map of W x H tiles has columns 0 .. 2W - 1), drawn positions quarter
// pixels. Game values wrap at 32 bits, and scripts or saves may hand in any
// coordinate, so every wrap is one modulo and every sum is taken in 64 bits.

#include <cstdint>

// v brought into 0 .. span - 1; v itself when the span is empty.
inline int64_t wrapInto(int64_t v, int64_t span) {
  if (span <= 0) return v;
  if (v >= 0 && v < span) return v;  // the common case, without a division
  const int64_t r = v % span;
  return r < 0 ? r + span : r;
}

// v's remainder by span, truncated toward zero as the game's arithmetic
// has it; v itself when there is no span.
inline int64_t truncatedRemainder(int64_t v, int64_t span) { return span <= 0 ? v : v % span; }

// The low 32 bits of a wider result, as the game's integers wrap.
inline int32_t wrap32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

// A wider result held to the 32-bit range, where a wrap would jump (drawn
// coordinates and sizes, cell numbers).
inline int32_t clampTo32(int64_t v) {
  return static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
}

// A count of this or more shakes forever, swapping between an even and an
// odd value every half swing.
inline constexpr int32_t kEndlessShake = 100000;

inline int64_t absolute(int64_t v) { return v < 0 ? -v : v; }

// Signed remainder parity: 0 even, 1 odd, -1 for a negative odd value.
inline int32_t parityOf(int64_t v) { return static_cast<int32_t>(v % 2); }

// Quarter-pixel difference divided by 4, rounded toward plus infinity.
inline int64_t quarterToPixelsUp(int64_t v) { return v >= 0 ? (v + 3) / 4 : -((-v) / 4); }
