#pragma once
// The variable operation (command 121): destination, assignment operator,
// operand 1, calculation operator, operand 2, in integer or real numbers,
// over a range of destinations, or on string destinations.

#include <algorithm>
#include <cstdint>

#include "core/random.h"
#include "interpreter/command_arguments.h"
#include "interpreter/interpreter_services.h"
#include "state/variable_store.h"

struct EventInterpreter;

bool cmdVariable(EventInterpreter& interpreter);

// A destination of exactly this code is the Changeable Database cell the
// command's type, data and field arguments name.
inline constexpr int32_t kDatabaseDestination = 1'100'000'000;

// Tenths of a degree, 0 to 3599, of the vector (x, y).
int32_t angleOfVector(int32_t x, int32_t y);
// 1000 × the sine or cosine of tenths of a degree, truncated.
int32_t sineOf(double tenths);
int32_t cosineOf(double tenths);

namespace variableArithmetic {
inline constexpr int64_t kValueLimit = 2'000'000'000;
inline int32_t limited(int64_t value) { return static_cast<int32_t>(std::clamp(value, -kValueLimit, kValueLimit)); }
inline int32_t wrapped(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value))); }
// Division and remainder as by 1 for a divisor 0, in 32 bits (far cheaper
// than 64), without the one quotient that traps: the lowest value by -1
// wraps to itself.
inline int32_t quotient(int32_t a, int32_t b) {
  if (b == 0) return a;
  if (b == -1) return static_cast<int32_t>(0u - static_cast<uint32_t>(a));
  return a / b;
}
inline int32_t remainder(int32_t a, int32_t b) { return b == 0 || b == -1 ? 0 : a % b; }
}  // namespace variableArithmetic

// A random number from the lower to the higher of a and b. Out of line, so
// that the usual operators below stay small enough to inline.
int32_t randomBetween(int32_t a, int32_t b);

// The calculation and assignment operators of the integer mode, inline for
// the command's usual path. Results of + - × are limited to
// ±2,000,000,000; division and remainder by 0 act as by 1 and never trap.
// Forced inline: left out of line, the call cost as much as the work.
[[gnu::always_inline]] inline int32_t calculateInteger(int32_t op, int32_t a, int32_t b) {
  switch (op) {
    case 0: return variableArithmetic::limited(int64_t{a} + b);
    case 1: return variableArithmetic::limited(int64_t{a} - b);
    case 2: return variableArithmetic::limited(int64_t{a} * b);
    case 3: return variableArithmetic::quotient(a, b);
    case 4: return variableArithmetic::remainder(a, b);
    case 5: return a & b;
    case 6: return randomBetween(a, b);
    default: return 0;
  }
}

// The result before the ±999,999 limit and the store, in 64 bits: the
// absolute value of the lowest value, 2,147,483,648, is limited as itself,
// not after it wrapped round to negative. `hasResult` false: operators
// 12-15 store nothing.
inline int64_t assignInteger(int32_t op, int32_t old, int32_t r, int32_t a, int32_t b, bool& hasResult) {
  hasResult = true;
  switch (op) {
    case 0: return r;
    case 1: return variableArithmetic::limited(int64_t{old} + r);
    case 2: return variableArithmetic::limited(int64_t{old} - r);
    case 3: return variableArithmetic::limited(int64_t{old} * r);
    case 4: return variableArithmetic::quotient(old, r);
    case 5: return variableArithmetic::remainder(old, r);
    case 6: return std::max(old, r);
    case 7: return std::min(old, r);
    case 8: return r < 0 ? -int64_t{r} : int64_t{r};
    case 9: return angleOfVector(a, b);
    case 10: return sineOf(r);
    case 11: return cosineOf(r);
    default: hasResult = false; return old;
  }
}

// Option bits of the variable operation: the result limited to ±999,999,
// and the assignment and calculation operators. A command with no other
// option set, on integer variables and literals, is the usual one.
inline constexpr uint32_t kLimitSmall = 0x1;
inline constexpr uint32_t kPlainVariableOptions = kLimitSmall | 0xFF00;

// The value an integer result stores: limited to ±999,999 when option
// bit 0 asks, else wrapped to 32 bits as all game arithmetic is.
inline int32_t storedInteger(int64_t result, uint32_t options) {
  constexpr int64_t kSmallLimit = 999'999;
  if (options & kLimitSmall) result = std::clamp(result, -kSmallLimit, kSmallLimit);
  return variableArithmetic::wrapped(result);
}

