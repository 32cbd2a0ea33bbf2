#pragma once
// The string operation (command 122).

#include <cstddef>

#include "core/text_helpers.h"  // kMaxTextBytes, the longest text it makes

struct EventInterpreter;

// False only while another text entry is open for a typed source (the
// command runs again next frame); true otherwise.
bool cmdString(EventInterpreter& interpreter);

// The report of a text past kMaxTextBytes, which ends the running script.
void endScriptForLongText(EventInterpreter& interpreter);
