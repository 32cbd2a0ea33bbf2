#pragma once
// Print Screen: the frame just drawn is written as a PNG file with a name
// from the local time into the game folder, and a band across the screen
// tells the player its name until a key is pressed.

#include <string>

// The window is active, "Game.ini" and the game allow screenshots, and the
// key is down (the poll's flag, or Print Screen itself while the game has
// not switched that key off).
bool screenshotRequested();

// Saves the screenshot and shows the notice. Returns the file's path.
std::string takeScreenshot();
