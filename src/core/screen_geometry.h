#pragma once
// The screen geometry that start-up derives from "Game.dat" and every
// frame reads: the game's screen in window pixels, its scale, the tile size
// and the number of 1/60 s ticks one game frame lasts.

#include <cstdint>

extern int32_t screenWidth;
extern int32_t screenHeight;
extern int32_t screenScale;
extern int32_t tileSize;
extern int32_t frameUnit;
