#pragma once
// One game frame: a waiting map transfer, the rebuild after the game state
// was replaced, the update of every part of the game in the order of the
// game's data version, and the drawing when the frame loop lets this frame
// draw.

#include <cstdint>

struct MapScene;

void updateAndDrawFrame(MapScene& scene);
// Draws the screen flash over the frame, fading with the frames it has left.
void drawScreenFlash();

// Frames the frame body drew since the count was last reset.
int64_t framesDrawn();
void resetFramesDrawn();
