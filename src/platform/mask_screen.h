#pragma once
// The mask screen: one screen-sized byte buffer that decides where drawing
// may land while it is enabled. A byte of 0 lets the pixel through, 255
// blocks it, values between let that share through (0 = all, 255 = none).
// Mask images are loaded from image files as one byte per pixel, the
// pixel's luminance over black (see README.md).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/handles.h"

struct KitMaskImage : KitObject {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> bytes;
};

// Creates the buffer at the back buffer's size, filled with 0, and enables it.
int kitCreateMaskScreen();
int kitDeleteMaskScreen();
// Makes later drawing use the mask (1) or ignore it (0). Without a buffer
// the flag is kept and has no effect until one is created.
int kitEnableMaskScreen(int enabled);
// 0 fills with 0, any other value with 255.
int kitFillMaskScreen(int value);

int32_t kitLoadMask(const std::string& path);
int32_t kitCreateMaskFromMemory(const void* bytes, size_t size);
int kitGetMaskSize(int* width, int* height, int32_t mask);
// Draws a mask image into the buffer at (x, y). Mode 0: white is
// transparent (each byte becomes the darker of buffer and image, so dark
// image parts open the mask); mode 1: black is transparent (the brighter of
// the two, so bright parts close it).
int kitDrawMask(int x, int y, int32_t mask, int mode);
int kitDeleteAllMasks();

// For the compositor, read on every draw: whether a mask screen exists and
// is enabled.
extern bool kitMaskScreenOn;
inline bool kitMaskScreenActive() { return kitMaskScreenOn; }
const uint8_t* kitMaskScreenRow(int y, int& width);
// Reads one mask byte (tests); -1 outside or without a buffer.
int kitGetMaskScreenByte(int x, int y);
void kitResizeMaskScreen(int width, int height);
