#pragma once
// Where a show of the picture command takes its image name or text from:
// the command's own text, a string variable, or the text with its control
// codes expanded.

#include <cstdint>
#include <string>

struct EventInterpreter;
struct EventCommand;

// Sources 0 and 3: the command's text as stored. 1: the string variable
// whose code is element 12, escaped codes restored, each line feed turned
// into backslash and "n" (a name has one line). 4: the same without that
// turn. 2: the command's text expanded for the running script.
std::string pictureShowSource(const EventInterpreter& interpreter, const EventCommand& command, int32_t source);
