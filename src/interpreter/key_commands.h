#pragma once
// The key commands: key input (123) reads a device into a variable, at once
// or by waiting; key state (125) presses virtual buttons, keys and the
// mouse for exactly the next input poll; key enable (126) switches buttons,
// keys, the mouse and the pad on and off.

struct EventInterpreter;

bool cmdKeyInput(EventInterpreter& interpreter);
bool cmdKeyState(EventInterpreter& interpreter);
bool cmdKeyEnable(EventInterpreter& interpreter);
