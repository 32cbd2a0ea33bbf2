/*
 * Runs the choice window. Each update, updateChoiceWindow advances the cursor blink and animation
 * and returns early while screenState.messageWithChoice and messageTextComplete differ, or during
 * the open delay. After that it either takes input for an open choice or, when screenState holds
 * choice text, starts one. Opening lays the rows out through the TextRenderer to size and place
 * the box; closing delivers the chosen row plus 2 to the waiting interpreter and clears the shared
 * choice state in screenState. drawChoiceWindow draws the fading nine-slice skin, the animated
 * cursor and the text, using choiceWindowRect and choiceCursorRect.
 */
#include "media/choice_window.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "core/error_report.h"
#include "core/screen_geometry.h"
#include "data/database_access.h"
#include "data/database_model.h"
#include "i18n/translate.h"
#include "media/graphic_registry.h"
#include "media/message_window.h"
#include "media/nine_slice.h"
#include "media/sound_play.h"
#include "media/window_cursor_animation.h"
#include "media/window_typing.h"
#include "media/window_waiters.h"
#include "platform/draw_state.h"
#include "platform/graph.h"
#include "platform/handles.h"
#include "state/input_state.h"
#include "state/screen_state.h"
#include "state/system_state.h"

ChoiceWindow* activeChoiceWindow = nullptr;

