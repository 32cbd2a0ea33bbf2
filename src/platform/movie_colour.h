#pragma once
// Turning a decoded Theora picture (Y'CbCr planes) into opaque 0xAARRGGBB
// pixels. Every Theora colour space (unspecified, Rec. 470 M and Rec. 470
// BG) codes colour with the Rec. 601 matrix over studio range (Y' 16..235,
// Cb and Cr 16..240); they differ only in primaries and gamma, which a
// computer screen does not tell apart, so one conversion serves all.

#include <cstdint>

struct MoviePlane {
  const uint8_t* data = nullptr;
  int stride = 0;  // bytes from one row to the next; may be negative
};

struct MoviePicture {
  MoviePlane luma, blue, red;
  int x = 0, y = 0;            // the picture region inside the coded frame
  int width = 0, height = 0;
  int chromaShiftX = 1;        // 1 when chroma has half the columns
  int chromaShiftY = 1;        // 1 when chroma has half the rows
};

// Writes width x height pixels, rows packed, into `out`.
void convertMoviePicture(const MoviePicture& picture, uint32_t* out);
