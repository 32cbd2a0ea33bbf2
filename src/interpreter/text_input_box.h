#pragma once
// The string-input box of a script that waits for typed text: drawn every
// frame over everything else, in the game's text colours.

struct EventInterpreter;

// Draws the open text entry of the innermost interpreter of `interpreter`'s
// call chain, if it has one; without one nothing is drawn and no drawing
// setting changes.
void drawTextInputBox(EventInterpreter& interpreter);