namespace {

// Updates skipped after a choice starts before typing and input begin; a choice shown with a
// message takes system value 10 instead (see openChoice).
constexpr int32_t kOpenDelay = 4;
// The skin alpha rises 64, 128, 192, then 255: four updates to opaque.
constexpr int32_t kFadeStep = 64;
// Added to both box dimensions below data version 230.
constexpr int32_t kOldLayoutPadding = 26;

int32_t rowCount() { return screenState.choiceRowCount; }

// A row is selectable when the layout made a line for it that is not 0
// high.
bool rowSelectable(const ChoiceWindow& window, int32_t row) {
  const std::vector<int32_t>& heights = window.choiceRenderer.lineHeights;
  return row >= 0 && static_cast<size_t>(row) < heights.size() && heights[static_cast<size_t>(row)] != 0;
}

// Steps from `row` by `step` (wrapping) until a selectable row, at most
// one round; `row` itself when none is found.
int32_t stepToSelectable(const ChoiceWindow& window, int32_t row, int32_t step) {
  const int32_t rows = rowCount();
  int32_t at = row;
  for (int32_t tries = 0; tries < rows; ++tries) {
    if (rowSelectable(window, at)) return at;
    // The double modulo keeps negative steps in range: row 0 with step -1 and 5 rows gives 4. With
    // no rows the loop never runs and `row` comes back.
    at = ((at + step) % rows + rows) % rows;
  }
  return row;
}

void moveCursor(ChoiceWindow& window, int32_t step) {
  const int32_t rows = rowCount();
  // Without rows there is nothing to move, and the modulo below would divide by zero.
  if (rows <= 0) return;
  const int32_t next = ((window.cursorRow + step) % rows + rows) % rows;
  window.cursorRow = stepToSelectable(window, next, step);
  playListedSe(systemState.systemValue18);
}

void closeWith(ChoiceWindow& window, int32_t result, int32_t sound) {
  // cursorRow is set first because closeChoice delivers cursorRow + 2 as the result.
  window.cursorRow = result;
  closeChoice(window);
  playListedSe(sound);
}

void placeBox(ChoiceWindow& window) {
  const int32_t scale = screenScale;
  // System value 3, unless -1, is the box's centre x, with -1 meaning 10 tiles; system value 4,
  // unless -1, is its top, with -1 centring the box on 170 / scale.
  window.boxX = (systemState.systemValue3 == -1 ? 10 * tileSize : systemState.systemValue3) - window.boxWidth / 2;
  window.boxY = systemState.systemValue4 == -1 ? 170 / std::max(1, scale) - window.boxHeight / 2
                                                : systemState.systemValue4;
  TextRenderer& r = window.choiceRenderer;
  // The renderer origin is in screen pixels, game pixels × scale. From version 230 text starts at
  // the box's left edge and system value 27 below its top; before that, a + 2 pixels in on both
  // axes.
  if (gameDataVersion() >= 230) {
    r.originX = static_cast<float>(window.boxX * scale);
    r.originY = static_cast<float>((window.boxY + systemState.systemValue27) * scale);
  } else {
    const int32_t a = choiceOldOffsetA(tileSize);
    r.originX = static_cast<float>((window.boxX + a + 2) * scale);
    r.originY = static_cast<float>((window.boxY + a + 2) * scale);
  }
}

// The mouse over a row selects it; a left click decides, a right click
// cancels where cancelling is allowed.
void takeMouse(ChoiceWindow& window) {
  // The bounds are exclusive, so a pointer on a row's edge selects nothing; the first row that
  // contains it wins.
  for (int32_t row = 0; row < rowCount(); ++row) {
    ChoiceRect rect;
    if (!choiceRowRect(window, row, rect)) continue;
    if (inputState.mouseX > rect.x1 && inputState.mouseX < rect.x2 && inputState.mouseY > rect.y1 &&
        inputState.mouseY < rect.y2) {
      window.cursorRow = row;
      break;
    }
  }
  // A left click decides the row under the cursor even when the pointer is over no row.
  if (inputState.mouseLeftPushed) closeWith(window, window.cursorRow, systemState.systemValue17);
  if (inputState.mouseRightPushed && screenState.choiceCancelIndex != -1)
    closeWith(window, screenState.choiceCancelIndex, systemState.systemValue19);
}

void takeInput(ChoiceWindow& window) {
  if (!textWhollyShown(window.choiceRenderer)) return;
  if (screenState.choiceEndRequest) {
    // An end request closes the choice; with choiceFlags bit value 4 the result is
    // kChoiceForcedEndResult, else the current row.
    if (screenState.choiceFlags & 4) window.cursorRow = kChoiceForcedEndResult;
    closeChoice(window);
    return;
  }
  if (inputState.direction4Repeat == 8) moveCursor(window, -1);
  if (inputState.direction4Repeat == 2) moveCursor(window, 1);
  // Each test runs even after an earlier one closed the choice: only the
  // first close finds the waiter.
  if (inputState.decidePushed) closeWith(window, window.cursorRow, systemState.systemValue17);
  if (inputState.cancelPushed && screenState.choiceCancelIndex != -1)
    closeWith(window, screenState.choiceCancelIndex, systemState.systemValue19);
  // Flag bits 1 and 2 let left and right close with fixed results, with the sound of cancelling,
  // system value 19.
  if (inputState.leftPushed && (screenState.choiceFlags & 1))
    closeWith(window, kChoiceLeftResult, systemState.systemValue19);
  if (inputState.rightPushed && (screenState.choiceFlags & 2))
    closeWith(window, kChoiceRightResult, systemState.systemValue19);
  if (mouseAnswersWindows()) takeMouse(window);
  // System value 20 follows the highlighted row while input is taken; updateChoiceWindow sets it
  // to -1 while it waits for a message or has no open choice.
  screenState.systemValue20 = window.cursorRow;
}

void startChoice(ChoiceWindow& window) {
  window.choiceOpen = window.choiceVisible = true;
  screenState.windowOpen = 1;
  window.openDelay = kOpenDelay;
  openChoice(window);
  // Only the low byte of system value 14 counts: 0 hides the skin, 1 shows it, and any other value
  // keeps the earlier setting.
  const auto skinSetting = static_cast<int8_t>(systemState.systemValue14);
  if (skinSetting == 0) {
    window.windowSkinShown = false;
    window.windowAlpha = 0;
  } else if (skinSetting == 1) {
    window.windowSkinShown = true;
  }
  // placeBox runs after openChoice because it needs the box size that openChoice computes.
  placeBox(window);
}

// Releases each handle of the sorted `cells` once, but none that the
// sorted `skip` holds.
void releaseSortedCells(const std::vector<int32_t>& cells, const std::vector<int32_t>* skip) {
  for (size_t i = 0; i < cells.size(); ++i) {
    const int32_t handle = cells[i];
    // In a sorted list a duplicate sits right after its first copy, so comparing with the
    // predecessor releases each handle once; -1 is never released.
    if (handle == -1 || (i > 0 && cells[i - 1] == handle) ||
        (skip && std::binary_search(skip->begin(), skip->end(), handle)))
      continue;
    kitReleaseHandle(handle);
  }
}

// The cell size of a skin of `rows` rows of cells, 0 x 0 without one.
void cellSize(const std::vector<int32_t>& cells, int32_t rows, int32_t& width, int32_t& height) {
  int w = 0, h = 0;
  if (!cells.empty()) kitGetGraphSize(cells.front(), &w, &h);
  // A 96 × 96 image with 3 rows gives 32 × 32 cells; 0 rows give a height of 0.
  width = w / 3;
  height = rows > 0 ? h / rows : 0;
}

void drawChoiceCursor(ChoiceWindow& window) {
  ChoiceRect rect;
  if (!choiceRowRect(window, window.cursorRow, rect)) return;
  const int32_t frames = std::max(1, window.cursorFrameCount);
  const int32_t frame = cursorFrameOf(window.cursorTick, frames);
  kitSetBlendMode(systemState.systemValue22 + 1, window.cursorBlink);
  // Each cursor frame is a block of nine cells, three rows of three, so the cell index grows by 9
  // per frame; the blink value sets the blend with system value 22 + 1.
  drawNineSlice(window.cursorCells, 9 * static_cast<size_t>(frame) + 1, window.cursorCellWidth,
                window.cursorCellHeight, rect, screenScale, &window.cursorKept);
}

}  // namespace

