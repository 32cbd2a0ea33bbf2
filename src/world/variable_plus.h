#pragma once
// What the variable operation plus reads, by category: a character's
// fields, a map position, and other information of the running game.

#include <cstdint>

struct EventInterpreter;

// -1 when the character does not exist.
int32_t readCharacterPlus(const EventInterpreter& interpreter, int32_t who, int32_t field);
// x, y in tiles, or in half tiles when `halfTiles`.
int32_t readMapPositionPlus(int32_t code, int32_t x, int32_t y, bool halfTiles);
int32_t readOtherInformationPlus(const EventInterpreter& interpreter, int32_t item);
