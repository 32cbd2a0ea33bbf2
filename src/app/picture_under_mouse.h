#pragma once
// Whether the mouse is over a picture, as the clipboard copy and the
// picture list ask it: the mouse position of this poll inside the bounding
// box of the picture's last drawing (right and bottom edges exclusive). A
// picture never drawn has an empty box and is under no mouse.

#include <cstdint>

class Picture;

bool isMouseOverPicture(const Picture& picture, int32_t mouseX, int32_t mouseY);
