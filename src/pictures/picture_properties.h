#pragma once
// What scripts read of a picture: position, size, pattern, opacity, angle
// and zoom as they stand at this moment of a move, whether the mouse is
// over it, whether it is shown, whether its text is fully revealed, its
// corners and its movie's position and length.

#include <cstdint>

#include "pictures/picture.h"

// Property 0..22 of the picture; -1 for any other index, and for the
// text and corner properties of pictures of another kind. Only property 8
// changes the picture: it records the placement it tests.
int32_t getPictureProperty(Picture& picture, int32_t property);

// The same for a picture number of the live list; a number without a
// picture reads 0 as property 9 (not shown) and -1 as any other.
int32_t getPicturePropertyOfNumber(int32_t number, int32_t property);

// The form the map world's variable operation installs: the pictures
// answer every number, a missing one included.
bool answerPictureProperty(int32_t number, int32_t property, int32_t& value);
