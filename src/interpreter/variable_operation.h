#pragma once
// The variable operation (command 121): destination, assignment operator,
// operand 1, calculation operator, operand 2, in integer or real numbers,
// over a range of destinations, or on string destinations.

#include <algorithm>
#include <cstdint>

#include "core/random.h"

struct EventInterpreter;

bool cmdVariable(EventInterpreter& interpreter);

// Tenths of a degree, 0 to 3599, of the vector (x, y).
int32_t angleOfVector(int32_t x, int32_t y);
// 1000 × the sine or cosine of tenths of a degree, truncated.
int32_t sineOf(double tenths);
int32_t cosineOf(double tenths);

namespace variableArithmetic {
inline constexpr int64_t kValueLimit = 2'000'000'000;
inline int32_t limited(int64_t value) { return static_cast<int32_t>(std::clamp(value, -kValueLimit, kValueLimit)); }
inline int32_t wrapped(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value))); }
}  // namespace variableArithmetic

// The calculation and assignment operators of the integer mode, inline for
// the command's usual path. Results of + - × are limited to
// ±2,000,000,000; division and remainder by 0 act as by 1 and never trap.
inline int32_t calculateInteger(int32_t op, int32_t a, int32_t b) {
  switch (op) {
    case 0: return variableArithmetic::limited(int64_t{a} + b);
    case 1: return variableArithmetic::limited(int64_t{a} - b);
    case 2: return variableArithmetic::limited(int64_t{a} * b);
    case 3: return variableArithmetic::wrapped(int64_t{a} / (b == 0 ? 1 : int64_t{b}));
    case 4: return variableArithmetic::wrapped(int64_t{a} % (b == 0 ? 1 : int64_t{b}));
    case 5: return a & b;
    case 6: {
      const int64_t low = std::min(a, b);
      const auto span = static_cast<uint64_t>(std::max(a, b) - low) + 1;
      return static_cast<int32_t>(low + static_cast<int64_t>(nextRandom(0) % span));
    }
    default: return 0;
  }
}

// `hasResult` false: operators 12-15 store nothing.
inline int32_t assignInteger(int32_t op, int32_t old, int32_t r, int32_t a, int32_t b, bool& hasResult) {
  hasResult = true;
  switch (op) {
    case 0: return r;
    case 1: return variableArithmetic::limited(int64_t{old} + r);
    case 2: return variableArithmetic::limited(int64_t{old} - r);
    case 3: return variableArithmetic::limited(int64_t{old} * r);
    case 4: return variableArithmetic::wrapped(int64_t{old} / (r == 0 ? 1 : int64_t{r}));
    case 5: return variableArithmetic::wrapped(int64_t{old} % (r == 0 ? 1 : int64_t{r}));
    case 6: return std::max(old, r);
    case 7: return std::min(old, r);
    case 8: return variableArithmetic::wrapped(r < 0 ? -int64_t{r} : r);
    case 9: return angleOfVector(a, b);
    case 10: return sineOf(r);
    case 11: return cosineOf(r);
    default: hasResult = false; return old;
  }
}

