#pragma once
// Which script the main interpreter starts when it is idle: the reserved
// common event, then a map event with a start request, then the first
// auto-start common event whose condition holds.

#include <cstdint>

#include "data/common_events.h"

struct EventInterpreter;

// The start condition of common event `index`: the value at its condition
// location (its own relative self variables name those of `index`)
// compared with its condition value by the operator in the high four bits
// of its start byte.
bool commonEventConditionHolds(const CommonEvent& event, int32_t index);

// The main interpreter is idle at call depth 0. A reservation past the
// common events is dropped and starts nothing.
void startNextEvent(EventInterpreter& interpreter);
