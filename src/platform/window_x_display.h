#pragma once
// The X library's connection behind a window of the windowing library.

#include <SDL.h>

// The window's X Display, or null where the window is on no X display.
void* kitXDisplayOfWindow(SDL_Window* window);
