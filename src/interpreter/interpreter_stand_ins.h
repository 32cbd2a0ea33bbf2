#pragma once
// STAND-IN until the speed-up pass, the key-input wait and the
// string-input box are built: the entry points the run loop, the
// title/reset pass and the frame body call. The work that builds each one
// replaces it here.

#include "interpreter/event_interpreter.h"

// The speed-up pass over the common events (stand-in: nothing; every list
// runs in its general form).
void precompileCommonEvents();
// Looks for the awaited key of a key-input wait (stand-in: nothing).
void waitKeyInput(EventInterpreter& interpreter);
// Draws the interpreter's open string-input box, if any.
void drawTextInputBox(EventInterpreter& interpreter);