ChoiceWindow::~ChoiceWindow() { releaseChoiceSkins(*this); }

// Sorted in place rather than noted in a list of released handles: the
// windows are released on the way out after memory ran out, where an
// allocation failing inside a destructor would end the program.
void releaseChoiceSkins(ChoiceWindow& window) noexcept {
  std::sort(window.windowCells.begin(), window.windowCells.end());
  std::sort(window.cursorCells.begin(), window.cursorCells.end());
  releaseSortedCells(window.windowCells, nullptr);
  // Cursor handles that are also window handles are skipped, so a handle both skins share is
  // released only once.
  releaseSortedCells(window.cursorCells, &window.windowCells);
  window.windowCells.clear();
  window.cursorCells.clear();
  window.windowSkinLoaded = window.cursorSkinLoaded = false;
}

void loadChoiceSkins(ChoiceWindow& window) {
  // Earlier skins are released first, so their handles are given back before new ones are loaded.
  releaseChoiceSkins(window);
  const std::string windowFile = getDatabaseString(systemDatabase, kWindowImageType, 1, 0);
  const std::string cursorFile = getDatabaseString(systemDatabase, kWindowImageType, 2, 0);
  window.cursorFrameCount = std::max(1, getDatabaseInt(systemDatabase, kWindowImageType, 2, 1));
  // A new frame count must not leave the animation past its last frame.
  window.cursorTick = 0;

  window.windowSkinLoaded = loadSplitGraphic(3, 3, &window.windowCells, false, windowFile) != -1;
  if (window.windowSkinLoaded) {
    cellSize(window.windowCells, 3, window.windowCellWidth, window.windowCellHeight);
  } else {
    window.windowCells.clear();
    window.windowCellWidth = window.windowCellHeight = 0;
  }

  // Any 32-bit frame count may come from the database; past what an int
  // holds no image has a row of pixels per cell row anyway.
  const auto cursorRows = static_cast<int32_t>(
      std::min<int64_t>(3 * int64_t{window.cursorFrameCount}, std::numeric_limits<int32_t>::max()));
  window.cursorSkinLoaded = loadSplitGraphic(3, cursorRows, &window.cursorCells, false, cursorFile) != -1;
  if (!window.cursorSkinLoaded) {
    window.cursorCells.clear();
    window.cursorCellWidth = window.cursorCellHeight = 0;
    return;
  }
  cellSize(window.cursorCells, cursorRows, window.cursorCellWidth, window.cursorCellHeight);
  // A cell height of 0 means more rows than the image has pixels; it is reported, and the skin
  // still counts as loaded.
  if (window.cursorCellHeight == 0)
    reportError(true, translateUtf8(u"システムデータベース タイプ10「ウィンドウ画像」、データ2の"),
                translateUtf8(u"選択肢カーソル指定の「縦分割数」が[画像サイズ/3]を超えています！"),
                translateUtf8(u"「縦分割数」を減らしてください。一部環境でゲームが強制終了する可能性があります。"));
}

void closeChoice(ChoiceWindow& window) {
  window.choiceOpen = window.choiceVisible = false;
  window.choiceRenderer.shownText.clear();
  // The result goes out only when a location waits for it, as cursorRow + 2: row 0 gives 2, and
  // the fixed results get the same + 2.
  if (screenState.choiceResultLocation != -1)
    deliverWindowChoice(screenState.choiceInterpreter, screenState.choiceResultLocation, window.cursorRow + 2);
  screenState.choiceText.clear();
  screenState.choiceResultLocation = -1;
  screenState.choiceInterpreter = nullptr;
  screenState.windowOpen = 0;
  screenState.choiceEndRequest = 0;
  screenState.messageCloseRequest = 0;
  window.windowAlpha = 0;
  screenState.choiceClosedUnderMessage = screenState.messageWithChoice;
}

