#pragma once
// One frame of one picture, in this order: its due delayed commands run
// (queue order) while the others count down, a text picture reveals more
// text, the effect timers step, a movie's state is polled, and the move or
// erase timer counts down by the frame unit; an erase whose time ran out
// ends here. Move, erase and delay timers are ticks of 1/60 s, so a game
// at a lower frame rate takes the same time.

#include "pictures/picture.h"

void updatePicture(Picture& picture);

// Runs one queued entry now, with a delay of 0; an entry of an unknown code
// (or too short for its code) does nothing.
void runPictureDelayEntry(Picture& picture, const PictureDelayEntry& entry, const std::string& text);
