#pragma once
// Internal to the platform layer: how the window's event pump hands text
// events to the text-input box. Nothing outside src/platform includes this.

union SDL_Event;

// Takes text-input, text-editing and key-down events for the active box;
// every other event is ignored.
void kitTextInputHandleEvent(const SDL_Event& event);
