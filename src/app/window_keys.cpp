/*
 * Carries out the window keys on the platform window. stepWindowSize gathers the window, desktop
 * and screen numbers into a WindowSizeSituation, lets decideWindowSizeStep pick an action and
 * performs it. toggleFullScreen chooses its branch from windowModeFlag and the maximised state.
 * restoreAfterWindowsKeyStep is called each frame and carries restoreAfterWindowsKey from the
 * frame that saw the key to a later one. Each path that restores the caption also sets the icon
 * and the top edge.
 */
#include "app/window_keys.h"

#include "app/title_pass.h"
#include "app/window_size_step.h"
#include "core/game_ini_settings.h"
#include "core/screen_geometry.h"
#include "platform/draw_state.h"
#include "platform/input_devices.h"
#include "platform/window.h"
#include "state/input_state.h"
#include "state/screen_state.h"
#include "state/system_state.h"

// Only 0 or 1. It is set after the check in the same call, so the restore happens one call later
// at the earliest.
int restoreAfterWindowsKey = 0;

namespace {

constexpr int kCaptionStyle = 7;
constexpr int kPopupStyle = 2;
constexpr int kGameIcon = 100;

// A window whose top edge went above the desktop loses its caption off
// screen; move it down to the desktop's top.
void keepTopEdgeOnDesktop() {
  int x = 0, y = 0;
  kitGetWindowPosition(&x, &y);
  if (y < 0) kitSetWindowPosition(x, 0);
}

void normalWindowAtScale(int scale) {
  kitSetWindowStyle(kCaptionStyle);
  kitSetWindowScale(scale, -1.0);
}

void applyCursorVisibility() { kitShowMouseCursor(systemState.mouseCursorVisible); }

WindowSizeSituation currentSituation() {
  WindowSizeSituation s;
  // Only a flag of exactly 1 counts as windowed; 0 or any other value leads to ScaleOneFullScreen.
  s.windowed = gameIniSettings.windowModeFlag == 1;
  s.currentScale = kitGetWindowScale();
  // Without a display to measure, no larger scale is known to fit.
  if (kitGetUsableDesktopSize(&s.workWidth, &s.workHeight) != 0) s.workWidth = s.workHeight = 0;
  s.screenWidth = screenWidth;
  s.screenHeight = screenHeight;
  s.maximised = kitIsWindowMaximised() != 0;
  return s;
}

}  // namespace

void stepWindowSize() {
  const WindowSizeStep step = decideWindowSizeStep(currentSituation());
  switch (step.action) {
    case WindowSizeAction::ScaleOneFullScreen:
      kitSetWindowScale(1.0, -1.0);
      keepTopEdgeOnDesktop();
      break;
    case WindowSizeAction::RestoreScaleOne:
    case WindowSizeAction::NextScale:
      kitRestoreWindow();
      normalWindowAtScale(step.scale);
      kitSetWindowIcon(kGameIcon);
      keepTopEdgeOnDesktop();
      applyCursorVisibility();
      break;
    case WindowSizeAction::Maximise:
      kitSetWindowStyle(kPopupStyle);
      kitMaximiseWindow();
      applyCursorVisibility();
      break;
  }
  // Runs after every action of the switch.
  screenState.clipMouseCursor(-1);
}

void toggleFullScreen() {
  // A flag of 0 or below switches the window mode, reloads all graphics and sets a normal window
  // at scale 1. Otherwise each press alternates between a maximised window without caption and a
  // restored one at scale 1.
  if (gameIniSettings.windowModeFlag <= 0) {
    kitSetWindowMode(1);
    kitSetDrawTarget(-2);
    reloadAllGraphics();
    applyCursorVisibility();
    normalWindowAtScale(1);
    kitSetWindowIcon(kGameIcon);
  } else if (kitIsWindowMaximised() != 0) {
    kitRestoreWindow();
    normalWindowAtScale(1);
    kitSetWindowIcon(kGameIcon);
  } else {
    kitSetWindowStyle(kPopupStyle);
    kitMaximiseWindow();
  }
  // Every branch ends in a window, so the flag becomes 1 whichever branch ran.
  gameIniSettings.windowModeFlag = 1;
}

void restoreAfterWindowsKeyStep() {
  // Acts only when a restore is pending, the window is active and the flag is exactly 0; the
  // pending mark is cleared once it has acted.
  if (restoreAfterWindowsKey == 1 && kitIsWindowActive() != 0 && gameIniSettings.windowModeFlag == 0) {
    kitSetWindowScale(1.0, -1.0);
    reloadAllGraphics();
    applyCursorVisibility();
    restoreAfterWindowsKey = 0;
  }
  if (inputState.windowsKeyPushed) restoreAfterWindowsKey = 1;
}
