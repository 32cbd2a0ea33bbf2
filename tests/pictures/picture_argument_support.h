#pragma once
// Argument values the picture tests write by name: the keep forms of a
// move's arguments, colours packed as the commands take them, the neutral
// colour tone, and the extremes a hostile script or record can carry in a
// 32-bit argument.

#include <cstdint>
#include <limits>

inline constexpr int32_t kKeep = -1000000;
inline constexpr int32_t kKeepColor = 0x1000000;

// Red, green and blue packed into one argument.
constexpr int32_t packed(int32_t red, int32_t green, int32_t blue) { return red << 16 | green << 8 | blue; }
inline constexpr int32_t kNeutral = 100 * 65536 + 100 * 256 + 100;

inline constexpr int32_t kInt32Max = std::numeric_limits<int32_t>::max();
inline constexpr int32_t kInt32Min = std::numeric_limits<int32_t>::min();
