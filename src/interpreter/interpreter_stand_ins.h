#pragma once
// STAND-IN until the event start, the speed-up pass and the string-input
// box are built: the entry points the run loop, the
// title/reset pass and the frame body call. The work that builds each one
// replaces it here.

#include "interpreter/event_interpreter.h"

// The main interpreter is idle at call depth 0: starts the reserved common
// event, else the first auto-start common event whose condition holds.
// Stand-in: map events with a start request need the map world.
void startNextEvent(EventInterpreter& interpreter);
// The speed-up pass over the common events (stand-in: nothing; every list
// runs in its general form).
void precompileCommonEvents();
// Draws the interpreter's open string-input box, if any.
void drawTextInputBox(EventInterpreter& interpreter);