void openChoice(ChoiceWindow& window) {
  TextRenderer& r = window.choiceRenderer;
  // System value 7 gives the starting row once and is reset to 0; the clamp keeps the row in 0 to
  // rows − 1, which is 0 when there are no rows.
  window.cursorRow = systemState.systemValue7;
  systemState.systemValue7 = 0;
  window.cursorRow = std::max(0, std::min(window.cursorRow, rowCount() - 1));
  if (screenState.messageWithChoice) window.openDelay = systemState.systemValue10;
  if (!screenState.choiceText.empty()) {
    r.laidOutText.clear();
    r.shownText = screenState.choiceText;
  }
  const bool showAll = r.showAllAtOnce;
  // Lays the whole text out at once, without typing, to learn the line sizes, then restores the
  // renderer's own setting.
  r.showAllAtOnce = true;
  drawText(r, false, 0, 1.0, 1.0);
  r.showAllAtOnce = showAll;

  const size_t lines = std::min(r.lineTops.size(), r.lineHeights.size());
  if (lines == 0) {
    // With no lines laid out, the choice closes at once with the cancel index as its row, so a
    // cancel index of -1 delivers 1.
    window.cursorRow = screenState.choiceCancelIndex;
    closeChoice(window);
    screenState.systemValue20 = window.cursorRow;
    return;
  }
  window.cursorRow = stepToSelectable(window, window.cursorRow, 1);
  // The width is the widest line and the height the bottom of the last line: last top 60 and
  // height 20 give 80, or 106 below version 230.
  window.boxWidth = r.lineWidths.empty() ? 0 : *std::max_element(r.lineWidths.begin(), r.lineWidths.end());
  window.boxHeight = r.lineTops[lines - 1] + r.lineHeights[lines - 1];
  if (gameDataVersion() < 230) {
    window.boxWidth += kOldLayoutPadding;
    window.boxHeight += kOldLayoutPadding;
  }
}

void updateChoiceWindow(ChoiceWindow& window) {
  // blinkPhase steps by 3 within 0 to 139, so cursorBlink falls and rises between 255 (phase 0)
  // and 185 (phase 70).
  window.blinkPhase = (window.blinkPhase + 3) % 140;
  window.cursorBlink = std::abs(window.blinkPhase - 70) + 185;
  window.cursorTick = nextCursorTick(window.cursorTick, window.cursorFrameCount);

  if (screenState.messageWithChoice != screenState.messageTextComplete) {
    screenState.systemValue20 = -1;
    return;
  }
  if (window.openDelay > 0) {
    --window.openDelay;
    return;
  }
  advanceTypewriter(window.choiceRenderer);
  if (window.choiceVisible && window.windowSkinShown) window.windowAlpha = std::min(255, window.windowAlpha + kFadeStep);

  if (window.choiceOpen) {
    takeInput(window);
    return;
  }
  if (!screenState.choiceText.empty()) {
    startChoice(window);
    return;
  }
  if (window.choiceVisible) {
    window.choiceVisible = false;
    screenState.windowOpen = 0;
  }
  screenState.systemValue20 = -1;
}

void drawChoiceWindow(ChoiceWindow& window) {
  if (!window.choiceVisible) return;
  if (window.windowAlpha != 0 && window.windowSkinLoaded) {
    // Partial alpha draws with blend mode 1, full alpha with mode 0.
    if (window.windowAlpha < 255)
      kitSetBlendMode(1, window.windowAlpha);
    else
      kitSetBlendMode(0, 255);
    drawNineSlice(window.windowCells, 1, window.windowCellWidth, window.windowCellHeight,
                  choiceWindowRect(choiceGeometry(window)), screenScale, &window.windowKept);
  }
  // While the skin fades in, the cursor waits; with the skin hidden it shows at once.
  if ((!window.windowSkinShown || window.windowAlpha == 255) && window.cursorRow >= 0 && window.cursorSkinLoaded)
    drawChoiceCursor(window);
  // The blend is reset before the text, so neither the fade nor the cursor blink applies to it.
  kitSetBlendMode(0, 255);
  if (window.openDelay <= 0) drawText(window.choiceRenderer, true, 0, 1.0, 1.0);
}

ChoiceGeometry choiceGeometry(const ChoiceWindow& window) {
  // The settings are read afresh on each call, so changes to the screen scale or system values 26
  // and 27 take effect on the next draw.
  ChoiceGeometry g;
  g.boxX = window.boxX;
  g.boxY = window.boxY;
  g.boxWidth = window.boxWidth;
  g.boxHeight = window.boxHeight;
  g.version = gameDataVersion();
  g.tileSize = tileSize;
  g.scale = screenScale;
  g.marginX = systemState.systemValue26;
  g.marginY = systemState.systemValue27;
  return g;
}

bool choiceRowRect(const ChoiceWindow& window, int32_t row, ChoiceRect& rect) {
  const TextRenderer& r = window.choiceRenderer;
  // A row also fails when lineTops is shorter than lineHeights.
  if (!rowSelectable(window, row) || static_cast<size_t>(row) >= r.lineTops.size()) return false;
  rect = choiceCursorRect(choiceGeometry(window), r.lineTops[static_cast<size_t>(row)],
                          r.lineHeights[static_cast<size_t>(row)]);
  return true;
}
