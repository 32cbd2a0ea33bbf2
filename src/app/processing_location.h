#pragma once
// Where a problem in game data or an event command arose, as error messages
// show it: the running map event or common event, its line, and the chain
// of events that called it.

#include <string>

struct EventInterpreter;

// The location of the command being run now (UTF-8), translated.
std::string formatProcessingLocation();

// The call chain through `interpreter` (UTF-8): one item per interpreter,
// "Ev<id> Common<id> line<n>". `upward` lists it and its callers up to the
// top-level one, joined by " <- " and CR LF; otherwise the whole chain from
// the top-level interpreter down through the called children, joined by
// " -> " and CR LF. A null interpreter gives the empty text.
std::string formatEventCallChain(const EventInterpreter* interpreter, bool upward);
