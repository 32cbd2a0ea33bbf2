#pragma once
// The one random generator of game logic: the minimal standard generator
// (multiplier 16807, modulus 2147483647). Its state is saved with the
// variables, so a loaded game continues the same sequence.

#include <cstdint>

// mode 0: advance and return the new state (1 to 2,000,000,000);
// mode 2: set the state to `value` and return it;
// any other mode: return the state unchanged.
// A result of 0 re-seeds the state from the tick count and returns that.
uint32_t nextRandom(int mode, uint32_t value = 0);
