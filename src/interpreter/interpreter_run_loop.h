#pragma once
// Runs one interpreter for this frame: the frame body calls it for the main
// interpreter and the parallel common events, the map for parallel map
// events, and every interpreter for its called child.

struct EventInterpreter;

void runInterpreter(EventInterpreter& interpreter);
