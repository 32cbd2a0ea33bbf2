#pragma once
// Conversions of wide results to the 32-bit numbers that games store.

#include <algorithm>
#include <climits>
#include <cstdint>

inline int32_t saturateToInt32(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// NaN gives INT_MIN.
inline int saturateDoubleToInt(double value) {
  if (!(value > INT_MIN)) return INT_MIN;
  if (value >= INT_MAX) return INT_MAX;
  return static_cast<int>(value);
}

// percent % of value, wrapped to 32 bits as the games' own arithmetic is.
inline int32_t wrappingPercentOf(int32_t value, int32_t percent) {
  return static_cast<int32_t>(static_cast<uint32_t>(int64_t{value} * percent / 100));
}
