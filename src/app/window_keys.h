#pragma once
// The keys that change the window: F4 steps its size, F11 toggles between
// a maximised window without caption and a normal one, and a window left
// full screen through the desktop's own key comes back at scale 1 once it
// is active again.

// Set when the desktop's key was pushed; the next frame with the window
// active (in full screen) sets the scale back and reloads the graphics.
extern int restoreAfterWindowsKey;

// F4.
void stepWindowSize();
// F11 outside test play, Shift+F11 in test play.
void toggleFullScreen();
// Every frame: the restore after the desktop's key.
void restoreAfterWindowsKeyStep();
