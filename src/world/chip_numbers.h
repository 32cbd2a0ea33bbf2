#pragma once
// Chip numbers as commands write them, turned into the internal chip
// numbers of the map layers: 0-31 the autotiles, 32 and above the ordinary
// chips of the tileset (internal number - 32 is their index).

#include <cstdint>

struct EventInterpreter;

// A number written literally in a command. Numbers without a chip (-10 to
// -1 and below -34) are reported and give 0.
int32_t convertChipNumber(int32_t n);
// A number read from a variable: used as it is in UTF-8 games of data
// version 230 or later, otherwise 16 and above move up by 16.
int32_t chipNumberFromVariable(int32_t value);
// The internal chip number of a command argument, by whichever rule fits.
int32_t resolveChipArgument(const EventInterpreter& interpreter, int32_t argument);
