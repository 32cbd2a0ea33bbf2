/*
 * Confines the mouse cursor to the game window's area while clipping is on. clipMouseCursor builds
 * the window's desktop rectangle from its position, scale and screen size and hands it to a
 * replaceable applier, which by default passes the four edges to kitClipCursor; a null rectangle
 * frees the cursor.
 */
#include <algorithm>
#include <cmath>

#include "core/game_ini_settings.h"
#include "core/screen_geometry.h"
#include "platform/window.h"
#include "state/screen_effects.h"
#include "state/screen_state.h"

namespace {
void clipThroughTheWindow(const CursorClipRect* rect) {
  if (!rect) {
    kitClipCursor(nullptr);
    return;
  }
  const int32_t edges[4] = {rect->left, rect->top, rect->right, rect->bottom};
  kitClipCursor(edges);
}

CursorClipApplier cursorClipApplier = clipThroughTheWindow;
}  // namespace

void setCursorClipApplier(CursorClipApplier applier) { cursorClipApplier = applier; }

// Right and bottom are the left or top edge plus the scaled size, truncated and held inside
// int32_t: left 100, scale 1.5 and width 640 give right 1060.
CursorClipRect cursorClipRectOf(int32_t left, int32_t top, double scale, int32_t width, int32_t height) {
  auto edge = [](double v) {
    return static_cast<int32_t>(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
  };
  return CursorClipRect{left, top, edge(left + scale * width), edge(top + scale * height)};
}

void ScreenState::clipMouseCursor(int32_t option) {
  // -1 keeps the current setting; any other value is clamped to 0 or 1.
  if (option != -1) cursorClipOn = std::clamp(option, 0, 1);
  if (gameIniSettings.windowModeFlag != 0 && cursorClipOn != 0 && cursorClipAllowed != 0) {
    int x = 0;
    int y = 0;
    kitGetWindowPosition(&x, &y);
    const CursorClipRect rect = cursorClipRectOf(x, y, kitGetWindowScale(), screenWidth, screenHeight);
    if (cursorClipApplier != nullptr) cursorClipApplier(&rect);
  } else if (cursorClipApplier != nullptr) {
    cursorClipApplier(nullptr);
  }
}
