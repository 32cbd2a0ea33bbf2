#pragma once
// STAND-IN until the speed-up pass is built: the entry point the title/reset
// pass calls. The work that builds it replaces it here.

#include "interpreter/event_interpreter.h"

// The speed-up pass over the common events (stand-in: nothing; every list
// runs in its general form).
void precompileCommonEvents();
