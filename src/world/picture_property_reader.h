#pragma once
// The picture properties the variable operation reads (command 124,
// category 4). The pictures sit above the map world, so they install the
// reader at start-up; until then every number reads as having no picture.

#include <cstdint>

// Property `property` of the picture numbered `number`.
using PicturePropertyReader = int32_t (*)(int32_t number, int32_t property);

// Null puts back the answer for a missing picture.
void setPicturePropertyReader(PicturePropertyReader reader);

// A number without a picture reads 0 as property 9 (not shown) and -1 as
// any other property.
int32_t readPictureProperty(int32_t number, int32_t property);
