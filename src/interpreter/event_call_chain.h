#pragma once
// How error messages name the running script and the chain of events that
// called it.

#include <string>

struct EventInterpreter;

// The call chain through `interpreter` (UTF-8): one item per interpreter,
// "Ev<id> Common<id> line<n>". `upward` lists it and its callers up to the
// top-level one, joined by " <- " and CR LF; otherwise the whole chain from
// the top-level interpreter down through the called children, joined by
// " -> " and CR LF. A null interpreter gives the empty text.
std::string formatEventCallChain(const EventInterpreter* interpreter, bool upward);

// The processing location of the screen state's running interpreter with
// its callers on one line; false while none runs.
bool formatRunningLocation(std::string& text);
