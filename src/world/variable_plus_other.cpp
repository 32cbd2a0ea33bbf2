// "Other information" of the variable operation plus: the map, sounds,
// mouse, running events, memory and the game's text language.

#include <cstdint>

#include "core/screen_geometry.h"
#include "data/game_basic_data.h"
#include "interpreter/event_interpreter.h"
#include "media/sound_information.h"
#include "platform/system.h"
#include "state/input_state.h"
#include "state/screen_state.h"
#include "world/map_state.h"
#include "world/variable_plus.h"

namespace {

constexpr int64_t kMebibyte = 1024 * 1024;
constexpr int32_t kLanguageByCodePage[10] = {1, 1, 6, 5, 4, 2, 3, 0, 0, 0};

// Returns 2 when pushed, else 1 when held, else 0.
int32_t buttonState(uint8_t pushed, uint8_t held) { return pushed ? 2 : held ? 1 : 0; }

// The smallest id of the events whose cell lies under the mouse cursor.
int32_t eventUnderMouse() {
  const int64_t t = tileSize;
  const int64_t mapWidth = mapPixelWidth();
  const int64_t mapHeight = mapPixelHeight();
  if (mapWidth <= 0 || mapHeight <= 0) return -1;
  // Display and event positions are divided by 4 before being compared with the mouse. Adding the
  // map size before the modulo keeps a small negative sum non-negative.
  const int64_t mx = (int64_t{inputState.mouseX} + mapState.displayX / 4 + mapWidth) % mapWidth;
  const int64_t my = (int64_t{inputState.mouseY} + mapState.displayY / 4 + mapHeight) % mapHeight;
  int32_t found = -1;
  for (const Game_Event& event : mapState.events) {
    const int64_t dx = mx - event.pixelX / 4;
    const int64_t dy = my - event.pixelY / 4;
    // The hit box is one tile wide. It covers the lower half tile for ordinary events and the full
    // tile for two-row-tall ones.
    const int64_t top = t / 2 - (event.twoRowsTall ? t / 2 : 0);
    // When several events overlap the cursor, the smallest id wins.
    if (dx >= 0 && dx < t && dy >= top && dy < t && (found == -1 || event.id < found)) found = event.id;
  }
  return found;
}

const EventInterpreter& deepestCall(const EventInterpreter& interpreter) {
  const EventInterpreter* at = &interpreter;
  while (!at->children.empty()) at = &at->children.front();
  return *at;
}

int32_t runningEvent() {
  if (!mainInterpreter.commandList) return -1;
  const EventInterpreter& deepest = deepestCall(mainInterpreter);
  // A common event reports 500000 plus its index, so index 12 gives 500012. Otherwise the map
  // event id is reported.
  return deepest.commonEventIndex >= 0 ? 500'000 + deepest.commonEventIndex : deepest.mapEventId;
}

int32_t runningLine() {
  if (!mainInterpreter.commandList) return -1;
  const EventInterpreter& deepest = deepestCall(mainInterpreter);
  // The result is -1 when the innermost call belongs to neither a common event nor a map event.
  return deepest.commonEventIndex < 0 && deepest.mapEventId < 0 ? -1 : deepest.line;
}

int32_t textLanguage() {
  const int32_t setting = gameBasicData.codePageSetting();
  // Settings past the table have no language of their own.
  if (setting < 0 || setting % 100 >= 10) return 0;
  // Only the last two decimal digits of the setting are looked up, so 105 reads entry 5.
  return kLanguageByCodePage[setting % 100];
}

}  // namespace

int32_t readOtherInformationPlus(const EventInterpreter& interpreter, int32_t item) {
  switch (item) {
    // While a transfer is pending, its destination map is reported instead of the current one.
    case 0: return screenState.transferRequested ? screenState.transferMapId : mapState.mapId;
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6: return readSoundInformation(item);
    case 7: return buttonState(inputState.mouseLeftPushed, inputState.mouseLeftHeld);
    case 8: return buttonState(inputState.mouseRightPushed, inputState.mouseRightHeld);
    case 9: return buttonState(inputState.mouseMiddlePushed, inputState.mouseMiddleHeld);
    case 10: return inputState.wheel;
    case 11: return inputState.mouseDeltaX;
    case 12: return inputState.mouseDeltaY;
    case 13: return eventUnderMouse();
    case 14: return interpreter.mapEventId;
    case 15: return mapState.getMapWidth();
    case 16: return mapState.getMapHeight();
    case 17: return interpreter.commonEventIndex;
    case 18: return runningEvent();
    case 19: return runningLine();
    case 20: return inputState.mouseX;
    case 21: return inputState.mouseY;
    // Memory sizes are reported in whole mebibytes, truncated.
    case 22: return static_cast<int32_t>(kitGetProcessWorkingSet() / kMebibyte);
    case 23: return static_cast<int32_t>(kitGetMemoryStatus().availablePhysical / kMebibyte);
    case 24: return textLanguage();
    case 25: return mapState.mapData.header.tileSetNumber;
    case 26: return static_cast<int32_t>(mapState.events.size());
    default: return 0;
  }
}
