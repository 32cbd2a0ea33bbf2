#pragma once
// What the picture command's packed settings word and its numeric elements
// say: the operation, the source of a show, blend, anchor, zoom and colour,
// the delay and the range of picture numbers.

#include <cstdint>

class ResolvedArguments;

enum class PictureOperation : int32_t { show = 0, move = 1, erase = 2, delayReset = 3 };

// The picture command's source of a show.
enum class PictureSource : int32_t { file = 0, fileNamedByVariable = 1, text = 2, window = 3, windowNamedByVariable = 4 };

struct PictureCommandSettings {
  int32_t operation = 0;  // a PictureOperation; other values act on nothing
  int32_t source = 0;     // a PictureSource
  int32_t blendIndex = 0;
  int32_t anchor = 0;
  uint8_t relative = 0;
  int32_t zoomMode = 0;
  bool range = false;
  bool mapLink = false;
  bool fourCorners = false;
  bool drawOption = false;
};

PictureCommandSettings decodePictureSettings(int32_t packed);

// The blend index with the map link (+256) or the extra drawing option
// (+512, which wins), as the show operations take it.
int32_t pictureBlendWord(const PictureCommandSettings& settings);

struct PictureZoom {
  int32_t x = 100;
  int32_t y = 100;
};
// The zooms of a show or move by the zoom mode, from elements 10 and 19.
PictureZoom pictureCommandZoom(int32_t zoomMode, ResolvedArguments& values);

// The colour word of a show or move: element 13 as stored when present;
// its bit 25 builds the word from elements 16-18 clamped to 0..200.
// Without element 13 every channel is 100.
int32_t pictureCommandColor(ResolvedArguments& values);

// The delay of the operation: element 14 for show and move, element 4 for
// an erase, each only when present; 0 otherwise.
int32_t pictureCommandDelay(int32_t operation, ResolvedArguments& values);

// First and last picture number, first <= last with the range flag.
struct PictureNumberRange {
  int32_t first = 0;
  int32_t last = 0;
};
PictureNumberRange pictureCommandRange(const PictureCommandSettings& settings, ResolvedArguments& values);
