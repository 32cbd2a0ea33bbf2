/*
 * Runs the message window each frame: updateMessageWindow picks up the text in screenState, starts
 * typing it after an optional opening delay, and holds on key waits. It closes through
 * resetMessage on the player's answer, on auto-close, on a close request, or when a choice shown
 * with the message closes. drawMessageCursor then draws the animated next cursor and the revealed
 * text. loadMessageSkin supplies the cursor image, which the window owns and releases on reload
 * and on destruction.
 */
#include "media/message_window.h"

#include <algorithm>

#include "core/game_ini_settings.h"
#include "core/screen_geometry.h"
#include "data/database_access.h"
#include "data/database_model.h"
#include "media/graphic_registry.h"
#include "media/window_cursor_animation.h"
#include "media/window_typing.h"
#include "media/window_waiters.h"
#include "platform/draw_graph.h"
#include "platform/draw_state.h"
#include "platform/graph.h"
#include "platform/handles.h"
#include "state/input_state.h"
#include "state/screen_state.h"
#include "state/system_state.h"

MessageWindow* activeMessageWindow = nullptr;

namespace {


void releaseCursor(MessageWindow& window) {
  if (window.cursorImage != -1) kitReleaseHandle(window.cursorImage);
  window.cursorImage = -1;
  window.cursorImageLoaded = false;
}

// Drawing pixels of the text's top-left corner; -1 in the system variables
// asks for the default place near the bottom of the screen.
void placeMessageText(MessageWindow& window) {
  // Example: on a 640 x 480 screen with both variables at -1, the text goes to x = 16, y = 304;
  // set values are in game pixels and are multiplied by screenScale.
  const int32_t x = systemState.systemValue1 == -1 ? (screenWidth / 2) / 20 : systemState.systemValue1 * screenScale;
  const int32_t y = systemState.systemValue2 == -1 ? static_cast<int32_t>(screenHeight * 9.5 / 15)
                                                    : systemState.systemValue2 * screenScale;
  window.messageRenderer.originX = static_cast<float>(x);
  window.messageRenderer.originY = static_cast<float>(y);
  window.textPositioned = true;
}

bool playerAnswers() {
  return inputState.decidePushed || inputState.cancelPushed || (mouseAnswersWindows() && inputState.mouseLeftPushed);
}

void startMessage(MessageWindow& window) {
  TextRenderer& r = window.messageRenderer;
  window.messageActive = true;
  r.displaySpeed = static_cast<double>(systemState.systemValue9);
  screenState.windowOpen = 1;
  // The previous message's layout is cleared before the request's text is copied in and handed to
  // drawText.
  r.laidOutText.clear();
  r.shownText = screenState.messageText;
  window.openDelay = systemState.systemValue10;
  drawText(r, false, 0, 1.0, 1.0);
  placeMessageText(window);
}

void drawCursorFrame(const MessageWindow& window) {
  if (gameIniSettings.softModeFlag == 1)
    kitSetBlendMode(1, 254);
  else
    kitSetBlendMode(0, 255);
  // The frame count is at least 1, so the division holds. Example: a 32 x 96 image of 3 frames
  // gives 32-pixel cells, and frame 2 is read from y = 64.
  const int32_t frames = std::max(1, window.cursorFrameCount);
  const int32_t frame = cursorFrameOf(window.cursorTick, frames);
  const int32_t cellHeight = window.cursorImageHeight / frames;
  const int32_t width = window.cursorImageWidth;
  const int32_t left = systemState.systemValue5 - width / 2;
  const int32_t scale = screenScale;
  int32_t top = 0;
  int32_t x2 = 0, y1 = 0, y2 = 0;
  if (systemState.systemValue2 == -1) {
    top = static_cast<int32_t>(screenHeight * 14.2 / 15);
    y1 = top;
    x2 = (left + width) * scale;
    y2 = (cellHeight + static_cast<int32_t>(14.2 * tileSize)) * scale;
  } else {
    // Under a placed message, the cursor sits system variable 6 below the text's top, clamped
    // between 0 and 14.5/15 of the screen height.
    top = std::max(0, std::min(static_cast<int32_t>(screenHeight * 14.5 / 15),
                               systemState.systemValue2 + systemState.systemValue6));
    y1 = top * scale;
    x2 = (left + width) * scale;
    y2 = top * scale + window.cursorImageHeight * scale / frames;
  }
  // Unscaled screens draw the cell straight from the image. Scaled ones cut a temporary graph of
  // the cell, stretch it and release it in the same call, so nothing is held between frames.
  if (scale <= 1) {
    kitDrawGraphRect(left, top, 0, frame * cellHeight, width, cellHeight, window.cursorImage, 1);
  } else {
    const int32_t cell = kitDeriveGraph(0, frame * cellHeight, width, cellHeight, window.cursorImage);
    if (cell != -1) {
      kitDrawGraphStretched(left * scale, y1, x2, y2, cell, 1);
      kitReleaseHandle(cell);
    }
  }
}

}  // namespace

