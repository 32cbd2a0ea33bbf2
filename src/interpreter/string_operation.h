#pragma once
// The string operation (command 122).

struct EventInterpreter;

// False only while another text entry is open for a typed source (the
// command runs again next frame); true otherwise.
bool cmdString(EventInterpreter& interpreter);
