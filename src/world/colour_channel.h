#pragma once
// Colours arrive packed as 0xXXRRGGBB in a game integer.

#include <cstdint>

// The 8-bit channel at bit `shift` (16 red, 8 green, 0 blue).
inline int64_t colourChannel(int32_t packed, int shift) { return (static_cast<uint32_t>(packed) >> shift) & 0xFFu; }
