#pragma once
// F12 returns the game to its title; F11 in test play reads the game's data
// files again while the game runs, so its author sees edits at once.

// Ends a running download before anything else is reset, so a transfer can
// never write into the new game; blacks the screen, releases the graphics,
// fonts, pictures and icons, and sends the scene loop to the title/reset
// pass. Marks the return as caused by the reset key.
void resetToTitle();

// Shows what is being read, reads the common events, the User and System
// Databases (the Changeable Database keeps its state), the tilesets and the
// current map again in place, and has the next frame rebuild the windows.
void reloadTestPlayDataFromKey();
