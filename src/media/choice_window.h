#pragma once
// The choice window: it takes the choice request of `screenState`, lays
// out all rows at once, lets the player move a cursor over them with the
// keys or the mouse, and hands the chosen row (or a special result) to the
// waiting script as row + 2 in its branch state. A window skin and a cursor
// skin are drawn as 3 x 3 cells. Under a message it waits until the
// message text shows whole. The map scene owns one.

#include <cstdint>
#include <vector>

#include "media/choice_layout.h"
#include "media/text_renderer.h"
#include "platform/kept_pieces.h"

// Results other than a row.
inline constexpr int32_t kChoiceLeftResult = 98;
inline constexpr int32_t kChoiceRightResult = 99;
inline constexpr int32_t kChoiceForcedEndResult = 100;

struct ChoiceWindow {
  ChoiceWindow() = default;
  // The window owns its skins' graphs: it is never copied.
  ChoiceWindow(const ChoiceWindow&) = delete;
  ChoiceWindow& operator=(const ChoiceWindow&) = delete;
  ~ChoiceWindow();

  TextRenderer choiceRenderer;  // one line per row
  bool choiceOpen = false;      // takes input
  bool choiceVisible = false;   // drawn, from opening to closing
  bool windowSkinShown = false;
  // The whole image, then its 3 x 3 cells row by row.
  std::vector<int32_t> windowCells;
  // The whole image, then 3 columns x 3n rows of cells: n frames of 3 x 3.
  std::vector<int32_t> cursorCells;
  int32_t windowCellWidth = 0, windowCellHeight = 0;
  int32_t cursorCellWidth = 0, cursorCellHeight = 0;
  int32_t cursorFrameCount = 1;
  int32_t cursorTick = 0;
  int32_t windowAlpha = 0;
  int32_t blinkPhase = 0;
  int32_t cursorBlink = 255;
  // The selected row; after closing, the result.
  int32_t cursorRow = 0;
  int32_t boxX = 0, boxY = 0, boxWidth = 0, boxHeight = 0;  // the rows, game pixels
  int32_t openDelay = 0;
  bool windowSkinLoaded = false, cursorSkinLoaded = false;
  // The skins as last drawn, kept while the window stands still.
  KitKeptPieces windowKept, cursorKept;
};

extern ChoiceWindow* activeChoiceWindow;

// Loads both skins from System Database type 10, data 1 (window) and data
// 2 (cursor, with its frame count in field 1).
void loadChoiceSkins(ChoiceWindow& window);
void releaseChoiceSkins(ChoiceWindow& window) noexcept;
// Ends the choice with `cursorRow` as its result and releases the waiter.
void closeChoice(ChoiceWindow& window);
void openChoice(ChoiceWindow& window);
void updateChoiceWindow(ChoiceWindow& window);
void drawChoiceWindow(ChoiceWindow& window);

// The geometry the window's rectangles are computed from, as it stands.
ChoiceGeometry choiceGeometry(const ChoiceWindow& window);
// The cursor rectangle of `row`; false for a row without a line.
bool choiceRowRect(const ChoiceWindow& window, int32_t row, ChoiceRect& rect);
