#pragma once
// Image files to pixels and back: PNG (with alpha), JPEG, TIFF and BMP are
// decoded from memory; PNG and JPEG are written. Damaged, truncated or
// oversized files are refused, never trusted; so are files whose compressed
// data is too small to fill the size their header claims, before the
// pixels are allocated.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/pixel_vector.h"

struct KitImage {
  int width = 0;
  int height = 0;
  bool hasAlpha = false;          // the file carried an alpha channel
  KitPixelVector pixels;  // 0xAARRGGBB, alpha 255 without one
};

// Sets the image's size and every pixel to `fill`. A large image's pixels
// come in huge pages: on some virtual machines the first touch of 256 MB
// in 4 KiB pages alone takes over a second.
void kitSizeImage(KitImage& image, int width, int height, uint32_t fill);

// Picks the decoder by the file's signature.
bool kitDecodeImage(const uint8_t* bytes, size_t size, KitImage& out);

// Encoders take rows of 0xAARRGGBB pixels (pitch in pixels).
bool kitEncodePng(const uint32_t* pixels, int width, int height, int pitch, bool withAlpha,
                  int compressionLevel, std::vector<uint8_t>& out);
bool kitEncodeJpeg(const uint32_t* pixels, int width, int height, int pitch, int quality,
                   bool subsampleHorizontally, std::vector<uint8_t>& out);

// Writes bytes to a file, checked, never through a link at its name; false
// on any failure.
bool kitWriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes);
