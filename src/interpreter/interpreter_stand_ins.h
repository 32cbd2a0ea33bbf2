#pragma once
// STAND-IN until the speed-up pass and the key-input wait are built: the
// entry points the run loop and the title/reset pass call. The work that
// builds each one replaces it here.

#include "interpreter/event_interpreter.h"

// The speed-up pass over the common events (stand-in: nothing; every list
// runs in its general form).
void precompileCommonEvents();
// Looks for the awaited key of a key-input wait (stand-in: nothing).
void waitKeyInput(EventInterpreter& interpreter);
