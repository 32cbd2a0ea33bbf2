#pragma once
// The pure arithmetic of character sprites: how many columns a sheet of
// each layout has, which cell a direction and pattern show, the opacity
// and the kit blend of a frame, and the colour offsets of flash and tint.
// Cells count from 1 (registry element 0 is the whole image); a cell these
// give may lie outside the graphic, which the drawing checks.

#include <cstdint>
#include <optional>

struct Game_Character;

// Sheet layouts, by the character's graphic kind.
inline constexpr int32_t kLayoutNormal = 0;
inline constexpr int32_t kLayoutStandStill = 1;  // "T.png": a resting column first
inline constexpr int32_t kLayoutWalkAndRest = 2;  // "TX.png": resting and walking halves
inline constexpr int32_t kLayoutWhole = -1;       // "$.png": the whole image is the cell

// Columns of a sheet: normal 2P (P without eight-direction graphics),
// "T.png" 2P + 2 (P + 1), "TX.png" 4P (2P), "$.png" 1; other layouts as
// normal. P below 1 counts as 1, so a sheet always has a column.
int32_t sheetColumns(int32_t layout, int32_t patterns, bool eightDirections);
// Columns of a shadow sheet: 2P, P without eight-direction graphics.
int32_t shadowColumns(int32_t patterns, bool eightDirections);

struct SpriteCells {
  int32_t cell = 0;
  int32_t shadowCell = 0;
};
// The cell of a sheet layout (not "$.png") for a direction and pattern.
// Straight directions (every direction without eight-direction graphics)
// use the left half's rows down, left, right, up; diagonals the right
// half's rows down-left, down-right, up-left, up-right. Other layouts than
// "T.png" and "TX.png" choose as a normal sheet.
SpriteCells chooseSpriteCells(int32_t layout, int32_t columns, int32_t shadowColumnCount, int32_t patterns,
                              bool eightDirections, int32_t direction, int32_t pattern, bool animating);

// The character's opacity this frame with its fade, held to 0..255
// (nothing is drawn at 0). Software drawing keeps the base below 255.
int32_t spriteOpacity(const Game_Character& character, int32_t softMode);

// A kit blend mode and its parameter.
struct KitBlend {
  int mode = 0;
  int param = 255;
  bool operator==(const KitBlend&) const = default;
};
// The blend of a character's body: blend 0 none at full opacity, else
// alpha; 1 add; 2 subtract; 3 multiply by alpha; other values set nothing.
// The opacity is divided by `divisor` (3 for the strip standing in a bush).
std::optional<KitBlend> spriteBlend(int32_t blend, int32_t opacity, int32_t divisor);

// What flash and tint add to each channel (negative darkens), none while
// neither runs.
struct ColourOffset {
  int32_t red = 0;
  int32_t green = 0;
  int32_t blue = 0;
  bool operator==(const ColourOffset&) const = default;
};
std::optional<ColourOffset> flashTintOffset(const Game_Character& character);
