#pragma once
// The key-input wait of command 123: one look at the device the command
// asks for. While the interpreter waits (`waitKey`), the run loop calls it
// every frame until it finds an input, stores it and ends the wait; a
// command that does not wait calls it once and stores whatever it finds,
// 0 included.

struct EventInterpreter;

void waitKeyInput(EventInterpreter& interpreter);

// The angle of a stick in tenths of a degree (0 right, 900 down, 1800
// left, 2700 up); 0 at rest.
int stickAngle(int x, int y);
