#pragma once
// STAND-IN until the picture graphics restore exists: after the graphics
// device was lost only the mask screen is rebuilt. The restore replaces
// this file and its .cpp.

// Stand-in: only rebuilds the mask screen, the restore's last step.
void reloadPictureGraphics(int mode);
