#pragma once
// STAND-IN until pictures are shown, updated and drawn: the per-frame calls
// the frame body and the title/reset pass make. The picture update, drawing,
// graphics restore and mask screen work replace this file and its .cpp.

#include <cstdint>

// Runs the image cache's release pass, the update's last step.
void updatePictures();
// Layer 0 pictures 0 to 99999, layer 1 from 100000.
void drawPictureLayer(int layer);
void reloadPictureGraphics(int mode);
// Deletes the mask images and clears the mask screen.
void clearMaskScreen();
