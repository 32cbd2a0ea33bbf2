#pragma once
// The extended command (code 10001): by the sub-code in argument 1,
// 14 restarts the program, 16 creates a folder, 17 saves a JPEG screenshot,
// 18 copies a file, 20 sets or resets the whole-chip images; any other
// sub-code does nothing. Text 0 is the operand; every file name in it names
// a file below the game folder, and nothing happens to a refused one.

struct EventInterpreter;

// Registers the command with the dispatcher; called once at start-up.
void installExtendedCommand();

bool cmdExtended(EventInterpreter& interpreter);
