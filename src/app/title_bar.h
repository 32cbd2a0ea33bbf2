#pragma once
// The window title once frames run: the game's title with its suffix and the
// key hints, written again only when its mode asks for it, and the count of
// drawn frames per second behind system variable 32. The information title,
// the test-play timing line, the window-size warning and the debug overlay
// are further modes of the same update.

#include <string>

// Once in every drawn frame, after everything else has been drawn.
void updateTitleBar();

// The plain title as the settings stand: the software-mode mark, and the
// cursor-lock state when the lock is offered.
std::string plainTitleBarText();

// Forgets what the title last showed and the frame count, as at program
// start (a new run in the same process).
void resetTitleBar();
