#pragma once
// STAND-IN until pictures are shown, updated and drawn by layer: the
// per-frame calls the frame body and the title/reset pass make. The picture
// update, the layered drawing and the graphics restore replace this file
// and its .cpp.

#include <cstdint>

// Runs the image cache's release pass, the update's last step.
void updatePictures();
// Layer 0 pictures 0 to 99999, layer 1 from 100000.
void drawPictureLayer(int layer);
// Stand-in: only rebuilds the mask screen, the restore's last step.
void reloadPictureGraphics(int mode);
