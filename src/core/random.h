#pragma once
// The one random generator of game logic: the minimal standard generator
// (multiplier 16807, modulus 2147483647). Its state is saved with the
// variables, so a loaded game continues the same sequence.

#include <cstdint>

// mode 0: advance and return the new state (1 to 2,000,000,000);
// mode 2: set the state to `value` and return it;
// any other mode: return the state unchanged.
// The state is seeded from the system's tick count at the first use, and a
// result of 0 re-seeds it from the tick count and returns that.
uint32_t nextRandom(int mode, uint32_t value = 0);

// The next use seeds the state afresh, as at program start (a new run in
// the same process).
void forgetRandomSeed();
