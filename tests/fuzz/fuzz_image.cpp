/*
 * Decodes the input as an image; true when decoding succeeds.
 */
#include "fuzz_targets.h"
#include "platform/image_codec.h"

bool fuzzImage(const uint8_t* data, size_t size) {
  KitImage image;
  return kitDecodeImage(data, size, image);
}
