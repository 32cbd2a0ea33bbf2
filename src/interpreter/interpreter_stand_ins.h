#pragma once
// STAND-IN until the key-input wait is built: the entry point the run loop
// calls. The work that builds it replaces it here.

#include "interpreter/event_interpreter.h"

// Looks for the awaited key of a key-input wait (stand-in: nothing).
void waitKeyInput(EventInterpreter& interpreter);
