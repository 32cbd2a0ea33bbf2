#pragma once
// Internal to the platform layer: how the window's event pump hands the
// side window its events. Nothing outside src/platform includes this.

#include <cstdint>

union SDL_Event;

// True when the event belongs to the side window (it is then consumed).
bool kitSideWindowHandleEvent(const SDL_Event& event);
// Runs the handlers for what the events of this pump asked for.
void kitSideWindowRunHandlers();
// The SDL id of the side window, 0 when none is open.
uint32_t kitSideWindowId();
