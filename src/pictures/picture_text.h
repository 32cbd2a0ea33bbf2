#pragma once
// What "\pic[n]" in a text reads of a picture, and the size of a text
// picture, which is the size of its laid-out text.

#include <cstdint>
#include <string>

#include "pictures/picture.h"

// What scripts get for a picture that does not exist.
inline constexpr char kPictureNotFoundText[] = "<<NotFound>>";
// The text a text picture shows, else the picture's source name (relative
// to the data folder, or its keyword); "<<NotFound>>" without a picture.
std::string getPictureText(int32_t number);

// Lays the picture's text out and gives its size; an empty text has none.
void measurePictureText(Picture& picture, int32_t& width, int32_t& height);
// Takes the game's picture-text speed (system variable 11) for the reveal,
// lays the text out and makes its size the picture's cell size, start and
// target alike. A text show calls it, and so does a loaded save for each
// text picture it re-creates.
void remeasurePictureText(Picture& picture);
