#pragma once
// The database operation (command 250): one value between a database cell
// and a game variable, names and counts of types, entries and fields, and
// resets of Changeable Database entries and types.

#include <algorithm>
#include <cstdint>

struct EventInterpreter;

// The general form of 250; the bound forms fall back to it. Always true.
bool cmdDatabase(EventInterpreter& interpreter);

// The number operators 0-7 of the database commands in 32-bit wrap-around;
// false (nothing stored) for 8-15. A zero divisor counts as 1. Inline: the
// dispatcher runs the usual read itself. Forced: compilers left it out of
// line once the dispatcher's code grew.
[[gnu::always_inline]] inline bool applyDatabaseOperator(int32_t op, int32_t old, int32_t value, int32_t& result) {
  const auto a = static_cast<uint32_t>(old);
  const auto b = static_cast<uint32_t>(value);
  switch (op) {
    case 0: result = value; return true;
    case 1: result = static_cast<int32_t>(a + b); return true;
    case 2: result = static_cast<int32_t>(a - b); return true;
    case 3: result = static_cast<int32_t>(a * b); return true;
    case 4: {
      // The one quotient past 32 bits (the lowest number by -1) wraps to
      // itself.
      const int64_t divisor = value == 0 ? 1 : value;
      result = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(int64_t{old} / divisor)));
      return true;
    }
    case 5: {
      const int64_t divisor = value == 0 ? 1 : value;
      result = static_cast<int32_t>(int64_t{old} % divisor);
      return true;
    }
    case 6: result = std::max(old, value); return true;
    case 7: result = std::min(old, value); return true;
    default: return false;
  }
}
