#pragma once
// A PNG read straight into 0xAARRGGBB rows through libpng's row transforms.
// It takes only files whose pixels need no colour conversion (eight bits a
// sample or fewer, sRGB or unstated gamma, no colour profile); for the rest
// it answers Declined and the caller reads the file the general way, so
// every file decodes to the same pixels either way.

#include <cstddef>
#include <cstdint>

#include "platform/image_codec.h"

enum class PngRowsResult { Decoded, Failed, Declined };

PngRowsResult kitDecodePngRows(const uint8_t* bytes, size_t size, KitImage& out);