// The usual command once its cells are found: exactly what the general
// steps do for it.
inline void applyPlainInteger(int32_t& destination, int32_t a, int32_t b, uint32_t options) {
  requestPageRefresh();
  bool hasResult = true;
  const int64_t result =
      assignInteger(static_cast<int32_t>((options >> 8) & 0x0F), destination,
                    calculateInteger(static_cast<int32_t>((options >> 12) & 0x0F), a, b), a, b, hasResult);
  clearMapOverride();
  if (!hasResult) return;
  destination = storedInteger(result, options);
}

// --- The bound forms of the speed-up pass: 32-bit wrap-around instead of
// the limits, no options, no reports, no watch log, no page refresh.
// Operator 9 rounds the other way round the circle (2699 where the general
// steps give 2700). Both differences are kept on purpose: scripts written
// for the fast forms may rely on them.

int32_t boundAngle(int32_t x, int32_t y);

// Forced inline, as calculateInteger, with applyBoundVariable below: the
// dispatcher's bound step expands them into its code, and compilers left
// them out of line once that code grew, a call on every bound step.
[[gnu::always_inline]] inline int32_t wrappedCalculation(int32_t op, int32_t a, int32_t b) {
  using variableArithmetic::wrapped;
  switch (op) {
    case 0: return wrapped(int64_t{a} + b);
    case 1: return wrapped(int64_t{a} - b);
    case 2: return wrapped(int64_t{a} * b);
    case 3: return variableArithmetic::quotient(a, b);
    case 4: return variableArithmetic::remainder(a, b);
    case 5: return a & b;
    case 6: return calculateInteger(6, a, b);
    default: return 0;
  }
}

[[gnu::always_inline]] inline void wrappedAssignment(int32_t op, int32_t& d, int32_t r, int32_t x, int32_t y) {
  using variableArithmetic::wrapped;
  switch (op) {
    case 0: d = r; break;
    case 1: d = wrapped(int64_t{d} + r); break;
    case 2: d = wrapped(int64_t{d} - r); break;
    case 3: d = wrapped(int64_t{d} * r); break;
    case 4: d = variableArithmetic::quotient(d, r); break;
    case 5: d = variableArithmetic::remainder(d, r); break;
    case 6: d = std::max(d, r); break;
    case 7: d = std::min(d, r); break;
    case 8: d = wrapped(r < 0 ? -int64_t{r} : r); break;
    case 9: d = boundAngle(x, y); break;
    case 10: d = sineOf(r); break;
    case 11: d = cosineOf(r); break;
    default: break;
  }
}

// Form 1: the calculation, then the assignment; form 2: the assignment of
// operand a alone.
[[gnu::always_inline]] inline void applyBoundVariable(int32_t form, int32_t assignment, int32_t calculation, int32_t& d, int32_t a,
                               int32_t b) {
  if (form == 1) {
    wrappedAssignment(assignment, d, wrappedCalculation(calculation, a, b), a, b);
  } else {
    wrappedAssignment(assignment, d, a, a, 0);
  }
}

// The codes 210000 + 10 × assignment + calculation.
inline constexpr int32_t kFirstVariableForm = 210000;
inline void applyVariableForm(int32_t form, int32_t& d, int32_t a, int32_t b) {
  using variableArithmetic::wrapped;
  switch (form) {
    case 0: d = wrapped(int64_t{a} + b); break;
    case 1: d = wrapped(int64_t{a} - b); break;
    case 2: d = wrapped(int64_t{a} * b); break;
    case 10: d = wrapped(int64_t{d} + a + b); break;
    case 11: d = wrapped(int64_t{d} + (int64_t{a} - b)); break;
    case 12: d = wrapped(int64_t{d} + wrapped(int64_t{a} * b)); break;
    case 20: d = wrapped(int64_t{d} - wrapped(int64_t{a} + b)); break;
    case 21: d = wrapped(int64_t{d} - wrapped(int64_t{a} - b)); break;
    case 22: d = wrapped(int64_t{d} - wrapped(int64_t{a} * b)); break;
    case 30: d = wrapped(int64_t{d} * wrapped(int64_t{a} + b)); break;
    case 31: d = wrapped(int64_t{d} * wrapped(int64_t{a} - b)); break;
    case 32: d = wrapped(int64_t{wrapped(int64_t{d} * a)} * b); break;
    case 40:
    case 41: {
      const int32_t divisor = form == 40 ? wrapped(int64_t{a} + b) : wrapped(int64_t{a} - b);
      d = variableArithmetic::quotient(d, divisor);
      break;
    }
    default: break;
  }
}
