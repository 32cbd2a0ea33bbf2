#pragma once
// What "\pic[n]" in a text reads of a picture.

#include <cstdint>
#include <string>

// What scripts get for a picture that does not exist.
inline constexpr char kPictureNotFoundText[] = "<<NotFound>>";
// The text a text picture shows, else the picture's source name (relative
// to the data folder, or its keyword); "<<NotFound>>" without a picture.
std::string getPictureText(int32_t number);
