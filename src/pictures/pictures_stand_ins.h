#pragma once
// STAND-IN until the numbered pictures exist: the picture list and the
// per-frame calls the title/reset pass and the frame body make. The
// pictures work replaces this file and its .cpp.

#include <cstdint>
#include <string>
#include <vector>

struct PictureList {
  std::vector<int32_t> numbers;  // ascending
};
extern PictureList pictureList;

// Destroys every picture; releaseGraphics 1 for the live list.
void clearPictures(PictureList& list, int releaseGraphics);
void updatePictures();
// Layer 0 pictures 0 to 99999, layer 1 from 100000.
void drawPictureLayer(int layer);
void releasePictureImage(const std::string& name);
void reloadPictureGraphics(int mode);
// Deletes the mask images and clears the mask screen.
void clearMaskScreen();

// What scripts get for a picture that does not exist.
inline constexpr char kPictureNotFoundText[] = "<<NotFound>>";
// The text of a text picture or the file name of a picture. No picture
// carries either yet, so every number answers "<<NotFound>>".
std::string getPictureText(int32_t number);
