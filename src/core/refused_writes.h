#pragma once
// A write a command makes that is refused for its size stores nothing and
// notes the refusal here. The interpreter clears the word before each
// command and, when the command leaves it set, reports the refusal and
// ends the script. One word for every kind, so that a command's usual
// path clears and tests it once.

#include <cstdint>

enum RefusedWrite : uint8_t {
  // The texts held in variables would have passed their bound.
  kHeldTextsRefused = 0x1,
  // A database text would have passed kMaxTextBytes, the longest text a
  // command makes.
  kDatabaseTextTooLong = 0x2,
};
inline uint8_t refusedWrites = 0;
