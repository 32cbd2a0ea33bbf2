#pragma once
// The commands that change the whole screen: its colour tone and flash,
// and the start of a prepared screen transition.

struct EventInterpreter;

// Starts a tone change or a flash; the per-frame screen effects run it.
// Always true.
bool cmdScreenColor(EventInterpreter& interpreter);
// Starts the transition that the transition settings prepared, from the
// screen as last drawn (captured now unless the screen is frozen already or
// a window has work). False while a transition runs: nothing starts.
bool cmdPrepareTransition();
// Starts the prepared transition from the screen as it is now; nothing
// happens while a message or choice window is open or a transition runs.
void startPreparedTransitionFromScreen();
// Hands the prepared transition to the running one, releasing a running
// rule graph that the prepared one does not reuse. The capture is taken.
void beginPreparedTransition();
