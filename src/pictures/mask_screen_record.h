#pragma once
// The mask screen as the game shapes it: the kit keeps one screen-sized
// mask buffer in the graphics device, which loses it with the device. This
// record keeps the mask images loaded by file name and the fills and
// images drawn since the last fill, so rebuildMaskScreen can replay them.
// Picture and map drawing switch the kit's mask use only while `created`
// is 1.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// What recordMaskCommand records.
struct MaskCommand {
  int32_t kind = 0;  // 1 a drawn image, -1 a fill; anything else records nothing
  int32_t x = 0;
  int32_t y = 0;
  int32_t value = 0;  // the image's transparency mode, or the fill value
  std::string fileName;
};

// A fill entry is (kFillMarker, -1, value); image x positions stay above it.
inline constexpr int32_t kMaskFillMarker = -9999;

struct MaskScreen {
  int32_t created = 0;
  // Mask handle by file name; -1 for a name that failed, until the map is
  // emptied.
  std::map<std::string, int32_t> masks;
  // (x, y, mode) of an image at its final screen position, or a fill.
  std::vector<std::array<int32_t, 3>> recordedCommands;
  // The image file of each entry; empty for a fill.
  std::vector<std::string> recordedNames;
  // While 0 or less nothing is recorded (during a replay).
  int32_t recording = 1;
};

extern MaskScreen maskScreen;

void recordMaskCommand(const MaskCommand& command);
// Fills the whole mask: 0 lets everything through, 1 blocks everything.
// Creates the buffer first when this record has not.
void fillMaskScreen(int32_t value);
// Releases the mask images; an existing buffer is filled open again.
void clearMaskScreen();
// Draws a mask image of the data folder at (x, y) game pixels, centred on
// that point when `centre` is 1. Mode 0 (white transparent) or 1 (black
// transparent); other modes load the image but draw nothing.
void drawMaskImage(int32_t x, int32_t y, int32_t mode, int32_t centre, const std::string& fileName);
// After the graphics device was lost: a fresh buffer with the record
// replayed; the record stays as it was.
void rebuildMaskScreen();
