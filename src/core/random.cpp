#include "core/random.h"

#include "platform/clock.h"

namespace {

uint32_t generatorState = 0;
bool seeded = false;

// The system's tick count, not the pacing clock: that one starts with the
// program, so every launch would draw the same numbers.
uint32_t tickCount() { return kitGetTickCount(); }

uint32_t reseed() {
  generatorState = tickCount();
  // A tick count of 0 would leave the generator stuck at 0.
  if (generatorState == 0) generatorState = 1;
  return generatorState;
}

uint32_t step(uint32_t s) { return static_cast<uint32_t>((static_cast<uint64_t>(s) * 16807u) % 2147483647u); }

}  // namespace

uint32_t nextRandom(int mode, uint32_t value) {
  if (!seeded) {
    seeded = true;
    reseed();
  }
  if (mode == 0) {
    generatorState = step(generatorState);
    while (generatorState > 2'000'000'000u) generatorState = step(generatorState);
  } else if (mode == 2) {
    generatorState = value;
  }
  if (generatorState == 0) return reseed();
  return generatorState;
}

void forgetRandomSeed() { seeded = false; }
