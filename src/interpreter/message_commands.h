#pragma once
// The message and choice commands: they fill the requests of `screenState`
// that the message and choice windows take up, and put the script into
// its message wait until a window releases it.

struct EventCommand;
struct EventInterpreter;

// Command 101. False while another message or choice is still pending.
bool cmdMessage(EventInterpreter& interpreter);
// Fills the choice request from a choice command (at most ten rows; rows
// beyond the tenth are ignored). False when every row is empty: no window
// opens, the cancel result is stored at once and the script goes on.
bool setUpChoices(EventInterpreter& interpreter, const EventCommand& command);
