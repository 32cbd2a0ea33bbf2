#pragma once
// STAND-IN until the interpreter's command loop exists: the main
// interpreter and the entry points the title/reset pass and the frame body
// call. Setting up and resetting work as they will; running a script does
// nothing yet, so an idle interpreter stays idle. The interpreter work
// replaces this file and its .cpp.

#include "interpreter/event_interpreter.h"

// The interpreter of the map's events and auto-start common events. The
// title/reset pass renews it together with the system state; it lives here
// because the game state, below the interpreter, cannot hold one.
extern EventInterpreter mainInterpreter;

// Sets an interpreter up; isMain 1 also collects the auto-start common
// events (stand-in: it only resets).
void setUpInterpreter(EventInterpreter& interpreter, int isMain);
// Runs one interpreter for this frame.
void runInterpreter(EventInterpreter& interpreter);
// The speed-up pass over the common events.
void precompileCommonEvents();
// Draws the interpreter's open string-input box, if any.
void drawTextInputBox(EventInterpreter& interpreter);
