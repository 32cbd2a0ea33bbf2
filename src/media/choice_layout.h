#pragma once
// Where the choice window's skin and cursor go. Games from data version 230
// place them by the margins of system variables 26 and 27; older games by
// fixed pixel offsets that depend on the tile size.

#include <cstdint>

struct ChoiceRect {
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // game pixels
};

// What the rectangles depend on: the rows' box and the game's settings.
struct ChoiceGeometry {
  int32_t boxX = 0, boxY = 0, boxWidth = 0, boxHeight = 0;
  int32_t version = 0;  // data version of "Game.dat"
  int32_t tileSize = 32;
  int32_t scale = 1;
  int32_t marginX = 0;  // system variable 26
  int32_t marginY = 0;  // system variable 27
};

// 3 for tiles of 48, 2 for 40, 1 for 32, 0 for any other size.
int32_t choiceTileClass(int32_t tileSize);
// The window skin's rectangle.
ChoiceRect choiceWindowRect(const ChoiceGeometry& g);
// The cursor (and mouse hit) rectangle of a row whose line starts at
// `lineTop` and is `lineHeight` high.
ChoiceRect choiceCursorRect(const ChoiceGeometry& g, int32_t lineTop, int32_t lineHeight);
// The offset a and b of the older layout: 4 and 2 tenths of a tile.
int32_t choiceOldOffsetA(int32_t tileSize);
