/*
 * Keeps the mask buffer in step with a record of what was drawn on it. The buffer is created
 * lazily by the first fill or draw. Each fill recorded through recordMaskCommand empties the
 * record and starts it with a fill entry. Each draw appends its final position, mode and file
 * name, so the record holds only what came after the last fill. rebuildMaskScreen replays that
 * record into a fresh buffer with recording turned off.
 */
#include "pictures/mask_screen_record.h"

#include <algorithm>

#include "core/error_report.h"
#include "core/globals.h"
#include "core/screen_geometry.h"
#include "i18n/translate.h"
#include "pictures/picture_arithmetic.h"
#include "pictures/picture_names.h"
#include "platform/handles.h"
#include "platform/mask_screen.h"

MaskScreen maskScreen;

namespace {

// One above the fill marker, so an image entry never reads as a fill.
constexpr int64_t kLowestImageX = kMaskFillMarker + 1;

// The mask of a file name, loaded once per name. A name that would leave
// the data folder is refused like a missing file, with the same report.
int32_t maskNamed(const std::string& fileName) {
  auto found = maskScreen.masks.find(fileName);
  if (found != maskScreen.masks.end()) return found->second;
  // A failed name is stored as -1, so the error is reported once per name, not on every draw.
  const int32_t mask = staysInDataFolder(fileName) ? kitLoadMask(dataPath + fileName) : -1;
  maskScreen.masks[fileName] = mask;
  if (mask == -1)
    reportError(true, translateUtf8(u"■LoadGraphic error:以下のファイルが見つかりません"), fileName,
                translateUtf8(u"ファイル読み込みエラー　※このままプレイを続行すると強制終了の恐れがあります"));
  return mask;
}

void createOnce() {
  if (maskScreen.created != 0) return;
  kitCreateMaskScreen();
  maskScreen.created = 1;
  // The record starts as an open fill, which is what a replay begins with.
  recordMaskCommand({-1, 0, 0, 0, {}});
}

}  // namespace

void recordMaskCommand(const MaskCommand& command) {
  // During a replay `recording` is 0, so replayed fills cannot wipe the record being read.
  if (maskScreen.recording <= 0) return;
  if (command.kind == -1) {
    maskScreen.recordedCommands.clear();
    maskScreen.recordedNames.clear();
    maskScreen.recordedCommands.push_back({kMaskFillMarker, -1, command.value});
    // An empty name keeps recordedNames the same length as recordedCommands, which the replay
    // relies on.
    maskScreen.recordedNames.emplace_back();
  } else if (command.kind == 1) {
    maskScreen.recordedCommands.push_back({command.x, command.y, command.value});
    maskScreen.recordedNames.push_back(command.fileName);
  }
}

void fillMaskScreen(int32_t value) {
  createOnce();
  kitFillMaskScreen(value);
  recordMaskCommand({-1, 0, 0, value, {}});
}

void clearMaskScreen() {
  // Releasing and emptying the map makes the next draw of any name load it again.
  for (const auto& [name, mask] : maskScreen.masks) kitReleaseHandle(mask);
  maskScreen.masks.clear();
  // A buffer never created needs no fill, and nothing is recorded then.
  if (maskScreen.created != 1) return;
  kitFillMaskScreen(0);
  recordMaskCommand({-1, 0, 0, 0, {}});
}

void drawMaskImage(int32_t x, int32_t y, int32_t mode, int32_t centre, const std::string& fileName) {
  createOnce();
  const int32_t mask = maskNamed(fileName);
  // Example: x 10 at screenScale 2 gives 20; centring on a 64-wide mask then gives 20 - 32 = -12.
  int64_t left = int64_t{x} * screenScale;
  int64_t top = int64_t{y} * screenScale;
  if (centre == 1) {
    int width = 0, height = 0;
    kitGetMaskSize(&width, &height, mask);
    left -= width / 2;
    top -= height / 2;
  }
  // Lifting x to at least -9998 keeps an image entry from ever matching the fill marker in the
  // record.
  const int32_t drawX = clampToInt32(std::max(left, kLowestImageX));
  const int32_t drawY = clampToInt32(top);
  // The buffer and the image are already made by now, and a failed load already reported. An
  // unknown mode only skips the draw and the record entry.
  if (mode != 0 && mode != 1) return;
  kitDrawMask(drawX, drawY, mask, mode);
  recordMaskCommand({1, drawX, drawY, mode, fileName});
}

void rebuildMaskScreen() {
  // Recording stays off for the whole replay, so the record is left as it was.
  maskScreen.recording = 0;
  // The kit drops every mask image below; the handles go with them.
  maskScreen.masks.clear();
  kitDeleteMaskScreen();
  kitDeleteAllMasks();
  maskScreen.created = 0;
  kitCreateMaskScreen();
  maskScreen.created = 1;
  // maskNamed reloads every image, because the handle map was emptied above. A name that fails now
  // is reported again and drawn with handle -1.
  for (size_t i = 0; i < maskScreen.recordedCommands.size(); ++i) {
    const std::array<int32_t, 3>& entry = maskScreen.recordedCommands[i];
    if (entry[0] == kMaskFillMarker)
      kitFillMaskScreen(entry[2]);
    else
      kitDrawMask(entry[0], entry[1], maskNamed(maskScreen.recordedNames[i]), entry[2]);
  }
  maskScreen.recording = 1;
}
