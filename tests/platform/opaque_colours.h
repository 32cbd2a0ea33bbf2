#pragma once
// Opaque colours in the graphs' pixel format (alpha in the top byte), as the
// drawing tests fill and expect them.

#include <cstdint>

inline constexpr uint32_t kOpaqueRed = 0xFFFF0000u;
inline constexpr uint32_t kOpaqueGreen = 0xFF00FF00u;
inline constexpr uint32_t kOpaqueBlue = 0xFF0000FFu;
inline constexpr uint32_t kOpaqueBlack = 0xFF000000u;
