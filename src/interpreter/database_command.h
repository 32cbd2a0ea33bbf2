#pragma once
// The database operation (command 250): one value between a database cell
// and a game variable, names and counts of types, entries and fields, and
// resets of Changeable Database entries and types.

#include <cstdint>

struct EventInterpreter;

// The general form of 250; the bound forms fall back to it. Always true.
bool cmdDatabase(EventInterpreter& interpreter);

// The number operators 0-7 of the database commands in 32-bit wrap-around;
// false (nothing stored) for 8-15. A zero divisor counts as 1.
bool applyDatabaseOperator(int32_t op, int32_t old, int32_t value, int32_t& result);
