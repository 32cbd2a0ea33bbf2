#pragma once
// The Windows C run time's seeded generator (srand/rand). The scrambling of
// data and save files depends on its exact sequence, which glibc's rand does
// not reproduce.

#include <cstdint>

struct CrtRandom {
  uint32_t state = 1;

  void seed(uint32_t value) { state = value; }
  // 0 to 32767: bits 16 to 30 of the new state.
  int next() {
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFF);
  }
};
