#pragma once
// The game-wide state that a save file keeps. For now it holds what input
// polling reads; the record grows with the rest of the game state.

#include <cstdint>

#include "app/key_config.h"

struct SystemState {
  int32_t keyRepeatDelay = 16;    // ticks of 1/60 s before a held key repeats
  int32_t keyRepeatInterval = 5;  // ticks of 1/60 s between repeats
  KeyConfig keyConfig;            // keyboard and pad slots of decide, cancel and sub
  uint8_t mouseCursorVisible = 1; // cursor shown over the game screen
  uint8_t usePadHat = 1;
  uint8_t usePadStick = 1;
};

extern SystemState systemState;
