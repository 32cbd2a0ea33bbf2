#pragma once
// Text put on the desktop's clipboard: the text the player points at (F2)
// and the message texts the message command copies.

#include <string>

// The visible text of the choice row under the cursor, else of the topmost
// shown text picture under the mouse, when "Game.ini" allows both the F2
// copy and the clipboard. Nothing changes when there is no such text.
void copySelectedTextToClipboard();

// Puts the visible text of `text` (UTF-8) on the clipboard. False for an
// empty text or when no clipboard is available.
bool copyTextToClipboard(const std::string& text);
