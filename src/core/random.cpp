#include "core/random.h"

#include "platform/clock.h"

namespace {

uint32_t state = 0;
bool seeded = false;

// The system's tick count, not the pacing clock: that one starts with the
// program, so every launch would draw the same numbers.
uint32_t tickCount() { return kitGetTickCount(); }

uint32_t reseed() {
  state = tickCount();
  // A tick count of 0 would leave the generator stuck at 0.
  if (state == 0) state = 1;
  return state;
}

uint32_t step(uint32_t s) { return static_cast<uint32_t>((static_cast<uint64_t>(s) * 16807u) % 2147483647u); }

}  // namespace

uint32_t nextRandom(int mode, uint32_t value) {
  if (!seeded) {
    seeded = true;
    reseed();
  }
  if (mode == 0) {
    state = step(state);
    while (state > 2'000'000'000u) state = step(state);
  } else if (mode == 2) {
    state = value;
  }
  if (state == 0) return reseed();
  return state;
}

void forgetRandomSeed() { seeded = false; }
