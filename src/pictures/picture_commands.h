#pragma once
// The event commands that act on pictures, the mask screen and the visual
// effects of characters and the map, registered with the dispatcher.

#include <cstdint>

struct EventInterpreter;

// 150: show, move, erase or empty the delay queues of one picture or a
// range of pictures. Never waits.
bool cmdPicture(EventInterpreter& interpreter);
// 290: an effect on a range of pictures, one character, the map zoom or
// the mask screen. Never waits.
bool cmdEffect(EventInterpreter& interpreter);

// Registers 150 and 290.
void registerPictureCommandFamilies();
