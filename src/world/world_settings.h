#pragma once
// The game's settings that shape movement and animation, read from
// "Game.dat", and the speed and animation tables indexed by a character's
// speed values (clamped to the tables; the stored value stays as it is).

#include <cstdint>

int32_t patternCount();             // 3 or 5 cells per walking cycle
bool eightDirectionGraphicsSetting();
int32_t movementDirections();       // 8 or 4
int32_t halfStepSetting();          // 1: whole-tile steps
bool twoRowSetting();
bool loopAnimationSetting();
int32_t worldDataVersion();
// Quarter pixels per tick slid at speed 0-6.
int32_t heroSlideSpeed(int32_t moveSpeed);
int32_t eventSlideSpeed(int32_t moveSpeed);
// Ticks between pattern changes at animation speed 0-6; the first use in
// the process scales the table for five-pattern games.
double animationInterval(int32_t animSpeed);
// The table back to its unscaled state, as at process start (tests).
void resetAnimationIntervals();
