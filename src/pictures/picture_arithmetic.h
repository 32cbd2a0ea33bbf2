#pragma once
// Arithmetic on picture values that come from scripts and save files, so
// that no value a game can store makes a draw overflow, divide by zero or
// convert an out-of-range float: products go through 64 bits, totals of
// transitions count as at least 1, and results wrap or clamp into 32 bits.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

// The low 32 bits, as the game's integers wrap.
inline int32_t wrapToInt32(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); }

// Coordinates are held within +-2^52, far beyond any screen, so sums of a
// few of them never leave 64 bits.
inline constexpr int64_t kCoordinateLimit = int64_t{1} << 52;

// Toward zero, held within +-kCoordinateLimit; NaN gives 0.
inline int64_t truncToInt64(double value) {
  if (std::isnan(value)) return 0;
  constexpr double kLimit = static_cast<double>(kCoordinateLimit);
  return static_cast<int64_t>(std::clamp(value, -kLimit, kLimit));
}

// value x numerator / denominator, truncating, with the product in 128
// bits; the result is held within +-kCoordinateLimit. The denominator must
// not be 0.
inline int64_t scaledBy(int64_t value, int64_t numerator, int64_t denominator) {
  const __int128 result = static_cast<__int128>(value) * numerator / denominator;
  return static_cast<int64_t>(std::clamp<__int128>(result, -kCoordinateLimit, kCoordinateLimit));
}

// Toward zero, clamped into the 32-bit range; NaN gives 0.
inline int32_t truncToInt32(double value) {
  if (std::isnan(value)) return 0;
  return static_cast<int32_t>(std::clamp(value, double{std::numeric_limits<int32_t>::min()},
                                         double{std::numeric_limits<int32_t>::max()}));
}

inline int32_t clampToInt32(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// A full period from a half period, held to the largest number rather than
// wrapping to a timer that never runs.
inline int32_t twiceClamped(int32_t value) { return clampToInt32(int64_t{value} * 2); }

// An effect transition in effect: target - ((target - start) x remaining) /
// max(total, 1), truncating; the target once nothing remains. Saved games
// can hold a total of 0 with frames remaining, which jumps as if it lasted
// one frame, or a negative count, which is over.
inline int64_t transitionInEffect(int32_t target, int32_t start, int32_t remaining, int32_t total) {
  return target - scaledBy(int64_t{target} - start, std::max(remaining, 0), std::max<int64_t>(total, 1));
}