bool mouseAnswersWindows() { return systemState.systemValue73 == 1; }

MessageWindow::~MessageWindow() {
  if (cursorImage != -1) kitReleaseHandle(cursorImage);
}

void loadMessageSkin(MessageWindow& window) {
  releaseCursor(window);
  window.messageActive = window.cursorShown = window.textPositioned = false;
  window.openDelay = 0;
  const std::string file = getDatabaseString(systemDatabase, kWindowImageType, 0, 0);
  // The frame count is kept at 1 or more because drawCursorFrame divides by it. loadSplitGraphic
  // registers nothing, so this window owns the handle; a missing file is reported.
  window.cursorFrameCount = std::max(1, getDatabaseInt(systemDatabase, kWindowImageType, 0, 1));
  window.cursorImage = loadSplitGraphic(1, 1, nullptr, false, file);
  window.cursorImageLoaded = window.cursorImage != -1;
  window.messageRenderer.paletteDirty = true;
  window.cursorImageWidth = window.cursorImageHeight = 0;
  if (window.cursorImageLoaded) kitGetGraphSize(window.cursorImage, &window.cursorImageWidth, &window.cursorImageHeight);
  window.cursorTick = 0;
}

void resetMessage(MessageWindow& window) {
  window.cursorShown = false;
  window.messageRenderer.shownText.clear();
  window.messageActive = false;
  // The waiting script is released before messageInterpreter is cleared, and only in wait mode 1.
  if (screenState.messageWaitMode == 1) releaseWindowWaiter(screenState.messageInterpreter);
  screenState.messageCloseRequest = 0;
  screenState.messageText.clear();
  screenState.messageWaitMode = -1;
  screenState.messageInterpreter = nullptr;
  screenState.windowOpen = 0;
  screenState.messageWithChoice = 0;
  screenState.choiceClosedUnderMessage = 0;
}

void updateMessageWindow(MessageWindow& window) {
  TextRenderer& r = window.messageRenderer;
  screenState.messageTextComplete = 0;
  screenState.systemValue12 = window.messageActive ? 1 : 0;
  window.cursorTick = nextCursorTick(window.cursorTick, window.cursorFrameCount);

  if (window.openDelay > 0) {
    // During the delay nothing is typed and no input is read; the text is placed when the count
    // reaches 0.
    if (--window.openDelay == 0) placeMessageText(window);
    return;
  }
  advanceTypewriter(r);

  if (window.messageActive) {
    if (!screenState.messageWithChoice && screenState.messageCloseRequest) {
      resetMessage(window);
      return;
    }
    if (r.keyWaitPending) {
      window.cursorShown = true;
      // Returning here keeps the press that ends a key wait from also closing the message in the
      // same update.
      if (playerAnswers()) r.keyWaitPending = false;
      return;
    }
    if (!textWhollyShown(r)) return;
    screenState.messageTextComplete = 1;
    window.cursorShown = true;
    if (!screenState.messageWithChoice) {
      if (playerAnswers()) resetMessage(window);
      if (r.autoCloseRequested) resetMessage(window);
    } else {
      // With a choice, the cursor stays hidden and the message closes only once the choice under
      // it has closed.
      window.cursorShown = false;
      if (screenState.choiceClosedUnderMessage) resetMessage(window);
    }
    return;
  }

  if (screenState.messageText.empty()) {
    // With no request, windowOpen is cleared only once, on the first idle update after a message
    // had been placed.
    if (window.textPositioned) {
      window.textPositioned = false;
      screenState.windowOpen = 0;
    }
    return;
  }
  startMessage(window);
}

void drawMessageCursor(MessageWindow& window) {
  if (window.cursorImageLoaded && window.cursorShown && window.cursorImage != -1) drawCursorFrame(window);
  // Text waits out the opening delay; the blend mode is set back because drawCursorFrame may have
  // changed it.
  if (window.openDelay <= 0) {
    kitSetBlendMode(0, 255);
    drawText(window.messageRenderer, true, 0, 1.0, 1.0);
  }
}
