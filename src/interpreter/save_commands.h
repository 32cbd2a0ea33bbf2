#pragma once
// The commands that reach save files: save or load the game, and read or
// write one value inside a save without loading it. The file format, the
// snapshot cache and the load itself belong to the game state; these choose
// the file, refuse unsafe paths and loads, and set what a load asks of the
// interpreters. Each returns true: none of them waits.

struct EventInterpreter;

// Mode 0 saves, 1 loads and goes on from the save, 2 loads to replay the
// save's recorded input from the title.
bool cmdSave(EventInterpreter& interpreter);
bool cmdReadSaveVariable(EventInterpreter& interpreter);
bool cmdWriteSaveVariable(EventInterpreter& interpreter);

