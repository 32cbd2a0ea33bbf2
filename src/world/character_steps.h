#pragma once
// The free-cell test of the position queries.

#include <cstdint>

// False when a map event with a graphic that does not pass through covers
// the half-tile cell (x, y).
bool isFreeOfEvents(int32_t cellX, int32_t cellY);

// Makes the step test scan every map event instead of the event file, for
// checks that compare the two.
extern bool stepTestScansAllEvents;
