/*
 * Handles the fixed function keys once per frame by reading the pushed flags in inputState. Test
 * play decides F3, F7, F9's list and F11's data reload. The other keys also need their permission
 * byte in gameBasicData to be nonzero, and some need a game.ini setting as well. F5 and F8 go
 * through advanceFrameSkipLevel and advanceTitleBarMode. The windows-key restore runs after the
 * keys, and the screenshot check runs last, on every call.
 */
#include "app/function_keys.h"

#include <algorithm>

#include "app/clipboard_copy.h"
#include "app/debug_window.h"
#include "app/picture_list_screen.h"
#include "app/reset_to_title.h"
#include "app/screenshot_key.h"
#include "app/variable_list_screen.h"
#include "app/window_keys.h"
#include "core/game_ini_settings.h"
#include "core/globals.h"
#include "data/game_basic_data.h"
#include "state/input_state.h"
#include "state/screen_state.h"
#include "state/system_state.h"

namespace {

// Nonzero byte at the given index of the game's basic data means the function is allowed.
bool keyAllowed(int permissionByte) { return gameBasicData.byteAt(permissionByte) != 0; }

}  // namespace

void advanceFrameSkipLevel() {
  // The clamp handles a negative stored level. Example: -2 gives (-1) % 3 = -1, which is clamped
  // to 0; 2 gives 0.
  const int32_t level = std::clamp((systemState.frameSkipLevel + 1) % 3, 0, 2);
  systemState.frameSkipLevel = level;
  gameIniSettings.frameSkip = level;
  // The level is written to both systemState and the ini settings, and the draw rate follows it.
  systemState.drawRateFactor = drawRateOfFrameSkip(level);
}

void advanceTitleBarMode() {
  // Widened: a mode near the top of the range must not overflow.
  screenState.titleBarMode = static_cast<int32_t>((int64_t{screenState.titleBarMode} + 1) % 2);
}

void handleFunctionKeys() {
  const InputState& in = inputState;
  if (in.f2Pushed && gameIniSettings.selectedTextToClipBoardF2 == 1) copySelectedTextToClipboard();
  if (in.f3Pushed && testPlay) {
    if (isDebugWindowOpen()) closeDebugWindow();
    else openDebugWindow();
  }
  if (in.f4Pushed && keyAllowed(functionKeyPermission::windowSize)) stepWindowSize();
  if (in.f5Pushed && keyAllowed(functionKeyPermission::frameSkip)) advanceFrameSkipLevel();
  if (in.f8Pushed && keyAllowed(functionKeyPermission::titleInfo)) advanceTitleBarMode();
  if (in.f7Pushed && testPlay) showPictureListScreen();
  // F9 can both toggle cursor clipping and open the variable list in the same press. A clipping
  // toggle sets the title bar to -10, and a later F8 steps that to -1.
  if (in.f9Pushed && screenState.cursorClipAllowed) {
    screenState.clipMouseCursor(1 - screenState.cursorClipOn);
    screenState.titleBarMode = -10;
  }
  if (in.f9Pushed && testPlay) showVariableListScreen(true);
  if (in.f11Pushed) {
    // In test play F11 alone reloads the data and Shift+F11 toggles the
    // window; outside test play the game's setting decides.
    if (testPlay ? in.shiftHeld != 0 : keyAllowed(functionKeyPermission::fullScreen)) toggleFullScreen();
    if (testPlay && !in.shiftHeld) reloadTestPlayDataFromKey();
  }
  // A reset needs both the game.ini F12_Reset setting and the game's reset permission byte.
  if (in.f12Pushed && gameIniSettings.f12Reset != 0 && keyAllowed(functionKeyPermission::reset)) resetToTitle();
  restoreAfterWindowsKeyStep();
  if (screenshotRequested()) takeScreenshot();
}
