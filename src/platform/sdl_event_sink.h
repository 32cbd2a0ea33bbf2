#pragma once
// Internal to the platform layer: how the window's event pump hands input
// events to the input devices. Nothing outside src/platform includes this.

union SDL_Event;

// Called by kitInit after SDL is up, and by kitEnd before it goes down.
void kitInputOnInit();
void kitInputOnEnd();
// Every event kitProcessMessages pumps is offered here first.
void kitInputHandleEvent(const SDL_Event& event);
